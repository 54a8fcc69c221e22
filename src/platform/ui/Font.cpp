#include "platform/ui/Font.h"

#include "platform/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

namespace platform::ui {

// ---------------------------------------------------------------- UTF-8

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F, extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F, extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07, extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size()) {
                bad = true;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

size_t CountCodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// ---------------------------------------------------------------- faces

namespace {

struct FaceName {
    const char* family;
    const char* package;
};
constexpr FaceName kLatin{"DejaVu Sans", "fonts-dejavu-core"};
constexpr FaceName kCjk{"WenQuanYi Micro Hei", "fonts-wqy-microhei"};

// A font file mapped into memory, shared by every face that comes from it (the
// regular and the stand-in bold of a collection): only the pages stb_truetype reads
// become resident, and each file is opened once.
struct FontFile {
    std::string path;
    const unsigned char* data = nullptr;
    size_t size = 0;
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() {
        if (data) munmap(const_cast<unsigned char*>(data), size);
    }
};

std::shared_ptr<FontFile> OpenFontFile(const std::string& path) {
    static std::map<std::string, std::weak_ptr<FontFile>> open;
    if (auto f = open[path].lock()) return f;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return nullptr;
    auto f = std::make_shared<FontFile>();
    f->path = path;
    f->data = static_cast<const unsigned char*>(p);
    f->size = size_t(st.st_size);
    open[path] = f;
    return f;
}

struct Face {
    std::shared_ptr<FontFile> file;
    int index = 0;  // face in a collection
    stbtt_fontinfo info{};
    float scale = 1;  // font units -> atlas px at kBaseSize
    bool fakeBold = false;
};

// The prepared glyph atlas written at build time (see Font.h). Compiled-in default.
#ifdef TF_GLYPH_ATLAS
std::string g_atlasFile = TF_GLYPH_ATLAS;
#else
std::string g_atlasFile;
#endif
bool g_atlasFileSet = false;

constexpr char kAtlasMagic[8] = {'T', 'F', 'G', 'L', 'Y', 'P', 'H', '1'};

// Chinese, Japanese and Korean characters may break a line anywhere.
bool IsCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x3000 && cp <= 0x303F);
}

}  // namespace

#ifdef __EMSCRIPTEN__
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
#else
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
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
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
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
            path = reinterpret_cast<const char*>(f);
        FcPatternGetInteger(match, FC_INDEX, 0, &idx);
        FcPatternDestroy(match);
    }
    if (!familyOk || path.empty()) {
        return Status::Error("font \"" + family + "\" not found: install the Debian package " +
                             package + " (sudo apt-get install " + package + ")");
    }
    found[key] = {path, idx};
    if (file) *file = path;
    if (index) *index = idx;
    return Status::Ok();
}
#endif

// Every face is looked up once and remembered (FindFace), so fontconfig's
// configuration and caches (a few hundred KB) are handed back once the font has its
// faces; a later lookup of another family starts it again.
static void CloseFontconfig() {
#ifndef __EMSCRIPTEN__
    FcFini();
#endif
}

Status Font::CheckFonts() {
    for (const FaceName& f : {kLatin, kCjk}) {
        if (Status st = FindFace(f.family, FontStyle::Normal, f.package, nullptr, nullptr); !st)
            return st;
    }
    return Status::Ok();
}

// ---------------------------------------------------------------- atlas and glyphs

struct Font::Impl {
    // faces[style]: primary, then fallback
    std::vector<Face> faces[2];
    bool ok = false;
    Texture atlas{kAtlasWidth, kAtlasRowStep, 1};
    int shelfX = 1, shelfY = 1, shelfH = 0;
    bool atlasFullLogged = false;

    struct Glyph {
        int face = -1;  // -1: no face has it
        int glyph = 0;
        float advance = 0;  // atlas px
        bool hasBitmap = false;
        bool fakeBold = false;
        int x = 0, y = 0, w = 0, h = 0;  // atlas rect (rows top to bottom of the glyph)
        float xoff = 0, yoff = 0;        // bitmap offset from the pen, y down
    };
    std::unordered_map<uint64_t, Glyph> glyphs;

    int rasterised = 0;  // glyphs rasterised by this process (not from the atlas file)

    // The prepared atlas's rows are taken into use when a glyph in them is first asked
    // for, a row step at a time, and read from the file for each upload: the file holds the glyphs
    // script by script, Latin first and the ideographs last (scripts/make_glyph_atlas.cpp), so a
    // game shown in English never reads (nor uploads) the rows of the Cyrillic, Chinese, Japanese
    // and Korean glyphs below.
    std::string preparedFile;
    std::ifstream preparedIn;           // the file, kept open for the reads of its rows
    std::streamoff preparedOffset = 0;  // where the pixel rows start in the file
    int preparedRows = 0;               // rows the file holds
    int readRows = 0;                   // of those, in use in the atlas (from row 0)
    bool allRead = true;                // every prepared row is in use

