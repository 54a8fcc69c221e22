// A script for --script: every command, position, number, quote and comment.
#include "FuzzCommon.h"
#include "platform/script/ScriptedInput.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    platform::ScriptedInput::Parse(tffuzz::Text(data, size), "fuzz.txt", &error);
    return 0;
}
