// HMAC-SHA256 (RFC 2104 over FIPS 180-4 SHA-256), for signing what the game posts to
// its back end. Small and self-contained so the desktop and the browser build sign the
// same way without a TLS library; checked against the RFC 4231 test vectors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<uint8_t, 32> Sha256(std::string_view data);
std::array<uint8_t, 32> HmacSha256(std::string_view key, std::string_view message);
// The same as 64 lower-case hex digits.
std::string HmacSha256Hex(std::string_view key, std::string_view message);

}  // namespace platform
