// Stroke points from the queued events: the smoother (a window of earlier events, curved
// segments, rasterising about one pixel apart, the time the pointer spent on each point),
// the plain collector, and straight lines.
#include "paint/QvlToolBox.h"

#include <cmath>
#include <vector>

namespace {

// The Squared limits are compared with dx * dx + dy * dy, so 80 is about 8.9 pixels and 2.4 about
// 1.5; kJitter is a plain |dx| + |dy|.
constexpr int32_t kWindow = 15;
constexpr float kFarSquared = 80.0f;    // window points further away break the chain
constexpr float kJitter = 2.5f;         // smaller moves keep the reference point
constexpr float kMinStepSquared = 2.4f; // shorter segments wait for more movement
constexpr float kCurveSquared = 25.0f;  // longer smoothed segments are curved
constexpr float kCurvePart = 5.0f;

float Trunc(float v) {
    return std::trunc(v);
}

// trunc(v + add) without the float rounding that turns 3000.9999 into 3001 on large
// coordinates.
float TruncPlus(float v, double add) {
    return float(std::trunc(double(v) + add));
}

// The state one event may change, so that a call that fills the list ends between events.
struct Segment {
    int32_t out, counter, majorAxis;
    float stepX, stepY, timePerPixel;
};

} // namespace

// needed leaves out the end marker, for which one more slot is added. A failed resize leaves the
// capacity as it was. The block may move, so a caller has to fetch its point pointer again
// afterwards.
bool cKiv_ToolBox::EnsurePointRoom(int32_t needed) {
    const uint64_t bytes = uint64_t(needed + 1) * sizeof(QvlStrokePoint);
    if (needed < 0 || bytes > kKivHandleMaxSize) return false;
    if (bytes <= KivHandle_GetSize(strokePoints)) {
        if (needed > pointCapacity) pointCapacity = needed;
        return true;
    }
    if (!KivHandle_Resize(strokePoints, uint32_t(bytes))) return false;
    pointCapacity = needed;
    ++pointResizes;
    return true;
}

namespace {

// Writes the points of one part from A to T; returns false when the list is full.
struct Rasteriser {
    cKiv_ToolBox* box;
    QvlStrokePoint* pts;

    // Does not check for room; the caller does that before the part. The number comes from the
    // box, so it runs on from one call to the next.
    void Put(int32_t* out, float x, float y, float time, uint8_t mods) {
        pts[(*out)++] = {x, y, 1.0f, time, box->pointCounter++, mods, 0};
    }
};

} // namespace

