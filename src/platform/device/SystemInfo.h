// SystemInfo: facts about the machine for the usage record — model, operating system,
// memory, processors — read once from the system (uname, /proc/meminfo, /proc/cpuinfo)
// and kept. Whatever cannot be read is "" or 0, never an error.
#pragma once

#include <string>

namespace platform {

class SystemInfo {
public:
    std::string model;          // the machine's product name, else the architecture
    std::string osVersion;      // "Linux 6.1.0-18-amd64 #1 SMP ..."
    int memoryMb = 0;           // system memory in megabytes
    int processorCount = 0;     // logical processors
    int processorMHz = 0;       // nominal frequency of the first processor
    std::string processorType;  // "Intel(R) Xeon(R) ..."
    // The store that installed the application; a desktop build has none ("").
    std::string installerName;

    static const SystemInfo& Get();

    // A new random version-4 UUID (36 characters, lower-case hex). Drawn from the
    // system's entropy, not from the game's seeded random source, so that making one
    // does not change a replayed game.
    static std::string NewUuid();
};

}  // namespace platform
