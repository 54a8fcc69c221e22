// HMAC-SHA256 against the published vectors (RFC 4231 cases 1, 2, 6 and 7: a short
// key, a text key, and keys longer than a block), and SHA-256 at the padding edges.
#include "platform/web/Hmac.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Compares HMAC-SHA256 and SHA-256 results with known digests, written as lowercase hex. Sha256
// returns 32 raw bytes, which Hex turns into 64 characters, high half first, so the byte 0xba
// becomes "ba"; HmacSha256Hex returns text that is compared directly.
std::string Hex(const std::array<uint8_t, 32>& d) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) out += std::string{kHex[b >> 4], kHex[b & 15]};
    return out;
}

TEST(Hmac, MatchesTheStandardVectors) {
    struct Case {
        std::string key, message, mac;
    };
    // SHA-256 works on 64-byte blocks. The 20-byte and 4-byte keys are padded with zeros to a
    // block, while the 131-byte keys are hashed first.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size "
         "data. The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) EXPECT_EQ(HmacSha256Hex(c.key, c.message), c.mac) << c.message;
}

TEST(Hmac, Sha256AroundTheBlockPadding) {
    struct Case {
        std::string data, digest;
    };
    // Padding adds at least one marker byte and an 8-byte length: 56 + 9 = 65 bytes, one more than
    // a block holds, so a second block is needed.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Sha256(c.data)), c.digest) << c.data.size();
}

}  // namespace
