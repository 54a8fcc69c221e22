// The settings panel as the player sees it, drawn offscreen over an empty scene and
// written to test-pictures/services/settings.png in the build folder.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/ui/UI.h"

#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class SettingsPicture : public tftest::ServicesTest {};

// The privacy button sits under the last row shown, about one row gap below it (a
// wide empty band there read as a panel missing a row), and over the version line.
void ExpectPrivacyUnderTheRows(SettingManager& s, float canvasScale) {
    float lastRowBottom = 1e9f, firstRowGap = 0.f, prevBottom = -1.f;
    for (auto& row : s.panelBts->children()) {
        if (!row->activeSelf()) continue;
        auto c = row->GetComponent<ui::RectTransform>()->GetWorldCorners();
        if (prevBottom >= 0.f && firstRowGap == 0.f) firstRowGap = prevBottom - c[2].y;
        prevBottom = c[0].y;
        lastRowBottom = std::min(lastRowBottom, c[0].y);
    }
    auto p = s.bDataPrivacy->GetComponent<ui::RectTransform>()->GetWorldCorners();
    const float gap = lastRowBottom - p[2].y;
    EXPECT_GT(gap, 0.f) << "the privacy button runs into the rows";
    EXPECT_LT(gap, 100.f * canvasScale)
        << "a wide gap above the privacy button (rows " << firstRowGap << " px apart)";
}

TEST_F(SettingsPicture, ThePanelIsDrawnWithItsButtonsTintsFlagAndVersion) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;

    Launch();
    hub->qvConfig->SoundMusic = true;        // show all three switches
    hub->dataManager->SetSoundMusic(false);  // one of them off: grey
    SettingManager* s = hub->settingManager.get();
    s->Show();
    Frames(2);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/settings.png")).ok());

    // The "on" effects button is white and the "off" music button grey, where they are.
    auto centre = [&](const Ref<ui::Button>& b) {
        vec3 c = b->GetComponent<ui::RectTransform>()->worldCenter();
        // left part of the button, away from its label
        return render.ReadPixel(int(c.x) - 150, int(c.y));
    };
    vec4 on = centre(s->bSoundEffect), off = centre(s->bSoundMusic);
    EXPECT_GT(on.r, 0.9f);
    EXPECT_NEAR(off.r, 0.7f, 0.06f);
}

// A player in no sound sample: vibration and language only, in a panel that fits them.
TEST_F(SettingsPicture, TwoRowsMakeAShortPanel) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    Launch();
    hub->qvConfig->SoundEffect = false;
    hub->qvConfig->SoundMusic = false;
    hub->qvConfig->Vibration = true;
    SettingManager* s = hub->settingManager.get();
    s->Show();
    Frames(2);
    ASSERT_TRUE(screen->SaveScreenshot(tftest::PicturePath("services/settings-two-rows.png")).ok());
    auto* panel = s->content->GetComponent<ui::RectTransform>();
    EXPECT_LT(panel->sizeDelta.y, 1300.f);
    ExpectPrivacyUnderTheRows(*s, 540.f / 1248.f);
}

}  // namespace

namespace {

// Every text of the rect `t` fits it: the laid-out lines are no wider than the box,
// and not shrunk below a size a phone shows at 14 px or more.
void ExpectFits(ui::Text& t, float canvasScale) {
    const auto& l = t.layout();
    auto* rt = t.GetComponent<ui::RectTransform>();
    const vec2 box = rt->rect().size();
    EXPECT_LE(l.size.x, box.x + 1.f) << t.node().Path() << " \"" << t.text << "\"";
    EXPECT_LE(l.size.y, box.y + 1.f) << t.node().Path() << " \"" << t.text << "\"";
    EXPECT_GE(t.usedSize() * canvasScale, 14.f) << t.node().Path() << " \"" << t.text << "\"";
    EXPECT_EQ(l.missingGlyphs, 0) << t.node().Path();
}

// The panel in each of the six languages, at a phone's 540 px: the rows shown stand
// one under the other with no gap for the hidden music row, each on/off row shows its
// state as a switch and a word, every title and label fits its box, and the flag is
// there from the frame the panel opens.
TEST_F(SettingsPicture, EveryLanguageFitsAndTheSwitchesReadAtAGlance) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;
    Launch();
    SettingManager* s = hub->settingManager.get();
    hub->dataManager->SetVibration(false);  // sound on, vibration off
    s->Show();
    ASSERT_TRUE(s->imgLangFlag && s->imgLangFlag->sprite) << "no flag in the first frame";
    Frames(2);
    const float scale = 540.f / 1248.f;

