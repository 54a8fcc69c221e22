#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

struct EaseCase {
    Ease ease;
    float at25, at50, at75;  // eased progress at t = 0.25, 0.5, 0.75
};

// Reference values of the standard curves (out-back with overshoot 1.70158).
const std::vector<EaseCase> kCases = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.076120f, 0.292893f, 0.617317f},
    {Ease::OutSine, 0.382683f, 0.707107f, 0.923880f},
    {Ease::InOutSine, 0.146447f, 0.5f, 0.853553f},
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
    {Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
    {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
    {Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
    {Ease::InQuart, 0.00390625f, 0.0625f, 0.31640625f},
    {Ease::OutQuart, 0.683594f, 0.9375f, 0.996094f},
    {Ease::InOutQuart, 0.03125f, 0.5f, 0.96875f},
    {Ease::InBack, -0.064137f, -0.087698f, 0.182590f},
    {Ease::OutBack, 0.817410f, 1.087697f, 1.064137f},
    {Ease::InOutBack, -0.099682f, 0.5f, 1.099682f},
    {Ease::OutBounce, 0.472656f, 0.765625f, 0.972656f},
    {Ease::Flash, 0.25f, 0.5f, 0.75f},  // one flash: a straight run to the end
};

}  // namespace

TEST(Ease, EveryCurveAtFixedPoints) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 0.f), 0.f);
        EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.at25, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.at50, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.75f), c.at75, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 1.f), 1.f, 1e-6f);
        // Out of range progress is clamped, never extrapolated.
        EXPECT_FLOAT_EQ(EaseValue(c.ease, -0.5f), EaseValue(c.ease, 0.f));
        EXPECT_FLOAT_EQ(EaseValue(c.ease, 1.5f), EaseValue(c.ease, 1.f));
        EXPECT_FLOAT_EQ(EaseValue(c.ease, std::nanf("")), 0.f);
    }
}

TEST(Ease, EveryCurveIsInTheTable) {
    // A new curve added to the enum must get reference values above.
    EXPECT_EQ(kCases.size(), size_t(Ease::Flash) + 1);
    for (size_t i = 0; i < kCases.size(); ++i) EXPECT_EQ(size_t(kCases[i].ease), i);
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Ease, OutBackOvershootAmount) {
    // The peak of out-back with the standard overshoot is about 10 % past the end.
    float peak = 0.f;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, EaseValue(Ease::OutBack, i / 1000.f));
    EXPECT_NEAR(peak, 1.1f, 0.001f);
    // No overshoot at all turns it into out-cubic.
    EXPECT_NEAR(EaseValue(Ease::OutBack, 0.5f, 0.f), 0.875f, 1e-6f);
}

TEST(Ease, FlashCounts) {
    struct Case {
        float count, t, expected;
    };
    const Case cases[] = {
        {1, 0.5f, 0.5f},   {1, 1.f, 1.f},                         // one run to the end
        {2, 0.25f, 0.5f},  {2, 0.5f, 1.f},    {2, 0.75f, 0.5f},   // there and back
        {2, 1.f, 0.f},                                            // even: ends at start
        {3, 1.f, 1.f},     {3, 0.5f, 0.5f},                       // odd: ends at end
        {4, 0.125f, 0.5f}, {4, 0.25f, 1.f},   {4, 0.375f, 0.5f},  //
        {4, 0.5f, 0.f},    {4, 0.625f, 0.5f}, {4, 0.75f, 1.f},    //
        {4, 1.f, 0.f},                                            //
        {0, 1.f, 1.f},     {-3, 1.f, 1.f},    {2.4f, 1.f, 0.f},   // clamped, rounded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " t " << c.t);
        EXPECT_NEAR(EaseValue(Ease::Flash, c.t, c.count), c.expected, 1e-5f);
    }
}
