// The bot plays whole loops headless: a battle, its result screen, the home screen
// (equip, merge, play) and the next battle, each battle reported in one line.
#include "TestEnv.h"

#include <regex>

namespace {

TEST(AutoplayTest, PlaysTwoWholeLoopsAndQuits) {
    tftest::TempDir data;
    auto run = tftest::RunGame("--headless --autoplay --autoplay-battles 2 --seed 11 --frames 40000 --data-dir " +
                               data.path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::regex line(R"(autoplay: battle (\d) level (\d+) (won|lost) ([\d.]+) s destroyed (\d+)/(\d+))");
    auto begin = std::sregex_iterator(run.output.begin(), run.output.end(), line);
    std::vector<std::smatch> battles(begin, std::sregex_iterator());
    ASSERT_EQ(battles.size(), 2u) << run.output;
    EXPECT_EQ(battles[0][2], "1") << "a new player starts at level 1";
    for (auto& b : battles) {
        EXPECT_GT(std::stof(b[4]), 5.f) << "a battle takes its time";
        EXPECT_LE(std::stoi(b[5]), std::stoi(b[6]));
    }
    // A won first battle advances the level for the second.
    if (battles[0][3] == "won") {
        EXPECT_EQ(battles[1][2], "2");
    }
}

}  // namespace
