/*
 * Turns one long plain text into pages and shows them in a panel one at a time. Paginate splits
 * the text into paragraphs, estimates how many lines each takes when wrapped, and packs them into
 * pages. Show does this on the first opening and keeps the result for later ones. Opening, the
 * buttons and Start all reach the screen through _ShowPage, which alone keeps _page within the
 * list.
 */
#include "services/LicencesPanel.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <algorithm>
#include <sstream>

namespace Quavel::GameUtils {

using namespace platform;

namespace {

// Lines a paragraph takes when wrapped at `width` characters (words kept whole).
int WrappedLines(const std::string& paragraph, int width) {
    // Greedy wrap that counts bytes, not glyphs. At width 10, "alpha beta gamma" takes 2 lines: 5
    // + 1 + 4 = 10 still fits, then "gamma" opens the second. A word wider than the line counts as
    // one line.
    int lines = 0;
    std::istringstream in(paragraph);
    for (std::string line; std::getline(in, line);) {
        int used = 0, count = 1;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            const int len = int(w.size());
            if (used > 0 && used + 1 + len > width) {
                ++count;
                used = len;
            } else {
                used += (used > 0 ? 1 : 0) + len;
            }
        }
        lines += count;
    }
    return lines;
}

// The file's blocks, re-flowed (see the header).
std::vector<std::string> Paragraphs(const std::string& text) {
    // The last block is the one being filled. A run of blank lines opens just one new block, and a
    // block left empty at the end of the text is skipped below.
    std::vector<std::vector<std::string>> blocks(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) {
            if (!blocks.back().empty()) blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        if (b.empty()) continue;
        // Only the second line decides: two leading spaces there make the first line a heading,
        // followed by a line break instead of a space.
        const bool headed = b.size() > 1 && b[1].rfind("  ", 0) == 0;
        std::string p;
        for (size_t i = 0; i < b.size(); ++i) {
            std::string l = b[i].substr(b[i].find_first_not_of(' '));
            if (i == 0)
                p = l;
            else
                p += (headed && i == 1 ? "\n" : " ") + l;
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace

std::vector<std::string> LicencesPanel::Paginate(const std::string& text, int charsPerLine,
                                                 int linesPerPage) {
    std::vector<std::string> pages;
    std::string page;
    int used = 0;
    auto flush = [&] {
        if (!page.empty()) pages.push_back(page);
        page.clear();
        used = 0;
    };
    for (std::string p : Paragraphs(text)) {
        int lines = WrappedLines(p, charsPerLine);
        // A paragraph longer than a page: cut at the last word that fits.
        while (lines > linesPerPage) {
            // The long paragraph starts on a fresh page, so each piece cut from it has the full
            // linesPerPage. The loop leaves a tail that fits, and later paragraphs can share its
            // page.
            flush();
            size_t cut = 0;
            for (size_t at = p.find(' '); at != std::string::npos; at = p.find(' ', at + 1)) {
                if (WrappedLines(p.substr(0, at), charsPerLine) > linesPerPage) break;
                cut = at;
            }
            if (cut == 0) break;  // one unbreakable word: shown as it is
            pages.push_back(p.substr(0, cut));
            p = p.substr(cut + 1);
            lines = WrappedLines(p, charsPerLine);
        }
        const int gap = page.empty() ? 0 : 1;  // a blank line between paragraphs
        // The blank line counts too: with 40 lines a page and 20 used, a paragraph of 19 fits (20
        // + 1 + 19 = 40) and one of 20 starts a new page.
        if (used + gap + lines > linesPerPage) flush();
        page += (page.empty() ? "" : "\n\n") + p;
        used += (used ? 1 : 0) + lines;
    }
    flush();
    return pages;
}

void LicencesPanel::Start() {
    if (bClose) bClose->onClick.Subscribe(*this, [this] { node().SetActive(false); });
    if (bPrev) bPrev->onClick.Subscribe(*this, [this] { _ShowPage(_page - 1); });
    if (bNext) bNext->onClick.Subscribe(*this, [this] { _ShowPage(_page + 1); });
    _ShowPage(_page);
}

void LicencesPanel::Update() {
    if (bClose && Input::GetKeyDown(Key::Escape)) bClose->Press();
}

void LicencesPanel::Show() {
    // The fallback page is kept like real pages, so a missing file is looked up and logged once
    // per panel.
    if (_pages.empty()) {
        if (auto text = Resources::LoadText(kNoticesAsset)) {
            _pages = Paginate(*text, kCharsPerLine, kLinesPerPage);
        } else {
            Log::Warn("Licences", "{} is missing from the game's assets", kNoticesAsset);
            _pages = {"Tank Foundry: MIT License. The notices file is missing."};
        }
    }
    _page = 0;
    node().SetActive(true);
    _ShowPage(0);
}

bool LicencesPanel::isShown() const {
    return node().activeInHierarchy();
}

void LicencesPanel::_ShowPage(int page) {
    if (_pages.empty()) return;
    // Clamping lets the buttons pass _page - 1 or _page + 1 unchecked; the empty check above
    // guarantees that page 0 exists.
    _page = std::max(0, std::min(page, pageCount() - 1));
    if (tText) tText->text = _pages[size_t(_page)];
    if (tPage) {
        // "Page {0} of {1}" in the player's language.
        std::string line = "{0} / {1}";
        if (auto* hub = QVMANAGER.get(); hub && hub->i18nManager)
            line = hub->i18nManager->GetString("licences_page");
        // Each mark is searched for by itself, so a translation may put them in either order or
        // leave one out. _page counts from 0, the player's number from 1.
        for (auto [mark, value] : {std::pair{std::string("{0}"), std::to_string(_page + 1)},
                                   std::pair{std::string("{1}"), std::to_string(pageCount())}})
            if (auto at = line.find(mark); at != std::string::npos)
                line.replace(at, mark.size(), value);
        tPage->text = line;
    }
    if (bPrev) bPrev->interactable = _page > 0;
    if (bNext) bNext->interactable = _page + 1 < pageCount();
}

}  // namespace Quavel::GameUtils
