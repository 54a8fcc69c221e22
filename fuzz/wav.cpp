// A sound file (Sounds/**/*.wav): chunks, formats, sizes.
#include "FuzzCommon.h"
#include "platform/audio/AudioClip.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    platform::AudioClip::FromWav("fuzz", bytes, "fuzz.wav");
    return 0;
}