// Walks the events from readIndex and joins each smoothed position to the last one used. readIndex
// moves up only when an event is finished, so events still waiting for more movement are read
// again by the next call. Returns null without a list or events, otherwise the list, ended by a
// point with time -1.
QvlStrokePoint* cKiv_ToolBox::SmoothStrokePoints(int32_t smooth, int32_t subPixel,
                                                 int32_t pointPerEvent) {
    smootherFull_ = 0;
    QvlStrokePoint* pts = KivHandle_Ptr<QvlStrokePoint>(strokePoints);
    const QvlInputEvent* ev = Events();
    if (!pts || !ev) return nullptr;
    const int32_t window = smooth ? kWindow : 0;
    const float blendOld = smooth ? 0.7f : 0.0f, blendNew = smooth ? 0.3f : 1.0f;
    int32_t r = readIndex < 0 ? 0 : readIndex;
    int32_t strokeStart = 0;
    // The last press at or before the read position bounds the window, so the averaging does not
    // reach back past it.
    for (int32_t i = r < eventCount ? r : eventCount - 1; i >= 0; --i)
        if (ev[i].kind == kQvlInputPress) {
            strokeStart = i;
            break;
        }
    // readIndex is not where the last call left it, so a press found there counts as new.
    if (r != storedReadIndex) strokeStarted = 0;

    int32_t out = 0;
    bool havePrev = false;
    float px = 0, py = 0;
    float elapsed = 0;
    bool finishedOne = false; // an event of this call made its points

    for (int32_t i = r; i < eventCount; ++i) {
        const QvlInputEvent& e = ev[i];
        if (i == r && e.kind != kQvlInputPress && i == eventCount - 1) break;
        // The position, smoothed over the events before it in the same stroke.
        float sx = e.x, sy = e.y;
        int32_t smoothedOver = 0;
        const int32_t from = i - window > strokeStart ? i - window : strokeStart;
        // Only drags are averaged; a press and a release keep their exact place. Later events
        // weigh more (1, 2, 3 and so on), and the event itself weighs half the last weight. With
        // earlier x of 0 and 3 and an event at 6 on the same y: sumX = 6, sum = 3, f = 1, so sx =
        // (6 + 6) / 4 = 3.
        if (e.kind == kQvlInputDrag && from < i) {
            float refX = ev[from].x, refY = ev[from].y, w = 0, sum = 0, sumX = 0, sumY = 0;
            for (int32_t j = from; j < i; ++j) {
                const float dx = ev[j].x - e.x, dy = ev[j].y - e.y;
                if (dx * dx + dy * dy > kFarSquared) {
                    // Starting over here leaves just the unbroken run that leads up to the event.
                    w = sum = sumX = sumY = 0;
                    continue;
                }
                w += 1;
                if (std::fabs(ev[j].x - refX) + std::fabs(ev[j].y - refY) >= kJitter)
                    refX = ev[j].x, refY = ev[j].y;
                sumX += w * refX, sumY += w * refY, sum += w;
            }
            const float f = w < 1 ? 1.0f : w / 2;
            sx = (e.x * f + sumX) / (f + sum);
            sy = (e.y * f + sumY) / (f + sum);
            smoothedOver = sum > 0 ? 1 : 0;
        }
        const bool press = e.kind == kQvlInputPress, release = e.kind == kQvlInputRelease;
        const bool freshPress = press && !strokeStarted;
        // Already turned into points by an earlier call, or nothing to start from: this
        // event only gives the previous point.
        if ((i == r && !freshPress) || (!press && !havePrev)) {
            px = sx, py = sy, havePrev = !release;
            if (release) prevSegX = prevSegY = 0, prevSegLength = 1.0f;
            continue;
        }
        if (press) {
            lastPress[0] = sx, lastPress[1] = sy, lastPress[2] = 1.0f;
            if (freshPress) strokeStarted = 1, pointCounter = 1;
            prevSegX = prevSegY = 0, prevSegLength = 1.0f, prevMajorAxis = 0;
            px = sx, py = sy;
        }
        const float dX = sx - px, dY = sy - py, d2 = dX * dX + dY * dY;
        elapsed += e.dt;
        // A short move waits: px and py stay and elapsed runs on, so small moves add up. A move of
        // 1 pixel waits; once the total is 2, d2 is 4 and it is drawn. The first press must pass
        // although its length is 0.
        if (!pointPerEvent && !release && d2 < kMinStepSquared && !(press && pointCounter == 1))
            continue;

        const Segment before = {out,       pointCounter, prevMajorAxis,
                                prevStepX, prevStepY,    prevTimePerPixel};
        int32_t parts = 1;
        float length = 1.0f, bendX = 0, bendY = 0;
        const bool curved = e.kind == kQvlInputDrag && smoothedOver && d2 > kCurveSquared;
        if (curved) {
            length = std::sqrt(d2);
            // Parts are about 5 pixels long at most: length 12 gives 2 + 1 = 3. The small
            // subtraction keeps an exact 10 at 2 parts.
            parts = int32_t(std::trunc((double(length) - 0.0001) / kCurvePart)) + 1;
            // The bend is the curve's direction at its start, midway between the previous segment,
            // scaled to this length, and this one. After (10, 0), a segment (0, 10) has bend (5,
            // 5) and at t = 0.5 has moved by (1.25, 3.75). Right after a press the previous
            // segment is 0 and the curve is a straight line.
            bendX = 0.5f * (length / prevSegLength) * prevSegX + 0.5f * dX;
            bendY = 0.5f * (length / prevSegLength) * prevSegY + 0.5f * dY;
        }
        const float partTime = elapsed / float(parts);
        float ax = px, ay = py, lastTime = partTime;
        bool madeAny = false, full = false;
        for (int32_t k = 1; k <= parts && !full; ++k) {
            float tx = sx, ty = sy;
            if (curved && k < parts) {
                const float t = float(k) / float(parts);
                tx = px + bendX * t * (1 - t) + dX * t * t;
                ty = py + bendY * t * (1 - t) + dY * t * t;
            }
            // ---- One part from (ax, ay) to (tx, ty) ----
            float startX, startY, diffX, diffY, stepMajor;
            bool majorX;
            int32_t count;
            bool lead = false;
            if (subPixel) {
                diffX = tx - ax, diffY = ty - ay;
                majorX = std::fabs(diffX) > std::fabs(diffY);
                const float snapX = TruncPlus(ax, prevStepX < 0 ? 0.9999 : 0.0);
                const float snapY = TruncPlus(ay, prevStepY < 0 ? 0.9999 : 0.0);
                // The major axis starts on a whole coordinate; the minor one does too if the last
                // part ran along the same axis.
                startX = majorX || prevMajorAxis == 2 ? snapX : ax;
                startY = !majorX || prevMajorAxis == 1 ? snapY : ay;
                diffX = tx - startX, diffY = ty - startY;
                const float major = majorX ? diffX : diffY;
                // Rounded up: 2.3 pixels take 3 steps, exactly 2 take 2.
                count = int32_t(TruncPlus(std::fabs(major), 0.9999));
                stepMajor = major < 0 ? -1.0f : 1.0f;
                prevMajorAxis = majorX ? 1 : 2;
                // The lead point lies at the unsnapped start, so a press gets a point even with
                // nothing to step along. It takes the place of the first step, which is why total
                // does not grow by it.
                lead = press || (!release && count == 0);
            } else {
                startX = Trunc(ax), startY = Trunc(ay);
                diffX = Trunc(tx) - startX, diffY = Trunc(ty) - startY;
                majorX = std::fabs(diffX) > std::fabs(diffY);
                const float major = majorX ? diffX : diffY;
                // The end pixel is left to the next part or the release: 3 to 7 has count 4 and
                // writes 3, 4, 5 and 6. A press writes nothing here, as the part after it starts
                // on its pixel.
                count = press ? 0 : int32_t(std::fabs(major));
                stepMajor = major < 0 ? -1.0f : 1.0f;
            }
            const float minor = majorX ? diffY : diffX;
            const float stepMinor = count > 0 ? minor / float(count) : 0.0f;
            const float stepX = majorX ? stepMajor : stepMinor;
            const float stepY = majorX ? stepMinor : stepMajor;
            const int32_t total = lead ? (count > 1 ? count : 1) : (count > 0 ? count : 0);
            // Room: one part larger than the list grows it; a call that would fill the list
            // ends between events, but its first event always completes.
            if (total + 1 > pointCapacity && !EnsurePointRoom(total + 1000)) {
                full = true;
                break;
            }
            if (out + total >= pointCapacity &&
                (!finishedOne ? !EnsurePointRoom(out + total + 1000) : true)) {
                full = true;
                break;
            }
            pts = KivHandle_Ptr<QvlStrokePoint>(strokePoints);
            Rasteriser ras = {this, pts};
            if (lead) {
                ras.Put(&out, ax, ay, partTime, e.mods);
                madeAny = true;
                lastTime = partTime;
                startX += stepX, startY += stepY;
                prevMajorAxis = 0;
                --count;
            }
            const float lp = std::sqrt(diffX * diffX + diffY * diffY);
            if (count > 0 && lp > 0) {
                // The time ramps from the old pace to the new one instead of jumping. With
                // smoothing on, lp = 4, count = 4, an old pace of 2 and partTime 16: tpp = 0.3 * 4
                // + 0.7 * 2 = 2.6, t0 = 2 and dt = 0.15, so the points get 2.15, 2.3, 2.45 and
                // 2.6.
                const float tpp = blendNew * (partTime / lp) + blendOld * prevTimePerPixel;
                const float t0 = lp * prevTimePerPixel / float(count);
                const float dt = (lp * tpp / float(count) - t0) / float(count);
                for (int32_t n = 0; n < count; ++n) {
                    lastTime = t0 + dt * float(n + 1);
                    ras.Put(&out, startX + stepX * float(n), startY + stepY * float(n), lastTime,
                            e.mods);
                }
                prevTimePerPixel = tpp;
                madeAny = true;
            } else if (!lead) {
                prevTimePerPixel = partTime;
            }
            if (subPixel) prevStepX = diffX, prevStepY = diffY;
            ax = tx, ay = ty;
        }
        if (!full && release) {
            // A release adds one closing point at its exact place, marked by the last field, even
            // if the pointer did not move.
            if (out + 1 >= pointCapacity && (finishedOne || !EnsurePointRoom(out + 1000))) {
                full = true;
            } else {
                pts = KivHandle_Ptr<QvlStrokePoint>(strokePoints);
                pts[out++] = {sx,     sy, 1.0f, madeAny ? lastTime : partTime, pointCounter++,
                              e.mods, 1};
            }
        }
        if (full) {
            // Undo this event's part of the work; the next call starts it again.
            out = before.out, pointCounter = before.counter, prevMajorAxis = before.majorAxis;
            prevStepX = before.stepX, prevStepY = before.stepY;
            prevTimePerPixel = before.timePerPixel;
            // Without progress the events wait for the next mouse event.
            smootherFull_ = finishedOne ? 1 : 0;
            break;
        }
        finishedOne = true;
        // The index stays on this event, not past it: the next call takes its starting point from
        // here.
        readIndex = i;
        prevSegX = dX, prevSegY = dY, prevSegLength = length;
        elapsed = 0;
        if (release) {
            prevSegX = prevSegY = 0, prevSegLength = 1.0f;
            havePrev = false;
        } else {
            px = sx, py = sy, havePrev = true;
        }
    }
    pts = KivHandle_Ptr<QvlStrokePoint>(strokePoints);
    pts[out] = {0, 0, 1.0f, -1.0f, 0, 0, 0};
    storedReadIndex = readIndex;
    return pts;
}

