// The nickname table: its make-up, the draw and cut rules, the fallback for a
// missing or short table, and that every name can be drawn by the game's fonts.
#include "TestEnv.h"
#include "battle/Pseudos.h"
#include "platform/ui/Font.h"

#include <map>
#include <set>

using namespace platform;
using namespace Quavel;

namespace {

// Checks the nickname table as data and the functions that read, draw and shorten its entries. The
// helpers decode a name to code points and sort it into one kind by the characters it holds, which
// lets the first test compare the table's mix with fixed totals. The remaining tests cover cutting
// for display, the range of random draws, filling a missing or short table, and glyph coverage.
// Several expectations lean on the table holding 689 entries with one special name at the end.
enum class Kind { Plain, Digits, Separators, ChineseJapanese, Cyrillic, Korean, Other };

// Covers hiragana, katakana and the main block of Han characters; a name with a character outside
// these ranges, such as CJK punctuation, fails the test and ends up as another kind.
bool IsHanOrKana(uint32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF);
}
bool IsCyrillic(uint32_t c) {
    return c >= 0x0400 && c <= 0x04FF;
}
bool IsHangul(uint32_t c) {
    return c >= 0xAC00 && c <= 0xD7A3;
}
bool IsLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}
bool IsSep(uint32_t c) {
    return c == '_' || c == '-' || c == '.';
}

// True for an empty list, so an empty name would pass the first test in Classify and count as
// ChineseJapanese.
template <class F>
bool All(const std::vector<uint32_t>& cps, F f) {
    for (uint32_t c : cps)
        if (!f(c)) return false;
    return true;
}
template <class F>
bool Any(const std::vector<uint32_t>& cps, F f) {
    for (uint32_t c : cps)
        if (f(c)) return true;
    return false;
}

// The first match wins, so the order matters. A name that mixes scripts, or has digits but no
// Latin letter, falls through to Other, as "(^o^)" does because of its brackets and carets.
Kind Classify(const std::string& name) {
    auto cps = ui::DecodeUtf8(name);
    if (All(cps, IsHanOrKana)) return Kind::ChineseJapanese;
    if (All(cps, IsCyrillic)) return Kind::Cyrillic;
    if (All(cps, IsHangul)) return Kind::Korean;
    if (All(cps, IsLetter)) return Kind::Plain;
    bool latinTag = Any(cps, IsLetter) &&
                    All(cps, [](uint32_t c) { return IsLetter(c) || IsDigit(c) || IsSep(c); });
    // Separators are tested before Digits, so a name with both counts as Separators. Past this
    // line a Latin tag must hold a digit, because all-letter names have already returned as Plain:
    // "Emma01" becomes Digits.
    if (latinTag && Any(cps, IsSep)) return Kind::Separators;
    if (latinTag) return Kind::Digits;
    return Kind::Other;
}

}  // namespace

TEST(PseudosTest, TableHasItsMakeUp) {
    const auto& t = Pseudos::Table();
    ASSERT_EQ(t.size(), 689u);
    EXPECT_EQ(t.back(), "MWFTW");

    std::map<Kind, int> kinds;
    std::map<std::string, int> counts;
    for (auto& n : t) {
        kinds[Classify(n)]++;
        counts[n]++;
    }
    // The seven totals add up to 689, so a changed entry that moves to another kind upsets two of
    // them.
    EXPECT_EQ(kinds[Kind::Plain], 474);
    EXPECT_EQ(kinds[Kind::Digits], 163);
    EXPECT_EQ(kinds[Kind::Separators], 21);
    EXPECT_EQ(kinds[Kind::ChineseJapanese], 12);
    EXPECT_EQ(kinds[Kind::Cyrillic], 7);
    EXPECT_EQ(kinds[Kind::Korean], 3);
    EXPECT_EQ(kinds[Kind::Other], 9);

    // Must come before counts is read with [], which would insert an absent name and raise the
    // size. The figures agree: 438 + 123 + 1 = 562 names, and 438 + 2 × 123 + 5 = 689 entries.
    EXPECT_EQ(counts.size(), 562u);
    std::map<int, int> multiplicity;  // occurrences -> how many names
    for (auto& [name, n] : counts) multiplicity[n]++;
    EXPECT_EQ(multiplicity[1], 438);
    EXPECT_EQ(multiplicity[2], 123);
    EXPECT_EQ(multiplicity[5], 1);
    // With 1, 2 and 5 already looked up, a size of 3 proves that no name occurs any other number
    // of times.
    EXPECT_EQ(multiplicity.size(), 3u);
    EXPECT_EQ(counts["MWFTW"], 1) << "the never-drawn last entry must not appear elsewhere";

    for (const char* example : {"Skull", "Razor", "Olivia", "Onyx", "Bobby", "Jack860", "Emma01",
                                "Hex99", "Xx_Dark_xX", "星星", "медведь", "불꽃", "(^o^)"})
        EXPECT_EQ(counts.count(example), 1u) << example;

    // The kinds are mixed through the table, not in blocks: the first hundred entries
    // hold at least three kinds.
    std::set<Kind> early;
    for (int i = 0; i < 100; ++i) early.insert(Classify(t[size_t(i)]));
    EXPECT_GE(early.size(), 3u);
}

