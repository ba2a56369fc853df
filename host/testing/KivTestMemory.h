// Memory a test's process holds, for the tests that show a hostile file is refused without
// an allocation of what it declares. Their bound sits between the two things a peak can show:
// the buffers such a header asks for (hundreds of MB and more) and what the allocator and the
// sanitizers keep for themselves meanwhile (AddressSanitizer's shadow and quarantine grow by
// a few MB on a busy machine), so that it holds in every build.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

inline constexpr double kKivTestLargeAllocationMB = 64;

// Resets the peak resident memory to the present (false when the system cannot).
inline bool KivTest_ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// A figure of /proc/self/status in MB: "VmHWM:" the peak since the last reset, "VmRSS:" now.
inline double KivTest_StatusMB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// The most this process has held resident since it began, in MB (never reset).
inline double KivTest_PeakResidentMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}