    // The atlas holds no CPU copy of its pixels (see Texture.h): its rows are made a
    // band at a time for each upload, the rows in use read from the file and the glyphs
    // made here drawn in from their own small copies below. Rows "read" above are the
    // rows in use. A whole copy exists only while someone asks for it (RestorePixels:
    // the atlas tool, tests); edits then go into it too, until an upload releases it.
    struct MadeGlyph {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> sdf;  // w × h, rows top to bottom
    };
    std::vector<MadeGlyph> made;
    bool rereadFailedLogged = false;

    Status LoadFace(const FaceName& face, FontStyle style, Face& out) {
        std::string file;
        int index = 0;
        if (Status st = FindFace(face.family, style, face.package, &file, &index); !st) return st;
        out.file = OpenFontFile(file);
        if (!out.file) return Status::Error("cannot read font file " + file);
        out.index = index;
        int offset = stbtt_GetFontOffsetForIndex(out.file->data, index);
        if (offset < 0 || !stbtt_InitFont(&out.info, out.file->data, offset))
            return Status::Error("cannot read font file " + file);
        out.scale = stbtt_ScaleForMappingEmToPixels(&out.info, kBaseSize);
        return Status::Ok();
    }

    void Load() {
        Face latin, latinBold, cjk;
        Status st = LoadFace(kLatin, FontStyle::Normal, latin);
        if (st) st = LoadFace(kCjk, FontStyle::Normal, cjk);
        if (!st) {
            Log::Error("UI", "{}", st.error());
            return;
        }
        if (!LoadFace(kLatin, FontStyle::Bold, latinBold)) {
            latinBold = Face{};
            if (!LoadFace(kLatin, FontStyle::Normal, latinBold)) return;
            latinBold.fakeBold = true;
        }
        CloseFontconfig();
        Face cjkBold = cjk;  // the same face, thickened when drawn
        cjkBold.fakeBold = true;
        faces[0].push_back(std::move(latin));
        faces[0].push_back(std::move(cjk));
        faces[1].push_back(std::move(latinBold));
        faces[1].push_back(std::move(cjkBold));
        atlas.smooth = true;
        atlas.remakeRows = [this](int first, int count, uint8_t* out) {
            MakeRows(first, count, out);
        };
        std::vector<uint8_t>().swap(atlas.pixels);
        ok = true;
        if (!g_atlasFile.empty()) LoadAtlas(g_atlasFile);
    }

    // Which face files the glyphs came from: an atlas made from other files is stale.
    std::string FacesId() const {
        std::string id;
        for (auto& list : faces)
            for (auto& f : list)
                id += f.file->path + "#" + std::to_string(f.index) + ":" +
                      std::to_string(f.file->size) + (f.fakeBold ? "+" : "") + ";";
        return id;
    }

