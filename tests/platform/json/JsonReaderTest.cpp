// JsonReader: the one reader of data files and records. A field it accepts holds a value
// the target type represents exactly; anything else is refused naming the field.
#include "platform/core/Log.h"
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace platform;

namespace {

// Runs each literal through Required into an int32_t. A number written 3.0 counts as whole, the
// two int32 limits are accepted, and one step past either is out of range.
TEST(JsonReader, AWholeNumberFieldRefusesFractionsOverflowAndText) {
    struct Case {
        const char* value;
        bool ok;
        int32_t read;
        const char* fault;  // after "n: "
    };
    const Case cases[] = {
        {"3", true, 3, ""},
        {"3.0", true, 3, ""},
        {"-2147483648", true, INT32_MIN, ""},
        {"2147483647", true, INT32_MAX, ""},
        {"2147483648", false, 0, "number out of range"},
        {"-2147483649", false, 0, "number out of range"},
        {"1e30", false, 0, "number out of range"},
        {"2.5", false, 0, "expected a whole number"},
        {"-0.5", false, 0, "expected a whole number"},
        {"\"3\"", false, 0, "wrong type (string)"},
        {"true", false, 0, "wrong type (boolean)"},
        {"null", false, 0, "wrong type (null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The literal is spliced into the document text, so the parser decides its type: 3 stays a
        // number while the quoted 3 becomes a string.
        const Json j = Json::parse(std::string("{\"n\": ") + c.value + "}");
        JsonReader r(j, "f.json", "", JsonReader::Report::Quiet);
        int32_t n = 0;
        EXPECT_EQ(r.Required("n", n), c.ok);
        if (c.ok) {
            EXPECT_EQ(n, c.read);
        } else {
            // fault() carries the field and the reason; error() puts the file name in front and
            // words the field differently, so both are compared in full.
            EXPECT_EQ(r.fault(), std::string("n: ") + c.fault);
            EXPECT_EQ(r.error(), std::string("f.json: field 'n': ") + c.fault);
        }
    }
}

// The limit of 8 is inclusive: 8 bytes pass and 9 are refused. An empty string is valid text.
TEST(JsonReader, TextIsRefusedPastItsByteLimitOrWhenNotText) {
    struct Case {
        Json value;
        bool ok;
        const char* fault;
    };
    const Case cases[] = {
        {std::string(8, 'x'), true, ""},
        {std::string(9, 'x'), false, "t: text of 9 bytes, more than 8"},
        {"", true, ""},
        {5, false, "t: wrong type (number)"},
        {Json::array({"a"}), false, "t: wrong type (array)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const Json j = {{"t", c.value}};
        JsonReader r(j, "f.json", "", JsonReader::Report::Quiet);
        // A marker value shows that a refused field leaves the target as it was.
        std::string out = "unchanged";
        EXPECT_EQ(r.Text("t", out, 8, true), c.ok);
        EXPECT_EQ(out, c.ok ? c.value.get<std::string>() : "unchanged");
        EXPECT_EQ(r.fault(), c.fault);
    }
    const Json empty = Json::object();
    JsonReader r(empty, "f.json", "", JsonReader::Report::Quiet);
    std::string out;
    // The last argument says whether the field is required: an absent optional field succeeds,
    // while an absent required one fails as missing.
    EXPECT_TRUE(r.Text("t", out, 8, false));
    EXPECT_FALSE(r.Text("t", out, 8, true));
    EXPECT_EQ(r.fault(), "t: missing");
}

}  // namespace