// Keeps presses, releases and the last queued event and drops the drags between them. It uses up
// the whole queue, so readIndex goes to eventCount, while the smoother stays on its last event. If
// the list cannot grow it returns null with readIndex unchanged.
QvlStrokePoint* cKiv_ToolBox::CollectStrokePoints() {
    smootherFull_ = 0;
    const QvlInputEvent* ev = Events();
    const int32_t from = readIndex < 0 ? 0 : readIndex;
    const int32_t n = eventCount - from;
    if (!ev || (n + 1 > pointCapacity && !EnsurePointRoom(n + 1))) return nullptr;
    QvlStrokePoint* pts = KivHandle_Ptr<QvlStrokePoint>(strokePoints);
    int32_t out = 0;
    for (int32_t i = from; i < eventCount; ++i) {
        const QvlInputEvent& e = ev[i];
        if (e.kind == kQvlInputPress) {
            pointCounter = 1;
            lastPress[0] = e.x, lastPress[1] = e.y, lastPress[2] = 1.0f;
        }
        if (e.kind == kQvlInputPress || e.kind == kQvlInputRelease || i == eventCount - 1)
            pts[out++] = {e.x,
                          e.y,
                          1.0f,
                          1.0f,
                          pointCounter++,
                          e.mods,
                          uint8_t(e.kind == kQvlInputRelease ? 1 : 0)};
    }
    readIndex = eventCount;
    pts[out] = {0, 0, 1.0f, -1.0f, 0, 0, 0};
    return pts;
}

