// The two UI sounds: a soft tick for hovering ("TARGET.AVR", played three times faster at a
// fortieth of full gain) and a click for pressing ("Klink.WAV"). Both are short decaying
// tones with a fade at each end, so they never start or stop with a jump.
#include "tools/ResGen.h"

#include <cmath>
#include <numbers>

namespace resgen {

namespace {

struct Partial {
    double hz, gain, decay; // decay: time constant in seconds
};

// A sum of decaying sines with a raised-cosine fade in and out, peaking at `peak`.
std::vector<int16_t> Tone(int rate, double seconds, const std::vector<Partial>& partials,
                          double peak) {
    const int n = int(rate * seconds);
    std::vector<double> s(size_t(n), 0.0);
    const double fadeIn = 0.002 * rate, fadeOut = 0.012 * rate;
    double top = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const Partial& p : partials) {
            v += p.gain * std::exp(-t / p.decay) * std::sin(2 * std::numbers::pi * p.hz * t);
        }
        if (i < fadeIn) v *= 0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeIn);
        if (n - 1 - i < fadeOut)
            v *= 0.5 - 0.5 * std::cos(std::numbers::pi * (n - 1 - i) / fadeOut);
        s[size_t(i)] = v;
        top = std::max(top, std::fabs(v));
    }
    std::vector<int16_t> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[size_t(i)] = int16_t(std::lround(s[size_t(i)] / top * peak));
    return out;
}

void PutBE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Mono 16-bit AVR: the 128-byte big-endian header, then big-endian samples.
std::vector<uint8_t> Avr(const std::vector<int16_t>& samples, uint32_t rate) {
    std::vector<uint8_t> b(128 + 2 * samples.size(), 0);
    b[0] = '2', b[1] = 'B', b[2] = 'I', b[3] = 'T';
    const char name[] = "TARGET";
    for (size_t i = 0; i + 1 < sizeof name; ++i) b[4 + i] = uint8_t(name[i]);
    PutBE(b, 12, 0, 2);      // mono
    PutBE(b, 14, 16, 2);     // 16-bit
    PutBE(b, 16, 0xFFFF, 2); // signed samples
    PutBE(b, 22, rate, 4);
    PutBE(b, 26, uint32_t(samples.size()), 4);
    for (size_t i = 0; i < samples.size(); ++i) PutBE(b, 128 + 2 * i, uint16_t(samples[i]), 2);
    return b;
}

// The canonical 44-byte RIFF header and nothing else: 16-bit stereo PCM at 44100 Hz, the
// same sound in both channels.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples) {
    const uint32_t data = uint32_t(samples.size()) * 4;
    std::vector<uint8_t> b(44 + data, 0);
    auto tag = [&](size_t at, const char* t) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(t[i]);
    };
    tag(0, "RIFF");
    PutLE(b, 4, 36 + data, 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    PutLE(b, 16, 16, 4);
    PutLE(b, 20, 1, 2); // PCM
    PutLE(b, 22, 2, 2); // stereo
    PutLE(b, 24, 44100, 4);
    PutLE(b, 28, 44100 * 4, 4);
    PutLE(b, 32, 4, 2);
    PutLE(b, 34, 16, 2);
    tag(36, "data");
    PutLE(b, 40, data, 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        PutLE(b, 44 + 4 * i, uint16_t(samples[i]), 2);
        PutLE(b, 46 + 4 * i, uint16_t(samples[i]), 2);
    }
    return b;
}

} // namespace

bool WriteSounds(const std::string& data) {
    // 90 ms at 22050 Hz, heard as 30 ms about three times higher.
    const std::vector<int16_t> tick =
        Tone(22050, 0.09, {{900, 1.0, 0.012}, {2300, 0.25, 0.006}}, 28000);
    // 120 ms: a bright strike over a short, rounder body.
    const std::vector<int16_t> click =
        Tone(44100, 0.12, {{2200, 0.6, 0.010}, {3300, 0.25, 0.006}, {700, 0.5, 0.022}}, 20000);
    return WriteBytes(data + "/TARGET.AVR", Avr(tick, 22050)) &&
           WriteBytes(data + "/Klink.WAV", Wav(click));
}

} // namespace resgen
