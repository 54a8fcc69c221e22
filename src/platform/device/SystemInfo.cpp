/*
 * Gathers machine facts from uname, sysfs and /proc, and makes random UUIDs. The small parsers
 * turn a missing file, field or number into "" or 0, so Read can chain them without checks and
 * fall back on uname's machine string where a text came back empty. The record is filled on the
 * first Get and shared afterwards; NewUuid keeps its own generator and does not touch it.
 */
#include "platform/device/SystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace platform {

namespace {

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    // For text of nothing but blanks the search gives npos, and erasing npos characters from 0
    // empties the string.
    s.erase(0, s.find_first_not_of(ws));
    const size_t end = s.find_last_not_of(ws);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return Trim(line);
}

// The value of the first "name : value" line of a /proc file whose name matches.
std::string ProcField(const char* path, const std::string& name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (Trim(line.substr(0, colon)) == name) return Trim(line.substr(colon + 1));
    }
    return "";
}

int ToInt(const std::string& s) {
    try {
        // stod stops at the first character that is not part of the number, so "16384000 kB" gives
        // 16384000, which Read divides to 16000 MB; text without a number throws and ends as 0.
        return s.empty() ? 0 : int(std::stod(s));
    } catch (...) {
        return 0;
    }
}

SystemInfo Read() {
    SystemInfo info;
    utsname u{};
    const bool haveUname = uname(&u) == 0;
    info.model = FirstLine("/sys/class/dmi/id/product_name");
    if (info.model.empty() && haveUname) info.model = u.machine;
    if (haveUname) info.osVersion = std::string(u.sysname) + " " + u.release + " " + u.version;
    info.memoryMb = ToInt(ProcField("/proc/meminfo", "MemTotal")) / 1024;  // kB there
    info.processorCount = int(std::thread::hardware_concurrency());
    info.processorMHz = ToInt(ProcField("/proc/cpuinfo", "cpu MHz"));
    info.processorType = ProcField("/proc/cpuinfo", "model name");
    if (info.processorType.empty() && haveUname) info.processorType = u.machine;
    return info;
}

}  // namespace

const SystemInfo& SystemInfo::Get() {
    static const SystemInfo info = Read();
    return info;
}

std::string SystemInfo::NewUuid() {
    static std::mt19937_64 gen{[] {
        std::random_device rd;
        return (uint64_t(rd()) << 32) ^ rd();
    }()};
    uint64_t hi = gen(), lo = gen();
    // These four bits lead the third printed group, which therefore starts with 4; the two bits
    // set in lo make the fourth group start with 8, 9, a or b.
    hi = (hi & ~0xF000ull) | 0x4000ull;                          // version 4
    lo = (lo & ~0xC000000000000000ull) | 0x8000000000000000ull;  // RFC 4122 variant
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  (unsigned long long)(hi >> 32), (unsigned long long)((hi >> 16) & 0xFFFF),
                  (unsigned long long)(hi & 0xFFFF), (unsigned long long)(lo >> 48),
                  (unsigned long long)(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

}  // namespace platform