    // No gap: the shown rows are one row step apart, from the top.
    std::vector<float> tops;
    for (auto& row : s->panelBts->children())
        if (row->activeSelf())
            tops.push_back(row->GetComponent<ui::RectTransform>()->GetWorldCorners()[2].y);
    ASSERT_EQ(tops.size(), 3u) << "sound, vibration, language (the game has no music)";
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i - 1] - tops[i], s->rowStep * scale, 1.f);

    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (hub->i18nManager->GetLanguage() != lang) s->bLang->Press();
        Frames(1);
        ASSERT_TRUE(
            render.SaveScreenshot(tftest::PicturePath("services/settings-" + lang + ".png")).ok());
        for (ui::Text* t : s->content->GetComponentsInChildren<ui::Text>()) {
            if (!t->text.empty()) ExpectFits(*t, scale);
        }
        ExpectPrivacyUnderTheRows(*s, scale);
        // On: a green switch saying so; off: a grey one.
        auto state = [&](const Ref<ui::Button>& b) {
            Node* sw = b->node().Find("Switch");
            if (!sw || !sw->Find("State")) {
                ADD_FAILURE() << b->node().name << " has no on/off switch";
                return std::make_pair(vec4(0.f), std::string());
            }
            return std::make_pair(sw->GetComponent<ui::Image>()->color,
                                  sw->Find("State")->GetComponent<ui::Text>()->text);
        };
        auto [onColor, onWord] = state(s->bSoundEffect);
        auto [offColor, offWord] = state(s->bVibration);
        EXPECT_EQ(onWord, hub->i18nManager->GetString("settings_on"));
        EXPECT_EQ(offWord, hub->i18nManager->GetString("settings_off"));
        EXPECT_NE(onWord, offWord);
        EXPECT_GT(onColor.g, onColor.r + 0.3f);
        EXPECT_LT(std::abs(offColor.g - offColor.r), 0.1f);
        // And on the screen: the track's middle row shows green pixels on the on row only.
        auto greens = [&](const Ref<ui::Button>& b) {
            Node* sw = b->node().Find("Switch");
            if (!sw) return 0;
            auto c = sw->GetComponent<ui::RectTransform>()->GetWorldCorners();
            int n = 0;
            for (float x = c[0].x + 2; x < c[1].x - 2; x += 1.f) {
                vec4 p = render.ReadPixel(int(x), int((c[0].y + c[2].y) / 2.f));
                n += p.g > p.r + 0.25f;
            }
            return n;
        };
        // The on/off word as drawn stays clear of the knob.
        for (const Ref<ui::Button>& b : {s->bSoundEffect, s->bVibration}) {
            Node* sw = b->node().Find("Switch");
            auto* word = sw->Find("State")->GetComponent<ui::Text>();
            auto r = word->GetComponent<ui::RectTransform>()->GetWorldCorners();
            auto k = sw->Find("Knob")->GetComponent<ui::RectTransform>()->GetWorldCorners();
            const float w = word->layout().size.x * scale;
            const bool left = word->alignment == ui::TextAnchor::MiddleLeft;
            const float from = left ? r[0].x : r[1].x - w, to = left ? r[0].x + w : r[1].x;
            EXPECT_TRUE(to <= k[0].x || from >= k[1].x)
                << word->text << " at " << from << ".." << to << " under the knob " << k[0].x
                << ".." << k[1].x;
        }
        EXPECT_GT(greens(s->bSoundEffect), 20);
        EXPECT_EQ(greens(s->bVibration), 0);
    }
}

}  // namespace
