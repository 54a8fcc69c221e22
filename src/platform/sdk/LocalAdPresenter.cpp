/*
 * Builds the widgets of a full-screen ad card and of a bottom banner from a creative's data, and
 * keeps the card's countdown and reward line current. Update hands the frame's time to the
 * network, and presses go back to it as CloseFullscreen, ClickFullscreen or ClickBanner. ShowCard
 * builds the card through the Add helpers, which store references to the widgets that change
 * later; UpdateCard works through those references and HideCard clears them. Card and banner are
 * separate, with at most one of each held. The network is looked up at each use, so a presenter
 * whose network was replaced goes quiet.
 */
#include "platform/sdk/LocalAdPresenter.h"

#include "platform/ui/Font.h"
#include "platform/ui/Widgets.h"

#include <fmt/format.h>
#include <cmath>

namespace platform::sdk {

using namespace platform::ui;

namespace {

// Brightens (k above 1) or darkens a colour and keeps its alpha. Each channel is clamped: with k =
// 1.6, 0.5 becomes 0.8, while 0.7 would be 1.12 and stops at 1.
vec4 Shade(vec4 c, float k) {
    return vec4(glm::clamp(vec3(c) * k, vec3(0.f), vec3(1.f)), c.a);
}

// Width of a pill that holds `word` in bold at `size` with `padding` round it: at
// least `least` (canvas units), wider for a longer word so it is never cut in two.
float BadgeWidth(const std::string& word, float size, float least, float padding) {
    LayoutSettings s;
    s.size = size;
    s.style = FontStyle::Bold;
    // With the card's numbers (least 130, padding 36), a word 80 wide needs 116 and gets 130; a
    // word 170.2 wide needs 206.2 and gets 207.
    return std::max(least, std::ceil(Font::Default().Layout(word, s).size.x + padding));
}

// Sliced drawing keeps the corners at their radius when the image is stretched to its rectangle.
// The fraction of `radius` is dropped, so 10.8 gives a sprite of radius 10.
void Rounded(Image* img, float radius) {
    img->sprite = Sprite::RoundedRect(int(radius));
    img->type = ImageType::Sliced;
}

// The creative's icon: its shapes around the centre of `parent`.
void BuildIcon(Node* parent, const LocalAdCreative& c) {
    int i = 0;
    for (const auto& s : c.icon) {
        const std::string name = "Shape" + std::to_string(i++);
        // Positions count from the parent's centre. Text shapes use `size` instead of `extent`, so
        // they build a rectangle of their own below.
        const RectDef at = RectDef::At({0.5f, 0.5f}, s.extent, s.position);
        if (s.kind == "text") {
            // The box is twice as wide as it is high and the letters take 80% of its height: size
            // 100 gives a 200 x 100 box with text at 80.
            Text* t = CreateText(parent, name,
                                 RectDef::At({0.5f, 0.5f}, {s.size * 2.f, s.size}, s.position),
                                 s.text, s.size * 0.8f, s.color);
            t->fontStyle = FontStyle::Bold;
            t->outlineWidth = 3.f;
            t->outlineColor = vec4(0, 0, 0, 0.35f);
        } else if (s.kind == "ring") {
            CreateImage(parent, name, at, Sprite::Ring(0.22f), s.color)->raycastTarget = false;
        } else if (s.kind == "box") {
            Image* b = CreateImage(parent, name, at, nullptr, s.color);
            // The corner radius follows the shorter side, so a long thin box keeps its straight
            // edges: 100 x 60 gives 60 * 0.18 = 10.8.
            Rounded(b, std::min(s.extent.x, s.extent.y) * 0.18f);
            b->raycastTarget = false;
        } else {
            // A kind other than text, ring or box ends up here, so an unknown word in the data
            // still draws a disc.
            CreateImage(parent, name, at, Sprite::Circle(), s.color)->raycastTarget = false;
        }
    }
}

}  // namespace

// The component gets at its network through LocalAdNetwork::Current(). Until that network's
// presenter() answers with this object, Update does nothing and Say returns the fallbacks.
LocalAdPresenter* LocalAdPresenter::Create(Scene& scene, LocalAdNetwork& network) {
    Node* canvas = CreateCanvas(scene, "LocalAdNetwork", kSortingOrder);
    return canvas->AddComponent<LocalAdPresenter>();
}

LocalAdNetwork* LocalAdPresenter::Network() const {
    LocalAdNetwork* n = LocalAdNetwork::Current();
    // A network that was replaced (tests install fresh ones) no longer owns this canvas.
    return n && n->presenter() == this ? n : nullptr;
}

void LocalAdPresenter::Update() {
    // Unscaled time lets the ad's seconds run on while the game's own time is slowed or paused.
    if (LocalAdNetwork* n = Network()) n->Tick(Time::unscaledDeltaTime());
}

std::string LocalAdPresenter::Say(const std::string& key, const std::string& fallback) const {
    LocalAdNetwork* n = Network();
    return n ? n->Localised(key, fallback) : fallback;
}

std::string LocalAdPresenter::Say(const LocalAdCreative& c, const char* field,
                                  const std::string& fallback) const {
    // The key is built from the creative's id and the field, with hyphens turned into underscores:
    // id "space-run" and field "cta" give "ad_space_run_cta".
    std::string key = "ad_" + c.id + "_" + field;
    for (char& ch : key)
        if (ch == '-') ch = '_';
    return Say(key, fallback);
}

void LocalAdPresenter::ShowCard(const LocalAdCreative& c, bool rewarded) {
    // Clears the references as well as the old card. Without this, an interstitial shown after a
    // rewarded ad would still hold the rewarded card's bar and reward line.
    HideCard();
    // The whole screen, swallowing presses.
    Image* bg = CreateImage(&node(), "AdCard", RectDef::Stretch(), nullptr, c.background);
    Node* card = &bg->node();
    // Must be set before the UpdateCard call below, which returns at once when there is no card.
    card_ = card;
    // A soft lighter disc behind the icon gives the flat card some depth.
    CreateImage(card, "Glow", RectDef::At({0.5f, 0.64f}, {1100, 1100}), Sprite::Circle(),
                Shade(c.background, 1.6f))
        ->raycastTarget = false;

    AddBadge(card, c);
    AddCountdown(card);
    AddPitch(card, c);
    if (rewarded) AddRewardBar(card);
    // Puts the new widgets into a valid first state before the real times arrive: the countdown
    // reads 1 with a full ring, and the close button is hidden. A rewarded card starts with an
    // empty bar and 1 second to go; a length of 0 skips the reward part.
    UpdateCard(0.f, 1.f, rewarded ? 1.f : 0.f, false);
}

void LocalAdPresenter::AddBadge(Node* card, const LocalAdCreative& c) {
    const Theme& th = Theme::Default();
    // "Ad" badge and the network's name, top left; the badge grows with its word.
    const std::string badgeWord = Say("ad_badge", "Ad");
    const float badgeW = BadgeWidth(badgeWord, 44.f, 130.f, 36.f);
    Image* badge = CreateImage(card, "AdBadge", RectDef::At({0.f, 1.f}, {badgeW, 76}, {120, -167}),
                               nullptr, vec4(1, 1, 1, 0.9f));
    Rounded(badge, 18.f);
    Text* badgeLabel =
        CreateText(&badge->node(), "Label", RectDef::Stretch(), badgeWord, 44.f, th.darkText);
    badgeLabel->fontStyle = FontStyle::Bold;
    badgeLabel->wrap = false;
    // The name moves right as the badge grows. The badge starts at 120, so a width of 130 ends it
    // at 250 and the name starts at 280, 30 units further on.
    CreateText(card, "Network", RectDef::At({0.f, 1.f}, {520, 76}, {150 + badgeW, -167}), c.network,
               40.f, vec4(1, 1, 1, 0.75f), TextAnchor::MiddleLeft);
}

// Countdown and close button get the same rectangle, and UpdateCard shows exactly one of them.
// Change the position or size of both together.
void LocalAdPresenter::AddCountdown(Node* card) {
    // Countdown (top right), replaced by the close button when it may be closed.
    Node* cd = CreateUINode(card, "Countdown", RectDef::At({1.f, 1.f}, {150, 150}, {-90, -130}));
    countdownRoot_ = cd;
    CreateImage(cd, "Disc", RectDef::Stretch(), Sprite::Circle(), vec4(0, 0, 0, 0.45f))
        ->raycastTarget = false;
    Image* ring = CreateImage(cd, "Ring", RectDef::Stretch(), Sprite::Ring(0.14f), vec4(1.f));
    // The Filled type makes fillAmount count: UpdateCard shrinks the ring by lowering it from 1
    // towards 0.
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = FillOrigin::RadialTop;
    ring->raycastTarget = false;
    iCountdownRing_ = ring;
    Text* t = CreateText(cd, "Seconds", RectDef::Stretch(), "", 64.f, vec4(1.f));
    t->fontStyle = FontStyle::Bold;
    tCountdown_ = t;
    Button* close = CreateButton(card, "bCloseAd", RectDef::At({1.f, 1.f}, {150, 150}, {-90, -130}),
                                 "X", vec4(0, 0, 0, 0.55f));
    if (auto* img = close->GetComponent<Image>()) {
        // A disc has to be drawn whole, not sliced, to keep its round shape; it then matches the
        // countdown disc it takes over from.
        img->sprite = Sprite::Circle();
        img->type = ImageType::Simple;
        img->shadow = false;
    }
    close->onClick.Subscribe(*this, [this] {
        // Only tells the network about the press; the card is not taken down here. The network is
        // looked up at press time, so a press after it was replaced does nothing.
        if (LocalAdNetwork* n = Network()) n->CloseFullscreen();
    });
    // Stays hidden until UpdateCard finds that the close delay has passed.
    close->node().SetActive(false);
    bCloseAd = close;
}

void LocalAdPresenter::AddPitch(Node* card, const LocalAdCreative& c) {
    Node* icon = CreateUINode(card, "Icon", RectDef::At({0.5f, 0.64f}, {700, 700}));
    BuildIcon(icon, c);

    Text* head = CreateText(card, "Headline", RectDef::At({0.5f, 0.40f}, {1100, 240}),
                            Say(c, "headline", c.headline), 104.f, vec4(1.f));
    head->fontStyle = FontStyle::Bold;
    // Translations differ in length while the box is fixed, so the text size adapts to the box.
    head->bestFit = true;
    head->outlineWidth = 4.f;
    head->outlineColor = vec4(0, 0, 0, 0.35f);
    Text* body = CreateText(card, "Body", RectDef::At({0.5f, 0.305f}, {1000, 260}),
                            Say(c, "body", c.body), 58.f, vec4(1, 1, 1, 0.9f));
    body->bestFit = true;
    Button* cta = CreateButton(card, "bCta", RectDef::At({0.5f, 0.185f}, {760, 190}),
                               Say(c, "cta", c.cta), c.accent);
    cta->onClick.Subscribe(*this, [this] {
        if (LocalAdNetwork* n = Network()) n->ClickFullscreen();
    });
    bCta_ = cta;
}

// Runs for rewarded ads only. On other cards iProgress_ and tReward_ stay empty, which UpdateCard
// checks before it uses them.
void LocalAdPresenter::AddRewardBar(Node* card) {
    Image* track = CreateImage(card, "ProgressTrack", RectDef::At({0.5f, 0.085f}, {1000, 36}),
                               nullptr, vec4(0, 0, 0, 0.35f));
    Rounded(track, 18.f);
    track->raycastTarget = false;
    // A plain bar inside the rounded track: a sliced picture squeezes badly while
    // only a sliver of it is filled.
    Image* bar = CreateImage(&track->node(), "Progress", RectDef::Stretch(8.f), nullptr,
                             vec4(1.f, 0.85f, 0.25f, 1.f));
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.f;
    bar->raycastTarget = false;
    iProgress_ = bar;
    Text* r =
        CreateText(card, "Reward", RectDef::At({0.5f, 0.115f}, {1100, 90}), "", 52.f, vec4(1.f));
    r->fontStyle = FontStyle::Bold;
    r->wrap = false;
    r->bestFit = true;
    tReward_ = r;
}

void LocalAdPresenter::UpdateCard(float elapsed, float closeDelay, float rewardLength,
                                  bool rewardGranted) {
    if (!card_) return;
    // A delay of 0 makes the card closable from the first call. Otherwise `left` below is above 0
    // for as long as the countdown shows.
    const bool closable = elapsed >= closeDelay;
    if (bCloseAd) bCloseAd->node().SetActive(closable);
    if (countdownRoot_) countdownRoot_->SetActive(!closable);
    if (!closable) {
        const float left = closeDelay - elapsed;
        // Rounding up means the countdown does not show 0 while closing is still blocked. With a
        // delay of 5 and 1.2 elapsed, 3.8 are left: the text is 4 and the ring is 0.76 full.
        if (tCountdown_) tCountdown_->text = fmt::format("{}", int(std::ceil(left)));
        if (iCountdownRing_) iCountdownRing_->fillAmount = closeDelay > 0 ? left / closeDelay : 0;
    }
    if (rewardLength > 0.f) {
        // Capped because the ad may stay up past the reward time. At 12 of 30 seconds the bar is
        // 0.4 full.
        if (iProgress_) iProgress_->fillAmount = std::min(1.f, elapsed / rewardLength);
        if (tReward_) {
            // Once the close button shows before the reward is earned, the same line says
            // what closing now costs: the close button and the reward never disagree.
            const std::string seconds =
                std::to_string(std::max(1, int(std::ceil(rewardLength - elapsed))));
            // A granted reward wins over the other two lines, whatever the times say. The seconds
            // are rounded up and held at 1 or more: 30 - 12.5 gives 18, and a reward that is due
            // but not yet granted still reads 1.
            std::string line =
                rewardGranted ? Say("ad_reward_granted", "Reward granted!")
                : closable    ? Say("ad_reward_in_close", "Reward in {s} s - close now: no reward")
                              : Say("ad_reward_in", "Reward in {s} s");
            // Plain search and replace lets a translation put {s} anywhere or leave it out, and
            // other braces in it stay as they are. Only the first {s} is filled in.
            if (const size_t at = line.find("{s}"); at != std::string::npos)
                line.replace(at, 3, seconds);
            tReward_->text = line;
        }
    }
}

void LocalAdPresenter::HideCard() {
    if (card_) scene().Destroy(card_.get());
    // Every reference into the card is dropped with it, so UpdateCard and the accessors see no
    // card. With no card up, this changes nothing.
    card_.reset();
    bCloseAd.reset();
    bCta_.reset();
    tCountdown_.reset();
    tReward_.reset();
    iCountdownRing_.reset();
    iProgress_.reset();
    countdownRoot_.reset();
}

void LocalAdPresenter::ShowBanner(const LocalAdCreative& c) {
    HideBanner();
    // Anchored to both bottom corners, so the strip is as wide as the canvas; the 0 in `size` adds
    // nothing to that width, and the height is fixed.
    RectDef r;
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {1.f, 0.f};
    r.pivot = {0.5f, 0.f};
    r.size = {0.f, kBannerHeight};
    Image* strip = CreateImage(&node(), "Banner", r, nullptr, c.background);
    banner_ = &strip->node();
    // A thin accent line on top separates the banner from the game.
    RectDef line = r;
    // The copied rectangle is moved to the strip's own top edge, with its pivot there too, so the
    // 8 units lie inside the banner's height.
    line.anchorMin = {0.f, 1.f};
    line.anchorMax = {1.f, 1.f};
    line.pivot = {0.5f, 1.f};
    line.size = {0.f, 8.f};
    CreateImage(&strip->node(), "Line", line, nullptr, c.accent)->raycastTarget = false;
    // The badge grows with its word ("Anzeige", "Реклама"); the headline gives way.
    const std::string badgeWord = Say("ad_badge", "Ad");
    const float badgeW = BadgeWidth(badgeWord, 32.f, 80.f, 24.f);
    Image* badge =
        CreateImage(&strip->node(), "AdBadge", RectDef::At({0.f, 0.5f}, {badgeW, 50}, {36, 0}),
                    nullptr, vec4(1, 1, 1, 0.9f));
    Rounded(badge, 12.f);
    Text* badgeLabel = CreateText(&badge->node(), "Label", RectDef::Stretch(), badgeWord, 32.f,
                                  Theme::Default().darkText);
    badgeLabel->fontStyle = FontStyle::Bold;
    badgeLabel->wrap = false;
    const float headX = 60.f + badgeW;  // 24 units after the badge
    // The right end stays at 880 whatever the badge takes: a badge of 80 starts the headline at
    // 140 with a width of 740, and one of 160 starts it at 220 with 660.
    Text* head = CreateText(
        &strip->node(), "Headline", RectDef::At({0.f, 0.5f}, {880.f - headX, 120}, {headX, 0}),
        Say(c, "headline", c.headline), 48.f, vec4(1.f), TextAnchor::MiddleLeft);
    head->fontStyle = FontStyle::Bold;
    head->bestFit = true;
    // No reference to this button is kept; it is reached through the strip, its parent.
    Button* cta =
        CreateButton(&strip->node(), "bBannerCta", RectDef::At({1.f, 0.5f}, {300, 100}, {-30, 0}),
                     Say(c, "cta", c.cta), c.accent);
    cta->onClick.Subscribe(*this, [this] {
        if (LocalAdNetwork* n = Network()) n->ClickBanner();
    });
}

void LocalAdPresenter::HideBanner() {
    if (banner_) scene().Destroy(banner_.get());
    banner_.reset();
}

}  // namespace platform::sdk