// The caller owns the returned handle; null means that the list was too large or could not be
// allocated. Both modes step along the longer axis, so neighbouring points are at most one pixel
// apart on it.
KivHandle BuildLinePoints(float x0, float y0, float x1, float y1, int32_t subPixel) {
    const bool majorX = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    // Work along the major axis as "u", the other as "v".
    const float u0 = majorX ? x0 : y0, v0 = majorX ? y0 : x0;
    const float u1 = majorX ? x1 : y1, v1 = majorX ? y1 : x1;
    std::vector<QvlStrokePoint> pts;
    auto put = [&](float u, float v) {
        const float x = majorX ? u : v, y = majorX ? v : u;
        pts.push_back({x, y, 1.0f, 0.01f, int32_t(pts.size()) + 1, 0, 0});
    };
    const float length = std::fabs(u1 - u0);
    if (subPixel) {
        put(u0, v0);
        const float dir = u1 >= u0 ? 1.0f : -1.0f;
        const float slope = length > 0 ? (v1 - v0) / (u1 - u0) : 0.0f;
        // The next whole coordinate strictly beyond u0 in the walk's direction: from 5 it is 6
        // going up and 4 going down.
        const float first = dir > 0 ? Trunc(u0) + 1 : TruncPlus(u0, -0.0001);
        const float r = std::fabs(first - u0);
        // From 2.3 to 5.6: length 3.3, r = 0.7 and n = 3, so the points are 2.3, 3, 4, 5 and 5.6.
        // With the end at 5, n is 2 and the end point is not written twice.
        const int32_t n = int32_t(TruncPlus(length - r, 0.9999));
        for (int32_t i = 0; i < n; ++i) {
            const float u = first + dir * float(i);
            put(u, v0 + (u - u0) * slope);
        }
        if (length > 0) put(u1, v1);
    } else {
        const float su = Trunc(u0), sv = Trunc(v0);
        const float du = Trunc(u1) - su, dv = Trunc(v1) - sv;
        const int32_t count = int32_t(std::fabs(du));
        const float stepU = du < 0 ? -1.0f : 1.0f, stepV = count ? dv / float(count) : 0.0f;
        // Both ends are included, unlike in a part of the smoother: 3 to 7 gives five points, and
        // a line within one pixel gives one.
        for (int32_t i = 0; i <= count; ++i) put(su + stepU * float(i), sv + stepV * float(i));
    }
    const uint64_t bytes = uint64_t(pts.size() + 1) * sizeof(QvlStrokePoint);
    if (bytes > kKivHandleMaxSize) return nullptr;
    KivHandle h = KivHandle_Alloc(uint32_t(bytes));
    QvlStrokePoint* p = KivHandle_Ptr<QvlStrokePoint>(h);
    if (!p) return nullptr;
    for (size_t i = 0; i < pts.size(); ++i) p[i] = pts[i];
    p[pts.size()] = {0, 0, 1.0f, -1.0f, 0, 0, 0};
    return h;
}
