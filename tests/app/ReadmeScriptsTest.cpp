// Every script example in README.md (the fenced blocks marked `tfscript`) runs through
// the game binary headless, in an empty folder, as a reader would paste it: a README
// edit that names a node the game lacks, or a command it does not know, fails here.
#include "TestEnv.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Example {
    int line;  // of the opening fence
    std::string script;
};

std::vector<Example> ReadmeExamples(const std::string& path) {
    std::ifstream in(path);
    std::vector<Example> out;
    std::string line;
    int n = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        ++n;
        if (!inside && line.rfind("```tfscript", 0) == 0) {
            inside = true;
            out.push_back({n, ""});
        } else if (inside && line.rfind("```", 0) == 0) {
            inside = false;
        } else if (inside) {
            out.back().script += line + "\n";
        }
    }
    return out;
}

TEST(ReadmeScripts, EveryExampleRunsInTheGame) {
    const std::string readme =
        (std::filesystem::path(TF_SOURCE_ASSETS).parent_path() / "README.md").string();
    const std::vector<Example> examples = ReadmeExamples(readme);
    ASSERT_FALSE(examples.empty()) << "no ```tfscript blocks in " << readme;
    for (const Example& e : examples) {
        SCOPED_TRACE("README.md:" + std::to_string(e.line));
        tftest::TempDir dir;
        std::ofstream(dir.path() + "/example.txt") << e.script;
        // In the example's own folder, so the pictures it writes land there.
        auto r = tftest::RunGame(
            "--headless --dev --data-dir " + dir.path() + "/data --script example.txt", dir.path());
        EXPECT_EQ(r.status, 0) << r.output;
        std::istringstream lines(e.script);
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind("screenshot ", 0) == 0) {
                EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + l.substr(11))) << l;
            }
        }
    }
}

}  // namespace
