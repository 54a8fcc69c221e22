// Scripts (`click NAME`), the autoplay bot and tests reach buttons by name, and a name
// finds the first node of that name in scene order: two buttons sharing a name would
// leave one of them unreachable, and send presses to the wrong one (a hidden panel's
// "next page" once took the win screen's Next from the bot).
#include "flow/FlowTestEnv.h"
#include "platform/ui/Button.h"

#include <cctype>
#include <map>

namespace {

class ButtonNames : public tftest::FlowTest {};

TEST_F(ButtonNames, EveryButtonInTheGameSceneHasANameOfItsOwn) {
    Build();
    Frames(2);
    std::map<std::string, int> seen;
    // The addressable ones: "b" and a capital (bPlay, bBack, bNext...). Rows of a list
    // made from one template (the consent panel's partners, "Button") are reached by
    // their place in the list, not by name.
    for (auto* b : scene->FindObjectsOfType<platform::ui::Button>(true)) {
        const std::string& n = b->node().name;
        if (n.size() > 1 && n[0] == 'b' && std::isupper(static_cast<unsigned char>(n[1])))
            ++seen[n];
    }
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << "button name \"" << name << "\" x" << count;
    EXPECT_GT(seen.count("bNext"), 0u);
}

}  // namespace
