#!/usr/bin/env python3
"""Writes assets/Tables/Pseudos.txt, the enemy tanks' nickname table (one name a line).

The table has a fixed make-up that tests check: 689 entries, of which 474 plain Latin
words, 163 Latin gamer tags with digits, 21 Latin tags with '_', '-' or '.', 12 Chinese
or Japanese names, 7 Cyrillic, 3 Korean and 9 others (emoticons, symbol strings, oddly
written names). 562 entries are distinct: 123 names occur twice and one tag five times.
The kinds are shuffled together with a fixed seed; the last line is always "MWFTW",
which the draw never reaches.

Every name was written for this game. Run from the repository root:
    python3 scripts/gen_pseudos.py
"""
import random
import unicodedata

FIRST = """Olivia Bobby Emma Liam Noah Mia Lucas Chloe Hugo Leo Nina Zoe Max Sam Tom Ella
Ruby Oscar Jack Lily Theo Ivy Finn Rosa Ava Ben Carl Dana Eli Gina Hank Iris Jade Kurt
Lena Milo Nora Otto Pia Quinn Rex Sara Tess Ugo Vera Walt Xena Yara Zack Abby Boris Cleo
Dylan Edna Felix Greta Harry Igor Jonas Kira Luca Marta Nico Olga Pablo Remy Sofia Timo
Uma Vince Wanda Yuri Ada Bruno Cora Derek Elsa Frank Gus Heidi Ines Joel Karl Lola Moe
Nadia Omar Paula Ralph Stella Toby Ulla Victor Wes Yves Zelda Arlo Bea Cody Dora Enzo
Fay Gabe Hazel Ike Juno Kai Lars Maya Ned Opal Percy Rita Silas Tara Vlad Willa""".split()

FAMILY = """Miller Baker Carter Dumont Fischer Garcia Hansen Jensen Keller Lambert Moreau
Novak Olsen Petit Quigley Rossi Schmidt Tanaka Vogel Walker Young Zimmer Becker Costa
Duval Evans Ferrari Gallo Hoffman Ivanova Jansen Kowalski Lopez Martin Nielsen Ortega
Peters Richter Santos Turner Weber Bauer Clarke Dupont Fontaine Girard Holm Kruger
Larsen Mendez Nowak Perez Roche Silva Thorne Vidal Wagner""".split()

NOUNS = """Skull Razor Onyx Viper Falcon Titan Hammer Comet Blaze Frost Ghost Shadow Storm
Thunder Anvil Bolt Cobra Dagger Ember Fang Granite Hawk Inferno Jaguar Kraken Lynx
Mammoth Nomad Orbit Panther Quartz Raven Saber Talon Vortex Wolf Yeti Zephyr Badger
Cannon Dynamo Echo Flint Gravel Hornet Iceberg Javelin Knight Lancer Meteor Nova Outlaw
Pebble Rocket Sentinel Tornado Ursa Vulcan Warden Axle Bison Cinder Drake Engine Forge
Gear Harpoon Ivory Jetstream Kodiak Lava Magnet Nugget Oak Piston Ranger Scorch Tank
Turret Umber Valiant Wrench Zinc Acorn Bandit Cactus Diesel Eagle Fury Goblin Hurricane
Iron Jester Karma Lightning Mustang Ninja Oracle Pirate Rhino Spark Tiger Voltage Walrus
Atlas Boulder Crater Dragon Fortress Glacier Hunter Jupiter Kestrel Marble Nebula Pepper
Pumpkin Radar Rust Shrapnel Sparrow Tractor Tundra Vapor Wasp Biscuit Muffin Noodle
Pickle Waffle Turnip Donut Potato Bubbles Sprocket Widget Gizmo Tinker Bulldog Gecko
Puffin Otter Moose Beetle Scarab Mantis Chimera Griffin Basilisk Wyvern Golem Phantom
Wraith Specter Banshee Samurai Viking Spartan Gladiator Corsair Brigand Rogue
Maverick Blitz Havoc Mayhem Ruckus Grizzly Coyote Jackal Dingo Ferret Weasel Osprey
Condor Pelican Toucan Lobster Marlin Barracuda Piranha Stingray Squid Narwhal Hippo
Buffalo Stallion Pony Llama Alpaca Yak Ibex""".split()

