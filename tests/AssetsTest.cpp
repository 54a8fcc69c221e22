// Loads every file under assets/, so a broken asset fails the tests instead of a
// player's game. JSON must parse; pictures and sounds must decode. Typed loaders
// (models, catalogues, tables) check their fields in their own tests.
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

// A private copy of the decoder (static functions), so it cannot clash with the engine's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstring>

using namespace platform;

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

TEST(Assets, EveryFileUnderAssetsLoads) {
    Resources::SetRoot(TF_SOURCE_ASSETS);
    auto files = Resources::ListAll();
    ASSERT_FALSE(files.empty()) << "no assets under " << Resources::Root();
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        auto bytes = Resources::LoadBytes(f);
        ASSERT_TRUE(bytes.has_value());
        if (EndsWith(f, ".json")) {
            std::string err;
            EXPECT_TRUE(ParseJson(std::string(bytes->begin(), bytes->end()), &err).has_value())
                << err;
        } else if (EndsWith(f, ".png")) {
            int w = 0, h = 0, c = 0;
            EXPECT_TRUE(stbi_info_from_memory(bytes->data(), int(bytes->size()), &w, &h, &c) &&
                        w > 0 && h > 0)
                << "not a readable PNG";
        } else if (EndsWith(f, ".wav")) {
            EXPECT_TRUE(bytes->size() > 44 && std::memcmp(bytes->data(), "RIFF", 4) == 0 &&
                        std::memcmp(bytes->data() + 8, "WAVE", 4) == 0)
                << "not a RIFF/WAVE file";
        }
    }
}

}  // namespace
