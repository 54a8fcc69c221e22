// The address rules of WebClient, shared by both builds (the desktop's curl client and
// the page's fetch client): one parser, so both accept exactly the same peers.
//
// The parse is deliberately narrower than what curl or a browser would accept:
// anything where two URL parsers could disagree about the host (a backslash, a user
// name before '@', a host with characters outside a plain name or address) is refused
// rather than guessed at. Rejected alternative: curl's own parser on the desktop and
// the browser's URL on the page — they read "http://127.0.0.1\@host/" and
// "http://127.1/" differently, so the two builds would allow different peers.
#include "platform/web/WebClient.h"

#include <arpa/inet.h>
#include <cctype>

namespace platform {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsLoopbackHost(const std::string& rawHost) {
    const std::string host = Lower(rawHost);
    if (host == "localhost" || host == "[::1]") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;  // 127.0.0.0/8
    return false;
}

bool IsNameChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '%';
}

}  // namespace

bool WebClient::IsAllowedUrl(const std::string& url, std::string* why) {
    auto fail = [why](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (url.empty()) return fail("no address");
    for (unsigned char c : url) {
        if (c <= ' ' || c >= 0x7f) return fail("spaces or control characters in the address");
        if (c == '\\') return fail("a backslash in the address");
    }
    const size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return fail("not an address");
    const std::string scheme = Lower(url.substr(0, sep));
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return fail("not an address");
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return fail("not an address");

    // authority = host [":" port], up to the path, query or fragment.
    const size_t start = sep + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    if (authority.find('@') != std::string::npos) return fail("a user name in the address");
    std::string host, port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return fail("not an address");
        host = authority.substr(0, close + 1);
        const std::string inner = authority.substr(1, close - 1);
        in6_addr v6{};
        if (inet_pton(AF_INET6, inner.c_str(), &v6) != 1) return fail("not an address");
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return fail("not an address");
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
        for (unsigned char c : host)
            if (!IsNameChar(c)) return fail("not an address");
    }
    if (host.empty()) return fail("no host in the address");
    if (port.size() > 5) return fail("not an address");
    for (unsigned char c : port)
        if (!std::isdigit(c)) return fail("not an address");
    if (!port.empty() && std::stoi(port) > 65535) return fail("not an address");

    if (scheme == "https") return true;
    if (scheme == "http") {
        if (IsLoopbackHost(host)) return true;
        return fail("plain http is accepted only to a loopback host; use https");
    }
    return fail("only https (or http to a loopback host) is requested");
}

bool WebClient::IsLoopbackUrl(const std::string& url) {
    if (!IsAllowedUrl(url)) return false;
    const size_t start = url.find("://") + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    const size_t hostEnd = authority[0] == '[' ? authority.find(']') + 1 : authority.find(':');
    return IsLoopbackHost(authority.substr(0, hostEnd));
}

std::string WebClient::UrlEncode(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace platform
