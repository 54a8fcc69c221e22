// Shared pieces of the user-interface tests: a scene with the input and UI systems on
// a chosen screen size, and pointer helpers in screen pixels.
#pragma once

#include "TestEnv.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

namespace tftest {

class UITest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        platform::Application::SetScreenSize(540, 1170);
        ui = &scene->GetOrAddSystem<platform::ui::UISystem>();
        input = scene->GetSystem<platform::InputSystem>();
    }
    void TearDown() override {
        platform::Application::SetScreenSize(540, 1170);
        SceneTest::TearDown();
    }
    void Tap(platform::vec2 p) {
        input->FeedPointerDown(0, p);
        Frames(1);
        input->FeedPointerUp(0, p);
        Frames(1);
    }
    platform::vec2 CentreOf(platform::Node* n) { return *ui->ScreenPointOf(*n); }

    platform::ui::UISystem* ui = nullptr;
    platform::InputSystem* input = nullptr;
};

}  // namespace tftest
