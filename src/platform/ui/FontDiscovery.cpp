// Font::FindFace on the desktop: fontconfig (see FontDiscovery.h).
#include "platform/ui/FontDiscovery.h"
#include "platform/ui/Font.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <utility>

namespace platform::ui {

// Resolves a family and weight to a font file path and face index through fontconfig, and reports
// an error naming the package to install when the family is absent. Successful answers go into a
// static map that is consulted before fontconfig is started. Either output pointer may be null.
Status Font::FindFace(const std::string& family, FontStyle style, const std::string& package,
                      std::string* file, int* index) {
    // A face found once is not looked up again: the start-up check and the font itself
    // ask for the same faces.
    static std::map<std::pair<std::string, FontStyle>, std::pair<std::string, int>> found;
    const auto key = std::make_pair(family, style);
    if (auto it = found.find(key); it != found.end()) {
        if (file) *file = it->second.first;
        if (index) *index = it->second.second;
        return Status::Ok();
    }
    if (!FcInit()) return Status::Error("fontconfig cannot start");
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return Status::Error("bad font name " + family);
    FcPatternAddInteger(pat, FC_WEIGHT,
                        style == FontStyle::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions must fill in the pattern before FcFontMatch, which expects a completed
    // one.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    // FcFontMatch returns the closest font, possibly of another family, so a non-null match alone
    // does not prove the family is installed.
    bool familyOk = false;
    std::string path;
    int idx = 0;
    if (match) {
        FcChar8* fam = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            if (FcStrCmpIgnoreCase(fam, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
                familyOk = true;
        }
        FcChar8* f = nullptr;
        // The string belongs to `match`, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            path = reinterpret_cast<const char*>(f);
        FcPatternGetInteger(match, FC_INDEX, 0, &idx);
        FcPatternDestroy(match);
    }
    // Failures are not remembered; the next call searches again.
    if (!familyOk || path.empty()) {
        return Status::Error("font \"" + family + "\" not found: install the Debian package " +
                             package + " (sudo apt-get install " + package + ")");
    }
    found[key] = {path, idx};
    if (file) *file = path;
    if (index) *index = idx;
    return Status::Ok();
}

// Remembered faces survive this, being copies; the next unremembered lookup runs FcInit again.
void CloseFontconfig() {
    FcFini();
}

}  // namespace platform::ui
