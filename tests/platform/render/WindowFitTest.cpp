// WindowFit: the phone-shaped window on desktop screens, and which remembered
// placements are still usable.
#include "platform/render/WindowFit.h"

#include <gtest/gtest.h>

namespace {

using platform::ScreenRect;
using platform::WindowFit;
using platform::WindowPlacement;

TEST(WindowFit, TakesTheLargestPhoneShapeTheAreaHolds) {
    struct Case {
        int areaW, areaH, wantW, wantH;
    } cases[] = {
        {1920, 1080, 498, 1080},                            // a landscape screen: the height binds
        {1366, 768, 354, 768},    {1920, 1040, 480, 1040},  // less a 40 px panel
        {2560, 1600, 738, 1600},  {540, 1170, 540, 1170},   // a phone: the whole screen
        {1080, 2400, 1080, 2340},                           // a taller phone: the width binds
        {300, 4000, 300, 650},    {0, 1080, 0, 0},         {1920, -5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.areaW) + "x" + std::to_string(c.areaH));
        const ScreenRect r = WindowFit::Largest(c.areaW, c.areaH, 540, 1170);
        EXPECT_EQ(r.width, c.wantW);
        EXPECT_EQ(r.height, c.wantH);
        EXPECT_LE(r.width, std::max(0, c.areaW));
        EXPECT_LE(r.height, std::max(0, c.areaH));
    }
    const ScreenRect centred = WindowFit::Centred({100, 40, 1920, 1040}, 540, 1170);
    EXPECT_EQ(centred.x, 100 + (1920 - 480) / 2);
    EXPECT_EQ(centred.y, 40);
}

TEST(WindowFit, ARememberedPlacementMustStillFitAScreen) {
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1366, 768}};
    struct Case {
        WindowPlacement p;
        bool fits;
    } cases[] = {
        {{100, 50, 480, 1040}, false},  // runs off the bottom of the first screen
        {{100, 0, 480, 1040}, true},   {{2000, 10, 300, 650}, true},  // on the second screen
        {{1800, 10, 300, 650}, false},                                // across the two
        {{4000, 10, 300, 650}, false},                                // a screen that is gone
        {{10, 10, 150, 400}, false},                                  // too small to be meant
        {{-20, 10, 300, 650}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y) + " " +
                     std::to_string(c.p.width) + "x" + std::to_string(c.p.height));
        EXPECT_EQ(WindowFit::Fits(c.p, two), c.fits);
    }
    EXPECT_FALSE(WindowFit::Fits({0, 0, 300, 650}, {}));
}

}  // namespace
