// Resident memory of the bench process, for peak figures: /proc/self/status read in MB, and
// the peak reset through /proc/self/clear_refs.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// "VmRSS:" now, "VmHWM:" the peak since the last reset.
inline double KivBench_StatusMB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

inline void KivBench_ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
