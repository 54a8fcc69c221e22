// LicencesPanel: the game's licence and the third-party notices
// (assets/Legal/ThirdPartyNotices.txt), a page at a time, opened from the settings
// panel's version line. The notices are legal texts and read in English in every
// language; the panel's title, page line and buttons follow the language tables
// ("licences_title", "licences_page": "Page {0} of {1}").
//
// The file's paragraphs (blocks between blank lines) are re-flowed: a block whose
// later lines are indented keeps its first line as a heading above them; every other
// line break inside a block is a space, so the widget wraps the text to its own width.
// Pages are filled with whole paragraphs up to kLinesPerPage estimated lines (a
// paragraph longer than a page is cut at a word).
//
// Scene contract: tTitle, tText, tPage, bPrev, bNext, bClose set by content; the node
// starts inactive. Esc (or a phone's back button) closes it as bClose does.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace Quavel::GameUtils {

class LicencesPanel : public QVBehaviour {
public:
    static constexpr const char* kNoticesAsset = "Legal/ThirdPartyNotices.txt";
    // Sized for the page's text box: 1040 x 1800 canvas units at 34 units a line
    // (above 14 px on a 540 px wide phone), which wraps Latin text at about 55
    // characters and holds about 45 lines; the estimate stays a little under both.
    static constexpr int kCharsPerLine = 52;
    static constexpr int kLinesPerPage = 40;

    Ref<platform::ui::Text> tText, tPage;
    Ref<platform::ui::Button> bPrev, bNext, bClose;

    void Start() override;
    void Update() override;
    // Opens the panel on its first page.
    void Show();
    bool isShown() const;
    int page() const { return _page; }
    int pageCount() const { return int(_pages.size()); }

    // The notices' pages for a text box of `charsPerLine` x `linesPerPage`.
    static std::vector<std::string> Paginate(const std::string& text, int charsPerLine,
                                             int linesPerPage);

private:
    void _ShowPage(int page);
    std::vector<std::string> _pages;
    int _page = 0;
};

}  // namespace Quavel::GameUtils
