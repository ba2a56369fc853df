// Frame pacing of a window run: rate, mean interval, jitter and the longest interval of the
// frames stamped within a span of time.
#pragma once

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