    // The file: magic, faces id, shelf state, glyph count, glyphs, rows in use, pixels.
    Status SaveAtlas(const std::string& path) {
        ReadPreparedRows(preparedRows);
        atlas.RestorePixels();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return Status::Error("cannot write " + path);
        auto put = [&](const auto& v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); };
        out.write(kAtlasMagic, sizeof kAtlasMagic);
        const std::string id = FacesId();
        put(uint32_t(id.size()));
        out.write(id.data(), std::streamsize(id.size()));
        put(int32_t(shelfX));
        put(int32_t(shelfY));
        put(int32_t(shelfH));
        put(uint32_t(glyphs.size()));
        for (auto& [key, g] : glyphs) {
            put(key);
            put(g);
        }
        const int rows = std::min(atlas.height, shelfY + shelfH + 1);
        put(int32_t(rows));
        out.write(reinterpret_cast<const char*>(atlas.pixels.data()),
                  std::streamsize(size_t(rows) * kAtlasWidth));
        return out ? Status::Ok() : Status::Error("cannot write " + path);
    }

    bool LoadAtlas(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Info("UI", "no prepared glyph atlas at {}: glyphs are made when first shown",
                      path);
            return false;
        }
        auto get = [&](auto& v) { in.read(reinterpret_cast<char*>(&v), sizeof v); };
        char magic[sizeof kAtlasMagic] = {};
        in.read(magic, sizeof magic);
        uint32_t idSize = 0;
        get(idSize);
        std::string id(idSize < 65536 ? idSize : 0, '\0');
        in.read(id.data(), std::streamsize(id.size()));
        if (!in || std::memcmp(magic, kAtlasMagic, sizeof magic) != 0 || id != FacesId()) {
            Log::Warn("UI", "the glyph atlas {} was made from other fonts; not used", path);
            return false;
        }
        int32_t sx = 0, sy = 0, sh = 0, rows = 0;
        uint32_t count = 0;
        get(sx);
        get(sy);
        get(sh);
        get(count);
        std::unordered_map<uint64_t, Glyph> loaded;
        loaded.reserve(count);
        for (uint32_t i = 0; i < count && in; ++i) {
            uint64_t key = 0;
            Glyph g;
            get(key);
            get(g);
            loaded.emplace(key, g);
        }
        get(rows);
        if (!in || rows < 0 || rows > kAtlasMaxHeight) return false;
        // The rows are read when first needed (see preparedFile); a file cut short is
        // refused now, not then.
        const std::streamoff offset = in.tellg();
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || offset < 0 || size < uintmax_t(offset) + uintmax_t(rows) * kAtlasWidth) {
            Log::Warn("UI", "the glyph atlas {} is cut short; not used", path);
            return false;
        }
        preparedFile = path;
        preparedIn.close();  // opened again, on this file, at its first read
        preparedOffset = offset;
        preparedRows = rows;
        readRows = 0;
        allRead = rows == 0;
        glyphs = std::move(loaded);
        shelfX = sx;
        shelfY = sy;
        shelfH = sh;
        atlas.version++;
        return true;
    }

    const Glyph& Get(uint32_t cp, int style) {
        uint64_t key = (uint64_t(cp) << 1) | uint64_t(style);
        auto it = glyphs.find(key);
        if (it != glyphs.end()) {
            const Glyph& found = it->second;
            if (!allRead && found.hasBitmap && found.y + found.h > readRows)
                ReadPreparedRows(found.y + found.h);
            return found;
        }
        Glyph g;
        auto& list = faces[style];
        for (int i = 0; i < int(list.size()); ++i) {
            int gi = stbtt_FindGlyphIndex(&list[size_t(i)].info, int(cp));
            if (gi != 0) {
                g.face = i;
                g.glyph = gi;
                break;
            }
        }
        if (g.face >= 0 && list[size_t(g.face)].fakeBold && style == 1) {
            // A stand-in bold draws the regular glyph's picture, thickened.
            const int face = g.face;
            const Glyph& regular = Get(cp, 0);
            if (regular.face >= 0 &&
                faces[0][size_t(regular.face)].file == list[size_t(face)].file) {
                g = regular;
                g.face = face;
                g.advance = regular.advance + kFakeBold;
                g.fakeBold = true;
                return glyphs.emplace(key, g).first->second;
            }
        }
        if (g.face >= 0) {
            Face& f = list[size_t(g.face)];
            int adv = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&f.info, g.glyph, &adv, &lsb);
            g.advance = adv * f.scale + (f.fakeBold ? kFakeBold : 0.f);
            g.fakeBold = f.fakeBold;
            ++rasterised;
            int w = 0, h = 0, xo = 0, yo = 0;
            unsigned char* sdf = stbtt_GetGlyphSDF(&f.info, f.scale, g.glyph, kPadding, 128,
                                                   128.f / kPadding, &w, &h, &xo, &yo);
            if (sdf && w > 0 && h > 0) {
                // A glyph made here goes after the prepared ones, on their last shelf:
                // those rows are in use from now on.
                ReadPreparedRows(preparedRows);
                if (Place(w, h, &g.x, &g.y)) {
                    made.push_back(
                        {g.x, g.y, w, h, std::vector<uint8_t>(sdf, sdf + size_t(w) * h)});
                    if (HasCopy()) {
                        for (int row = 0; row < h; ++row) {
                            std::copy(sdf + size_t(row) * w, sdf + size_t(row + 1) * w,
                                      atlas.pixels.begin() +
                                          ptrdiff_t(size_t(g.y + row) * kAtlasWidth + size_t(g.x)));
                        }
                    }
                    atlas.version++;
                    g.hasBitmap = true;
                    g.w = w;
                    g.h = h;
                    g.xoff = float(xo);
                    g.yoff = float(yo);
                }
            }
            if (sdf) stbtt_FreeSDF(sdf, nullptr);
        }
        return glyphs.emplace(key, g).first->second;
    }

    // Takes the prepared rows up to `rows` (rounded up to the atlas's row step) into use
    // (into the whole copy too, if one is held).
    void ReadPreparedRows(int rows) {
        if (allRead) return;
        rows = std::min(rows, preparedRows);
        if (rows > atlas.height) Grow(rows);
        const int upTo = std::min(atlas.height, preparedRows);
        if (upTo <= readRows) return;
        if (HasCopy()) {
            ReadFileRows(readRows, upTo - readRows,
                         atlas.pixels.data() + size_t(readRows) * kAtlasWidth);
        }
        readRows = upTo;
        allRead = readRows >= preparedRows;
        atlas.version++;
    }

    // Makes the atlas at least `rows` tall (rounded up to a row step; never shrinks).
    // The rows already there keep their place, so glyph rectangles stay valid.
    bool Grow(int rows) {
        if (rows <= atlas.height) return true;
        if (rows > kAtlasMaxHeight) return false;
        const int height =
            std::min(kAtlasMaxHeight, (rows + kAtlasRowStep - 1) / kAtlasRowStep * kAtlasRowStep);
        if (HasCopy()) {
            atlas.pixels.reserve(size_t(kAtlasWidth) * size_t(height));  // not a doubling
            atlas.pixels.resize(size_t(kAtlasWidth) * size_t(height), 0);
        }
        atlas.height = height;
        atlas.version++;
        return true;
    }

    // Whether a whole CPU copy of the atlas is held (see MadeGlyph).
    bool HasCopy() const { return !atlas.pixels.empty(); }

    // Rows [first, first + count) of the prepared file into `out`; false (logged once)
    // when the file cannot be read any more (changed or gone since the start: those
    // glyphs show as nothing).
    bool ReadFileRows(int first, int count, uint8_t* out) {
        std::ifstream& in = preparedIn;
        if (!in.is_open()) in.open(preparedFile, std::ios::binary);
        in.clear();
        in.seekg(preparedOffset + std::streamoff(size_t(first) * kAtlasWidth));
        in.read(reinterpret_cast<char*>(out), std::streamsize(size_t(count) * kAtlasWidth));
        if (in) return true;
        if (!rereadFailedLogged)
            Log::Error("UI", "cannot read the glyph atlas {} any more", preparedFile);
        rereadFailedLogged = true;
        return false;
    }

    // The atlas's remakeRows: rows [first, first + count) into `out` (all 0 on entry).
    void MakeRows(int first, int count, uint8_t* out) {
        const int fromFile = std::min(first + count, readRows) - first;
        if (fromFile > 0) ReadFileRows(first, fromFile, out);
        for (const MadeGlyph& m : made) {
            const int y0 = std::max(m.y, first), y1 = std::min(m.y + m.h, first + count);
            for (int y = y0; y < y1; ++y) {
                std::copy(m.sdf.begin() + ptrdiff_t(size_t(y - m.y) * m.w),
                          m.sdf.begin() + ptrdiff_t(size_t(y - m.y + 1) * m.w),
                          out + size_t(y - first) * kAtlasWidth + size_t(m.x));
            }
        }
    }

    bool Place(int w, int h, int* x, int* y) {
        if (shelfX + w + 1 > kAtlasWidth) {
            shelfX = 1;
            shelfY += shelfH + 1;
            shelfH = 0;
        }
        if (!Grow(shelfY + h + 1)) {
            if (!atlasFullLogged) Log::Warn("UI", "glyph atlas full; further glyphs are not drawn");
            atlasFullLogged = true;
            return false;
        }
        *x = shelfX;
        *y = shelfY;
        shelfX += w + 1;
        shelfH = std::max(shelfH, h);
        return true;
    }

    float Kern(int style, const Glyph& a, const Glyph& b) {
        if (a.face < 0 || a.face != b.face) return 0.f;
        Face& f = faces[style][size_t(a.face)];
        return stbtt_GetGlyphKernAdvance(&f.info, a.glyph, b.glyph) * f.scale;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {
    if (!g_atlasFileSet) {
        // Beside the binary (an installed game), else the build's own.
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            auto beside = exe.parent_path() / "GlyphAtlas.bin";
            if (std::filesystem::exists(beside, ec)) g_atlasFile = beside.string();
        }
    }
    impl_->Load();
}

