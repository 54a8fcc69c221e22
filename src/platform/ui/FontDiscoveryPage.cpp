// Font::FindFace in the page (see FontDiscovery.h).
#include "platform/ui/Font.h"
#include "platform/ui/FontDiscovery.h"

#include <filesystem>
#include <string>

namespace platform::ui {

// The page has no fontconfig: its data carries the faces, cut down to the glyphs the
// game's texts use (scripts/web-fonts), under /fonts.
Status Font::FindFace(const std::string& family, FontStyle style, const std::string& package,
                      std::string* file, int* index) {
    std::string path;
    if (family == kLatin.family)
        path = style == FontStyle::Bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
    else if (family == kCjk.family)
        path = "/fonts/WenQuanYiMicroHei.ttf";
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return Status::Error("font \"" + family + "\" is not in the page's data (" + package +
                             ", see scripts/web-fonts)");
    if (file) *file = path;
    if (index) *index = 0;
    return Status::Ok();
}

void CloseFontconfig() {}

}  // namespace platform::ui