// The limit counts UTF-16 units, not bytes or code points. In the mixed case, 2 letters + 2 for
// the pair + 5 more characters make 9. In the last case 8 letters + 2 would be 10, so the whole
// pair is dropped and only 8 units remain.
TEST(PseudosTest, CutKeepsNineUtf16Units) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Xx_Dark_xX", "Xx_Dark_x"},
        {"Skull", "Skull"},
        {"", ""},
        {"123456789", "123456789"},
        {"¯\\_(ツ)_/¯", "¯\\_(ツ)_/¯"},   // 9 characters: whole
        {"медведьмедведь", "медведьме"},  // two-byte characters count once
        {"星星星星星星星星星星", "星星星星星星星星星"},
        {"ab\xF0\x9F\x98\x80xyz12345", "ab\xF0\x9F\x98\x80xyz12"},  // a pair counts twice
        {"abcdefgh\xF0\x9F\x98\x80", "abcdefgh"},                   // never half a pair
    };
    for (auto& c : cases) EXPECT_EQ(Pseudos::Cut(c.name), c.shown) << c.name;
}

TEST(PseudosTest, DrawNeverReachesTheLastEntry) {
    Random::Seed(17);
    std::set<int> seen;
    // With 688 possible indices, 40000 draws make a gap in the set practically impossible, so
    // smallest 0, largest 687 and size 688 together show that each index but the last comes up.
    for (int i = 0; i < 40000; ++i) seen.insert(Pseudos::DrawIndex());
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 687);
    EXPECT_EQ(seen.size(), 688u);
    for (int i = 0; i < 2000; ++i) EXPECT_NE(Pseudos::Draw(), "MWFTW");
}

TEST(PseudosTest, MissingOrShortTableIsFilledWithOneLogLine) {
    Log::SetQuiet(true);
    // The warning counts below are cumulative, 1 after the first parse and 2 after the second, so
    // they must start from an empty log.
    Log::ClearRecent();
    bool filled = false;
    auto missing = Pseudos::Parse(nullptr, &filled);
    EXPECT_TRUE(filled);
    ASSERT_EQ(missing.size(), 689u);
    EXPECT_EQ(missing[0], "Tanker0");
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "nicknames"), 1);

    // Mixes both line endings, a blank line and a last line without an ending. The blank line
    // takes no slot, so Cy lands at index 2 and the first filler is named after its own index, 3.
    std::string text = "Ann\r\nBo\n\nCy";
    auto shortTable = Pseudos::Parse(&text, &filled);
    EXPECT_TRUE(filled);
    ASSERT_EQ(shortTable.size(), 689u);
    EXPECT_EQ(shortTable[0], "Ann");
    EXPECT_EQ(shortTable[1], "Bo");
    EXPECT_EQ(shortTable[2], "Cy");
    EXPECT_EQ(shortTable[3], "Tanker3");
    std::set<std::string> distinct(shortTable.begin(), shortTable.end());
    EXPECT_EQ(distinct.size(), 689u);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "nicknames"), 2);
    Log::SetQuiet(false);
}

TEST(PseudosTest, EveryNameHasItsGlyphsInTheFonts) {
    ASSERT_TRUE(ui::Font::CheckFonts().ok());
    for (auto& n : Pseudos::Table()) {
        auto layout = ui::Font::Default().Layout(n, {});
        EXPECT_EQ(layout.missingGlyphs, 0) << n;
        // An empty layout would also report no missing glyphs, so the name must produce some as
        // well.
        EXPECT_FALSE(layout.glyphs.empty()) << n;
    }
}
