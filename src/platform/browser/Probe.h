// Engine-internal, browser build only: the input system whose scene the page's test
// probes read (Probe.cpp). The page's LiveInput sets it each frame.
#pragma once

namespace platform {
class InputSystem;
}

namespace platform::browser {

void SetProbedInput(InputSystem* input);

}  // namespace platform::browser
