// The font's faces and its glyph atlas (see Font.h): the faces' files mapped and read
// with stb_truetype, glyphs rasterised as distance fields onto the atlas's shelves,
// the prepared atlas file read and written. Finding the files is FontDiscovery's,
// laying text out FontLayout's.
#include "platform/ui/Font.h"

#include "platform/resources/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/FontDiscovery.h"
#include "platform/ui/FontLayout.h"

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

// ---------------------------------------------------------------- faces

namespace {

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

// The files open in the current engine context, by path (a file closes when its last
// face goes).
struct OpenFontFiles {
    std::map<std::string, std::weak_ptr<FontFile>> byPath;
};

std::shared_ptr<FontFile> OpenFontFile(const std::string& path) {
    auto& open = Engine::Current().Get<OpenFontFiles>().byPath;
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

// The prepared glyph atlas written at build time (see Font.h); found at run time
// beside the binary (a build folder) or in the installed share folder. The current
// engine context's: set (or found) before its default font is made.
struct AtlasFile {
    std::string path;
    bool set = false;  // by SetAtlasFile: not looked for
};
AtlasFile& TheAtlasFile() {
    return Engine::Current().Get<AtlasFile>();
}

constexpr char kAtlasMagic[8] = {'T', 'F', 'G', 'L', 'Y', 'P', 'H', '1'};

}  // namespace

Status Font::CheckFonts() {
    for (const FaceName& f : {kLatin, kCjk}) {
        if (Status st = FindFace(f.family, FontStyle::Normal, f.package, nullptr, nullptr); !st)
            return st;
    }
    return Status::Ok();
}

// ---------------------------------------------------------------- atlas and glyphs

struct Font::Impl final : GlyphSource {
    // faces[style]: primary, then fallback
    std::vector<Face> faces[2];
    bool ok = false;
    Texture atlas{kAtlasWidth, kAtlasRowStep, 1};
    int shelfX = 1, shelfY = 1, shelfH = 0;
    bool atlasFullLogged = false;

    using Glyph = AtlasGlyph;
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
        if (const std::string& file = TheAtlasFile().path; !file.empty()) LoadAtlas(file);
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

    const Glyph& Get(uint32_t cp, int style) override {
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

    float Kern(int style, const Glyph& a, const Glyph& b) override {
        if (a.face < 0 || a.face != b.face) return 0.f;
        Face& f = faces[style][size_t(a.face)];
        return stbtt_GetGlyphKernAdvance(&f.info, a.glyph, b.glyph) * f.scale;
    }

    void LineMetrics(int style, float& ascent, float& natural) override {
        const Face& primary = faces[style][0];
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&primary.info, &asc, &desc, &gap);
        ascent = asc * primary.scale;
        natural = (asc - desc + gap) * primary.scale;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {
    AtlasFile& atlasFile = TheAtlasFile();
    if (!atlasFile.set) {
        // Beside the binary (the build folder), else the installed game's share folder.
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            auto beside = exe.parent_path() / "GlyphAtlas.bin";
            if (std::filesystem::exists(beside, ec)) atlasFile.path = beside.string();
        }
        if (atlasFile.path.empty())
            if (auto shared = Resources::FindInstalled("GlyphAtlas.bin")) atlasFile.path = *shared;
    }
    impl_->Load();
}

void Font::SetAtlasFile(std::string path) {
    AtlasFile& atlasFile = TheAtlasFile();
    atlasFile.path = std::move(path);
    atlasFile.set = true;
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

namespace {
// The current engine context's default font: made on first use, dropped with the
// context (its atlas's GPU copy then goes to the release queue).
struct DefaultFont {
    std::unique_ptr<Font> font;
};
}  // namespace

Font& Font::Default() {
    DefaultFont& d = Engine::Current().Get<DefaultFont>();
    if (!d.font) d.font.reset(new Font());
    return *d.font;
}

bool Font::ok() const {
    return impl_->ok;
}
const Texture& Font::atlas() const {
    return impl_->atlas;
}

TextLayout Font::Layout(std::string_view utf8, const LayoutSettings& s) {
    if (!impl_->ok || s.size <= 0) return {};
    return LayOutText(*impl_, utf8, s);
}

}  // namespace platform::ui