SLANG = """Noob Pwned Lol Rofl Gg Ez Brb Afk Yolo Omg Wtf Lmao Nerf Buff Camper Rekt Boss
Clutch Tryhard Sweaty Laggy Feeder Carry Smurf Griefer Wp Glhf Oof Bruh Kek Pog Sus""".split()

EXAMPLES_PLAIN = ["Skull", "Razor", "Olivia", "Onyx", "Bobby"]
EXAMPLES_DIGITS = ["Jack860", "Emma01", "Hex99"]
FIVE_TIMES = "Sniper77"  # the one tag met five times
SEP = """Xx_Dark_xX Dr.Boom Night-Owl Big_Tom Mr.Tank Iron-Fist Lil_Pea The.Rock
Tank_Girl Mad-Max Sir.Shells x_Vex_x Red-Baron Cpt.Crunch Dead_Eye Kill-Joy Mrs.Bolt
Turbo_Cat""".split()
CJK = ["星星", "小龙", "老虎", "月光", "王者", "龙王", "さくら", "ゆき", "忍者", "たろう", "ハヤテ", "雷神"]
CYRILLIC = ["медведь", "Волк", "Саша", "Дима", "Катюша", "Танкист", "Иван"]
KOREAN = ["불꽃", "호랑이", "별빛"]
# Only glyphs the game's fonts carry: DejaVu Sans (Latin, symbols) and WenQuanYi (ツ).
OTHERS = ["(^o^)", "(>_<)", "\\(^_^)/", "(T_T)", "¯\\_(ツ)_/¯", "<3<3<3", "★Nova★", "Zoë", "ŁukaŠ"]


def digit_tags(rng, count, taken):
    stems = FIRST + NOUNS + ["Hex", "Zed", "Kid", "Ace", "Pro", "Dex", "Jax", "Rox"]
    tags = []
    while len(tags) < count:
        stem = rng.choice(stems)
        n = rng.choice([rng.randint(0, 99), rng.randint(100, 999), rng.randint(1990, 2012)])
        form = rng.random()
        if form < 0.15 and n < 10:
            tag = f"{stem}0{n}"
        elif form < 0.25:
            tag = f"{stem.lower()}{n}"
        else:
            tag = f"{stem}{n}"
        if tag not in taken and tag not in tags:
            tags.append(tag)
    return tags


def main():
    rng = random.Random(6891)
    plain_pool = sorted(set(FIRST + FAMILY + NOUNS + SLANG) - set(EXAMPLES_PLAIN))
    rng.shuffle(plain_pool)
    plain = EXAMPLES_PLAIN + plain_pool[: 384 - 1 - len(EXAMPLES_PLAIN)]  # + "MWFTW"
    assert len(set(plain)) == 383, len(set(plain))

    digits = EXAMPLES_DIGITS + [FIVE_TIMES]
    digits += digit_tags(rng, 129 - len(digits), set(digits))
    assert len(set(digits)) == 129 and len(SEP) == 18 and len(set(SEP)) == 18

    # Entries: distinct names once, then the repeats (90 plain, 30 digit tags and
    # 3 separator tags twice; the five-times tag four more).
    entries = list(plain) + digits + SEP + CJK + CYRILLIC + KOREAN + OTHERS
    entries += rng.sample(plain, 90)
    entries += rng.sample([d for d in digits if d != FIVE_TIMES], 30)
    entries += rng.sample(SEP, 3)
    entries += [FIVE_TIMES] * 4
    rng.shuffle(entries)
    entries.append("MWFTW")

    assert len(entries) == 689 and len(set(entries)) == 562, (len(entries), len(set(entries)))
    for e in entries:
        assert e == unicodedata.normalize("NFC", e) and "\n" not in e and e.strip() == e
    with open("assets/Tables/Pseudos.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(entries) + "\n")


if __name__ == "__main__":
    main()