void Font::SetAtlasFile(std::string path) {
    g_atlasFile = std::move(path);
    g_atlasFileSet = true;
}

void Font::Prepare(std::string_view utf8) {
    if (!impl_->ok) return;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        if (cp < 0x20 || cp == 0x7F) continue;
        impl_->Get(cp, 0);
        impl_->Get(cp, 1);
    }
}

Status Font::SaveAtlas(const std::string& path) const {
    if (!impl_->ok) return Status::Error("no fonts");
    return impl_->SaveAtlas(path);
}

int Font::rasterisedGlyphs() const {
    return impl_->rasterised;
}
Font::~Font() = default;

Font& Font::Default() {
    static Font* f = new Font();  // lives for the whole run (its atlas is on the GPU)
    return *f;
}

bool Font::ok() const {
    return impl_->ok;
}
const Texture& Font::atlas() const {
    return impl_->atlas;
}

TextLayout Font::Layout(std::string_view utf8, const LayoutSettings& s) {
    TextLayout out;
    if (!impl_->ok || s.size <= 0) return out;
    const int style = s.style == FontStyle::Bold ? 1 : 0;
    const float k = s.size / kBaseSize;
    Face& primary = impl_->faces[style][0];
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&primary.info, &asc, &desc, &gap);
    const float ascent = asc * primary.scale * k;
    const float natural = (asc - desc + gap) * primary.scale * k;
    out.lineHeight = natural * s.lineSpacing;

    struct Pending {
        uint32_t cp;
        const Impl::Glyph* g;
        float x;  // pen position in text units
    };
    std::vector<std::vector<Pending>> lines(1);
    float penX = 0;
    int lastBreak = -1;  // index in the current line where a new line may start
    const Impl::Glyph* prev = nullptr;
    const float limit = s.maxWidth > 0 ? s.maxWidth : 1e30f;

    auto lineWidth = [&](const std::vector<Pending>& l) {
        // The width ends at the last non-space glyph's advance.
        for (size_t i = l.size(); i-- > 0;) {
            if (l[i].cp != ' ') return l[i].x + l[i].g->advance * k;
        }
        return 0.f;
    };
    auto newLine = [&](size_t from) {
        auto& cur = lines.back();
        std::vector<Pending> moved(cur.begin() + ptrdiff_t(from), cur.end());
        cur.resize(from);
        // Spaces at the start of the wrapped line are dropped.
        size_t skip = 0;
        while (skip < moved.size() && moved[skip].cp == ' ') ++skip;
        moved.erase(moved.begin(), moved.begin() + ptrdiff_t(skip));
        float shift = moved.empty() ? 0.f : moved.front().x;
        for (auto& p : moved) p.x -= shift;
        penX = moved.empty() ? 0.f : moved.back().x + moved.back().g->advance * k;
        lines.push_back(std::move(moved));
        lastBreak = -1;
    };

    for (uint32_t cp : DecodeUtf8(utf8)) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.emplace_back();
            penX = 0;
            lastBreak = -1;
            prev = nullptr;
            continue;
        }
        if (cp == '\t') cp = ' ';
        const Impl::Glyph& g = impl_->Get(cp, style);
        if (g.face < 0) {
            ++out.missingGlyphs;
            continue;
        }
        if (prev) penX += impl_->Kern(style, *prev, g) * k;
        auto& cur = lines.back();
        const bool cjk = IsCjk(cp);
        if (cp == ' ') {
            lastBreak = int(cur.size()) + 1;
        } else if (cjk && !cur.empty()) {
            lastBreak = int(cur.size());
        }
        const float right = penX + g.advance * k;
        if (cp != ' ' && right > limit && !cur.empty()) {
            if (lastBreak > 0 && lastBreak <= int(cur.size())) {
                newLine(size_t(lastBreak));
            } else {
                // No place to break: the word is cut (a CJK run breaks anywhere, so a
                // cut only counts inside a run of other letters).
                if (!IsCjk(cur.back().cp)) ++out.cutWords;
                newLine(cur.size());
            }
        }
        lines.back().push_back({cp, &g, penX});
        penX += g.advance * k;
        if (cjk) lastBreak = int(lines.back().size());
        prev = &g;
    }

    for (size_t li = 0; li < lines.size(); ++li) {
        const float baseline = -(ascent + float(li) * out.lineHeight);
        for (auto& p : lines[li]) {
            if (!p.g->hasBitmap) continue;
            const auto& g = *p.g;
            LaidGlyph lg;
            lg.min = {p.x + g.xoff * k, baseline - (g.yoff + float(g.h)) * k};
            lg.max = {p.x + (g.xoff + float(g.w)) * k, baseline - g.yoff * k};
            lg.uv0 = {float(g.x), float(g.y + g.h)};
            lg.uv1 = {float(g.x + g.w), float(g.y)};
            lg.line = int(li);
            lg.codepoint = p.cp;
            lg.fakeBold = g.fakeBold;
            out.glyphs.push_back(lg);
        }
        float w = lineWidth(lines[li]);
        out.lineWidths.push_back(w);
        out.size.x = std::max(out.size.x, w);
    }
    out.size.y = natural + float(lines.size() - 1) * out.lineHeight;
    return out;
}

}  // namespace platform::ui
