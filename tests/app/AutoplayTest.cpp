// The bot plays whole loops headless: a battle, its result screen, the home screen
// (equip, merge, play) and the next battle, each battle reported in one line.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include "platform/prefs/Prefs.h"

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

TEST(AutoplayTest, PlaysTwoWholeLoopsAndQuits) {
    tftest::TempDir data;
    auto run = tftest::RunGame(
        "--headless --autoplay --autoplay-battles 2 --seed 11 --frames 40000 --data-dir " +
        data.path());
    EXPECT_EQ(run.status, 0) << run.output;
    std::regex line(
        R"(autoplay: battle (\d) level (\d+) (won|lost) ([\d.]+) s destroyed (\d+)/(\d+))");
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

// The player's consent, stored before the run, decides what leaves the game: a
// refused player's battle leaves the analytics SDK's event log empty and posts no
// usage record to the back end; a consenting player's run does both (the control
// that shows the checks can see).
TEST(AutoplayTest, ARefusedConsentRunRecordsAndPostsNothing) {
    struct Case {
        int consent;
        bool records;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.consent);
        tftest::TempDir data;
        ASSERT_TRUE(platform::Prefs::Open(data.path()).ok());
        platform::Prefs::Current().SetInt("GDPR_ANALYTICS1", c.consent);
        platform::Prefs::Current().SetInt("GDPR_ADS1", c.consent);
        platform::Prefs::Close();
        tftest::CollectorProcess collector(data.path());
        ASSERT_GT(collector.port(), 0);
        setenv("TF_URL_PROD", collector.base().c_str(), 1);
        auto run = tftest::RunGame(
            "--headless --autoplay --autoplay-battles 1 --seed 11 --frames 40000 "
            "--data-dir " +
            data.path());
        unsetenv("TF_URL_PROD");
        EXPECT_EQ(run.status, 0) << run.output;
        ASSERT_NE(run.output.find("autoplay: battle 1"), std::string::npos) << run.output;
        std::ifstream log(data.path() + "/events.jsonl");
        std::vector<std::string> lines;
        for (std::string l; std::getline(log, l);) lines.push_back(l);
        const nlohmann::json summary = collector.Summary();
        if (c.records) {
            EXPECT_FALSE(lines.empty());
            EXPECT_GE(summary.value("sessions", 0), 1) << summary.dump();
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_EQ(summary.value("sessions", 0), 0) << summary.dump();
        }
    }
}

}  // namespace
