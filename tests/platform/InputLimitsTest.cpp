// Every loader of outside data has a size limit that real content never reaches, and
// refuses what exceeds it with one line naming the file, quoting at most an excerpt.
#include "TestEnv.h"
#include "platform/json/Json.h"
#include "platform/render/Model.h"
#include "platform/resources/Resources.h"

#include <fstream>

using namespace platform;

namespace {

class InputLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearRecent();
        Log::SetQuiet(true);
        Resources::SetRoot(dir.path());
    }
    void TearDown() override {
        Log::SetQuiet(false);
        Resources::SetRoot(TF_SOURCE_ASSETS);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() + "/" + name, std::ios::binary) << text;
    }
    tftest::TempDir dir;
};

TEST_F(InputLimitsTest, AnOversizedAssetIsRefusedWithOneLineNamingIt) {
    Write("Big.json", "[" + std::string(Resources::kMaxTextBytes, ' ') + "]");
    Write("Small.json", "[1]");
    EXPECT_FALSE(Resources::LoadJson("Big").has_value());
    EXPECT_TRUE(Resources::LoadJson("Small").has_value());
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, dir.path() + "/Big.json is "), 1);
    EXPECT_EQ(Log::Recent().size(), 1u);
}

// A model of 100,000 parts never finished its first frames.
TEST_F(InputLimitsTest, AModelWithMorePartsThanTheLimitIsRefusedAtOnce) {
    Json parts = Json::array();
    for (int i = 0; i < 100000; ++i) parts.push_back({{"shape", "box"}});
    EXPECT_EQ(ParseModel(Json{{"parts", parts}}, "Models/Huge.json"), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "Models/Huge.json: 100000 parts, more than the"),
              1);
    Json some = Json::array();
    for (size_t i = 0; i < kMaxModelParts; ++i) some.push_back({{"shape", "box"}});
    EXPECT_NE(ParseModel(Json{{"parts", some}}, "Models/Many.json"), nullptr);
}

// Messages about bad input quote a short excerpt, not the input.
TEST_F(InputLimitsTest, BadInputIsQuotedOnlyAsAnExcerpt) {
    std::string err;
    EXPECT_FALSE(ParseJson("\"" + std::string(1 << 20, 'x'), &err).has_value());
    EXPECT_LT(err.size(), 200u);
    Json parts = Json::array({{{"shape", std::string(1 << 20, 'q')}}});
    EXPECT_EQ(ParseModel(Json{{"parts", parts}}, "Models/Odd.json"), nullptr);
    for (const std::string& line : Log::Recent()) EXPECT_LT(line.size(), 300u);
    // A number past a double's range is a parse failure, not an exception that ends
    // the game (found by the grid record's fuzz harness).
    EXPECT_FALSE(ParseJson("[6666e96666663333332]", &err).has_value());
    EXPECT_FALSE(ParseJson(R"({"tier":1e999999})", &err).has_value());
    EXPECT_EQ(Excerpt(std::string("ab\ncd"), 40), "ab?cd");
    EXPECT_EQ(Excerpt(std::string(50, 'z'), 4), "zzzz...");
}

}  // namespace
