// make_glyph_atlas: rasterises, at build time, every glyph the game's texts use into
// the prepared glyph atlas that the font reads at start (see platform/ui/Font.h).
//
//   make_glyph_atlas OUT.bin SOURCE...
//
// Each SOURCE is an asset folder or file under assets/ ("I18n", "Texts"); a missing one
// is skipped, so a text asset added later is picked up by the next build. JSON assets
// give every string they hold, other files their whole text. Printable ASCII is always
// there (digits, counters, names typed by the player).
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Font.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

void Strings(const platform::Json& j, std::string& out) {
    if (j.is_string()) {
        out += j.get<std::string>();
        out += '\n';
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            out += k;
            out += '\n';
            Strings(v, out);
        }
    } else if (j.is_array()) {
        for (auto& v : j) Strings(v, out);
    }
}

void AddFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (file.extension() == ".json") {
        auto j = platform::Json::parse(ss.str(), nullptr, false);
        if (!j.is_discarded()) {
            Strings(j, out);
            return;
        }
    }
    if (file.extension() == ".json" || file.extension() == ".txt" || file.extension().empty())
        out += ss.str();
}

// 0: Latin (with its accents); 1: punctuation, arrows and symbols; 2: the other
// alphabets (Cyrillic); 3: Chinese, Japanese, Korean and beyond.
int ScriptGroup(uint32_t cp) {
    if (cp < 0x370) return 0;
    if (cp >= 0x2000 && cp < 0x2C00) return 1;
    if (cp < 0x2E80) return 2;
    return 3;
}

std::string Utf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_glyph_atlas OUT.bin SOURCE...\n");
        return 2;
    }
    namespace fs = std::filesystem;
    platform::ui::Font::SetAtlasFile("");  // start from nothing
    std::string text;
    for (char c = 0x20; c < 0x7F; ++c) text += c;
    int files = 0;
    for (int i = 2; i < argc; ++i) {
        const fs::path root = fs::path(platform::Resources::Root()) / argv[i];
        std::error_code ec;
        if (fs::is_directory(root, ec)) {
            for (auto& e : fs::recursive_directory_iterator(root, ec))
                if (e.is_regular_file()) AddFile(e.path(), text), ++files;
        } else {
            for (const char* ext : {"", ".json", ".txt"}) {
                fs::path f = root;
                f += ext;
                if (fs::is_regular_file(f, ec)) {
                    AddFile(f, text), ++files;
                    break;
                }
            }
        }
    }
    auto& font = platform::ui::Font::Default();
    if (!font.ok()) {
        std::fprintf(stderr, "make_glyph_atlas: the fonts are missing\n");
        return 1;
    }
    // Script by script, so the atlas's rows run from Latin and the common symbols to
    // Cyrillic and then the ideographs: the game reads the rows its texts need, and a
    // game in English stops early.
    std::set<std::pair<int, uint32_t>> codepoints;
    for (uint32_t cp : platform::ui::DecodeUtf8(text)) codepoints.insert({ScriptGroup(cp), cp});
    for (const auto& [group, cp] : codepoints) font.Prepare(Utf8(cp));
    if (auto st = font.SaveAtlas(argv[1]); !st) {
        std::fprintf(stderr, "make_glyph_atlas: %s\n", st.error().c_str());
        return 1;
    }
    std::printf("make_glyph_atlas: %d glyphs from %d files in %s\n", font.rasterisedGlyphs(), files,
                argv[1]);
    return 0;
}
