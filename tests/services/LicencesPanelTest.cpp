// The licences page: the project's licence and the third-party notices, reached from
// the settings panel's version line, a page at a time, readable on a phone.
#include "flow/FlowTestEnv.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/ui/RectTransform.h"
#include "services/I18nManager.h"
#include "services/LicencesPanel.h"
#include "services/QVManager.h"
#include "services/SettingManager.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using Quavel::GameUtils::LicencesPanel;

namespace {

std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string out, w;
    while (in >> w) out += w + " ";
    return out;
}

int Lines(const std::string& text, int width) {
    // The estimate the panel uses, recomputed here from the page itself.
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        int used = 0, count = 1;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (used > 0 && used + 1 + int(w.size()) > width) {
                ++count;
                used = int(w.size());
            } else {
                used += (used ? 1 : 0) + int(w.size());
            }
        }
        n += count;
    }
    return n;
}

TEST(LicencesPages, ReflowsParagraphsAndCutsPagesWithoutLosingAWord) {
    struct Case {
        const char* name;
        std::string text;
        int width, lines;
        std::vector<std::string> pages;  // empty: only checked for fit and loss
    } cases[] = {
        {"a heading over indented lines keeps its line; the rest reflow",
         "SDL2 - windows\n  Copyright 1997 Sam.\n  zlib License.\n\nPlain text\nwrapped here.\n",
         40,
         10,
         {"SDL2 - windows\nCopyright 1997 Sam. zlib License.\n\nPlain text wrapped here."}},
        {"paragraphs that do not fit together start a new page",
         "one two three\n\nfour five six\n\nseven\n",
         5,
         8,
         {"one two three\n\nfour five six", "seven"}},
        {"one word longer than a page is shown as it is", std::string(400, 'x'), 50, 3, {}},
        {"a long paragraph of words",
         [] {
             std::string t;
             for (int i = 0; i < 300; ++i)
                 t += "word" + std::to_string(i) + (i % 9 == 8 ? "\n" : " ");
             return t;
         }(),
         30,
         12,
         {}},
        {"blank lines and spaces only", "\n\n   \n", 30, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pages = LicencesPanel::Paginate(c.text, c.width, c.lines);
        if (!c.pages.empty()) {
            EXPECT_EQ(pages, c.pages);
        }
        std::string all;
        for (const auto& p : pages) {
            all += p + " ";
            // A single unbreakable word wider than the page is the only overflow allowed.
            if (p.find(' ') != std::string::npos) {
                EXPECT_LE(Lines(p, c.width), c.lines) << p;
            }
        }
        EXPECT_EQ(Words(all), Words(c.text));
    }
}

// The shipped notices name what the game links and bundles, carry the project's
// licence word for word, and every page fits the panel's box.
TEST(LicencesPages, TheShippedNoticesAreCompleteAndFit) {
    platform::Resources::SetRoot(TF_SOURCE_ASSETS);
    const auto notices = platform::Resources::LoadText(LicencesPanel::kNoticesAsset);
    ASSERT_TRUE(notices);
    for (const char* what :
         {"SDL2", "OpenAL Soft", "GNU Lesser General Public License", "Bullet", "SQLite", "libcurl",
          "fontconfig", "stb_truetype", "nlohmann/json", "{fmt}", "spdlog", "CLI11", "GLM", "Mesa",
          "DejaVu Sans", "WenQuanYi Micro Hei", "Emscripten"})
        EXPECT_NE(notices->find(what), std::string::npos) << what;
    std::ifstream in(std::filesystem::path(TF_SOURCE_ASSETS).parent_path() / "LICENSE");
    std::stringstream licence;
    licence << in.rdbuf();
    ASSERT_FALSE(licence.str().empty());
    EXPECT_NE(notices->find(licence.str()), std::string::npos)
        << "assets/Legal/ThirdPartyNotices.txt must end with LICENSE's text";
    const auto pages = LicencesPanel::Paginate(*notices, LicencesPanel::kCharsPerLine,
                                               LicencesPanel::kLinesPerPage);
    EXPECT_GE(pages.size(), 2u);
    EXPECT_LE(pages.size(), 8u) << "a page a player pages through, not a book";
}

class LicencesPanelTest : public tftest::FlowTest,
                          public ::testing::WithParamInterface<const char*> {};

// Opened by a tap on the version line, paged, closed by Esc (the settings panel
// below stays open until the next Esc). Pictures in test-pictures/licences/.
TEST_P(LicencesPanelTest, OpensFromTheVersionLineAndReadsOnAPhone) {
    // Drawn only for the pictures (the software rasteriser is most of a frame).
    auto* render = &scene->GetOrAddSystem<platform::RenderSystem>();
    platform::RenderSettings rs{platform::RenderBackendKind::Offscreen, 540, 1170};
    rs.drawEveryFrame = false;
    if (!render->Open(rs).ok() || render->backend() != platform::RenderBackendKind::Offscreen)
        GTEST_SKIP() << kNoOffscreen;
    scene->GetOrAddSystem<platform::ui::UISystem>();  // draws itself over the renderer
    Build();
    auto* hub = Quavel::QVBehaviour::QVMANAGER.get();
    hub->i18nManager->SetLanguage(GetParam());
    Seconds(2.f);
    PlayScript("click bSettings\nwait 0.5\nclick bVersion\nwait 0.5\n");
    Quavel::GameUtils::SettingManager* settings = hub->settingManager.get();
    ASSERT_TRUE(settings->licences);
    LicencesPanel* panel = settings->licences.get();
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(settings->testToolOpened(), 0);
    EXPECT_EQ(panel->page(), 0);
    ASSERT_GE(panel->pageCount(), 2);
    const float box = panel->tText->node().GetComponent<platform::ui::RectTransform>()->sizeDelta.y;
    for (int page = 0; page < panel->pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(panel->page(), page);
        scene->RunRender();
        EXPECT_LE(panel->tText->layout().size.y, box) << panel->tText->text;
        EXPECT_EQ(panel->tText->layout().missingGlyphs, 0);
        if (page < 2) {
            ASSERT_TRUE(render
                            ->SaveScreenshot(tftest::PicturePath(
                                fmt::format("licences/page{}-{}.png", page + 1, GetParam())))
                            .ok());
        }
        PlayScript("click bPageNext\nwait 0.1\n");
    }
    EXPECT_EQ(panel->page(), panel->pageCount() - 1);  // the last page stays
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(settings->node().activeInHierarchy());
    PlayScript("key escape\nwait 0.2\n");
    EXPECT_FALSE(settings->node().activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Languages, LicencesPanelTest, ::testing::Values("EN", "ZH"));

}  // namespace
