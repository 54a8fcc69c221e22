// LocalAdPresenter: draws the local ad network's ads with our own widgets, on a
// screen canvas above everything else (a root node "LocalAdNetwork"), and drives the
// network once per frame with the frame's real time.
//
// Full-screen card: the creative's colours, an "Ad" badge and the network's name,
// the icon (shapes from the creative's data), headline, text and call to action; a
// countdown in the top-right corner that turns into the close button `bCloseAd`;
// rewarded ads add a progress bar and "Reward in N s" (once the close button shows
// before the reward is earned, the line adds that closing now gives none). Every word
// comes from the game's language tables when the network has them (its `localise`),
// else the creative's own English. The card swallows every press
// so nothing of the game behind it reacts.
// Banner: a strip along the bottom with the creative's headline and call to action.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/LocalAdNetwork.h"

namespace platform::ui {
class Button;
class Image;
class Text;
}  // namespace platform::ui

namespace platform::sdk {

class LocalAdPresenter : public Component {
public:
    static constexpr int kSortingOrder = 1000;
    // Canvas units (about 40 dp on a phone): low enough to leave the home screen's play
    // button, whose bottom edge is 150 units up, clear of the banner.
    static constexpr float kBannerHeight = 140.f;

    // The presenter's canvas, a new root node of `scene`.
    static LocalAdPresenter* Create(Scene& scene, LocalAdNetwork& network);

    void Update() override;

    void ShowCard(const LocalAdCreative& creative, bool rewarded);
    // elapsed: seconds the ad has been up; closeDelay: when bCloseAd appears;
    // rewardLength: seconds a rewarded ad must run (0 for interstitials).
    void UpdateCard(float elapsed, float closeDelay, float rewardLength, bool rewardGranted);
    void HideCard();
    void ShowBanner(const LocalAdCreative& creative);
    void HideBanner();

    // The widgets of the ad on screen (none when there is none); tests press them.
    ui::Button* closeButton() const { return bCloseAd.get(); }
    ui::Button* ctaButton() const { return bCta_.get(); }
    ui::Text* countdownText() const { return tCountdown_.get(); }
    ui::Text* rewardText() const { return tReward_.get(); }
    Node* card() const { return card_.get(); }
    Node* bannerNode() const { return banner_.get(); }

    Ref<ui::Button> bCloseAd;

private:
    LocalAdNetwork* Network() const;
    // The full-screen card's parts (ShowCard), in drawing order: the "Ad" badge and the
    // network's name (top left), the countdown and the close button (top right), the
    // icon, headline, body and call to action, and a rewarded ad's progress bar.
    void AddBadge(Node* card, const LocalAdCreative& c);
    void AddCountdown(Node* card);
    void AddPitch(Node* card, const LocalAdCreative& c);
    void AddRewardBar(Node* card);
    // The game's text for `key` (LocalAdNetwork::localise), else `fallback`.
    std::string Say(const std::string& key, const std::string& fallback) const;
    std::string Say(const LocalAdCreative& c, const char* field, const std::string& fallback) const;
    Ref<Node> card_, banner_, countdownRoot_;
    Ref<ui::Button> bCta_;
    Ref<ui::Text> tCountdown_, tReward_;
    Ref<ui::Image> iCountdownRing_, iProgress_;
};

}  // namespace platform::sdk
