// Frame pacing of a window run: rate, mean interval, jitter and the longest interval of the
// frames stamped within a span of time (figures to print, never pass marks); and the frame
// pump's ticks the frames ran on, which must lie on its 1/120 s grid.
#pragma once

#include "platform/KivGrund.h"
#include "platform/KivGrundApp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct KivFrameStats {
    double fps = 0, meanMs = 0, jitterMs = 0, maxMs = 0;
    size_t frames = 0;
};

// The frames of `stamps` (seconds) that fall in [from, to).
inline KivFrameStats KivFrameStats_Between(const std::vector<double>& stamps, double from,
                                           double to) {
    std::vector<double> t;
    for (double f : stamps)
        if (f >= from && f < to) t.push_back(f);
    KivFrameStats s;
    s.frames = t.size();
    if (t.size() < 2) return s;
    std::vector<double> d;
    for (size_t i = 1; i < t.size(); ++i) d.push_back((t[i] - t[i - 1]) * 1000.0);
    double sum = 0, sq = 0;
    for (double x : d) sum += x;
    s.meanMs = sum / double(d.size());
    for (double x : d) sq += (x - s.meanMs) * (x - s.meanMs);
    s.jitterMs = std::sqrt(sq / double(d.size()));
    s.maxMs = *std::max_element(d.begin(), d.end());
    s.fps = double(t.size() - 1) / (t.back() - t.front());
    return s;
}

// Called from a frame function: the tick of the frame now running, while the timer runs.
inline void KivFrameTicks_Record(std::vector<double>* ticks) {
    if (KivGrund_Pump().TimerRunning()) ticks->push_back(KivGrund_Pump().NextTick());
}

// The indices of the distinct ticks that are not a whole, positive number of frame intervals
// after the one before. A frame drawn on an expose between ticks repeats the coming tick.
inline std::vector<size_t> KivFrameTicks_OffGrid(std::vector<double> ticks) {
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    std::vector<size_t> off;
    for (size_t i = 1; i < ticks.size(); ++i) {
        const double steps = (ticks[i] - ticks[i - 1]) / kKivFrameInterval;
        if (std::lround(steps) < 1 || std::abs(steps - double(std::lround(steps))) > 1e-6)
            off.push_back(i);
    }
    return off;
}

// How many distinct ticks the frames ran on.
inline size_t KivFrameTicks_Count(std::vector<double> ticks) {
    return size_t(std::unique(ticks.begin(), ticks.end()) - ticks.begin());
}
