/*
 * Feeds sound from a caller's fill function to one of two outputs: an SDL device, or a buffer that
 * is pulled by hand. KivHostAudio_Open picks the output from gKind, and the free functions forward
 * to its virtual methods, ignoring null. On the device path SDL's thread runs the callback, which
 * calls the fill and shares only the atomic volume with the setter. On the manual path the
 * puller's own thread runs the fill, and gManualMutex guards the state. Closing deletes the
 * object, so each output's destructor does the shutting down.
 */
#include "host/HostAudio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>

struct KivHostAudio {
    virtual ~KivHostAudio() = default;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void SetVolume(float volume) = 0;
};

namespace {

std::atomic<KivHostAudioKind> gKind{KivHostAudioKind::Device};

void ApplyVolume(float* samples, int count, float volume) {
    if (volume == 1.0f) return;
    for (int i = 0; i < count; ++i) samples[i] *= volume;
}

// SDL asks for whatever its device buffer holds; the fill always writes whole 1024-frame
// buffers, so a chunk is kept and handed out piece by piece.
struct DeviceOutput final : KivHostAudio {
    SDL_AudioDeviceID device = 0;
    KivHostAudioFill fill = nullptr;
    void* user = nullptr;
    std::atomic<float> volume{1.0f};
    float chunk[kKivHostAudioSamples];
    // Starts at the full count, so the chunk reads as used up and the first callback runs the fill
    // before copying anything.
    int chunkUsed = kKivHostAudioSamples; // samples of chunk already handed out

    static void SDLCALL Callback(void* self, Uint8* stream, int len) {
        auto* out = static_cast<DeviceOutput*>(self);
        float* dst = reinterpret_cast<float*>(stream);
        int want = len / int(sizeof(float));
        // Read once, so one callback uses a single volume throughout. Relaxed order is enough
        // because no other data is published through it.
        const float v = out->volume.load(std::memory_order_relaxed);
        while (want > 0) {
            if (out->chunkUsed == kKivHostAudioSamples) {
                out->fill(out->user, out->chunk);
                out->chunkUsed = 0;
            }
            // Takes the smaller of what is wanted and what is left. With 1500 of 2048 samples used
            // and 1000 wanted, the first pass copies 548, then the chunk is refilled and the
            // second copies 452.
            const int n = std::min(want, kKivHostAudioSamples - out->chunkUsed);
            std::copy_n(out->chunk + out->chunkUsed, n, dst);
            // Scales the copy and leaves the chunk as filled, so samples handed out by a later
            // callback get the volume of that time.
            ApplyVolume(dst, n, v);
            out->chunkUsed += n;
            dst += n;
            want -= n;
        }
    }

    void Start() override { SDL_PauseAudioDevice(device, 0); }
    void Pause() override { SDL_PauseAudioDevice(device, 1); }
    void SetVolume(float v) override { volume.store(v, std::memory_order_relaxed); }
    ~DeviceOutput() override {
        // A zero device means the open failed. OpenDevice then quits the subsystem itself, so
        // returning here keeps one quit for its one init.
        if (device == 0) return;
        SDL_CloseAudioDevice(device); // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

KivHostAudio* OpenDevice(KivHostAudioFill fill, void* user) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    auto* out = new DeviceOutput;
    // Both are set before the device is opened, because the callback reads them through the
    // userdata pointer.
    out->fill = fill;
    out->user = user;
    SDL_AudioSpec want{};
    want.freq = kKivHostAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = kKivHostAudioChannels;
    want.samples = kKivHostAudioFrames;
    want.callback = &DeviceOutput::Callback;
    want.userdata = out;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the device's format itself.
    out->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device == 0) {
        delete out;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return out;
}

// The manual output: at most one open; every access under one mutex, so a close waits for
// a pull in progress.
struct ManualOutput final : KivHostAudio {
    KivHostAudioFill fill = nullptr;
    void* user = nullptr;
    bool playing = false;
    float volume = 1.0f;

    void Start() override;
    void Pause() override;
    void SetVolume(float v) override;
    ~ManualOutput() override;
};

std::mutex gManualMutex;
// Does not own the output: the caller frees it through KivHostAudio_Close, and the destructor
// clears this pointer so that another can be opened.
ManualOutput* gManual = nullptr;

void ManualOutput::Start() {
    std::lock_guard<std::mutex> lock(gManualMutex);
    playing = true;
}

void ManualOutput::Pause() {
    std::lock_guard<std::mutex> lock(gManualMutex);
    playing = false;
}

void ManualOutput::SetVolume(float v) {
    std::lock_guard<std::mutex> lock(gManualMutex);
    volume = v;
}

ManualOutput::~ManualOutput() {
    std::lock_guard<std::mutex> lock(gManualMutex);
    if (gManual == this) gManual = nullptr;
}

KivHostAudio* OpenManual(KivHostAudioFill fill, void* user) {
    std::lock_guard<std::mutex> lock(gManualMutex);
    if (gManual) return nullptr;
    gManual = new ManualOutput;
    gManual->fill = fill;
    gManual->user = user;
    return gManual;
}

} // namespace

void KivHostAudio_UseKind(KivHostAudioKind kind) {
    gKind.store(kind);
}

KivHostAudio* KivHostAudio_Open(KivHostAudioFill fill, void* user) {
    if (!fill) return nullptr;
    if (gKind.load() == KivHostAudioKind::Manual) return OpenManual(fill, user);
    return OpenDevice(fill, user);
}

void KivHostAudio_Start(KivHostAudio* out) {
    if (out) out->Start();
}

void KivHostAudio_Pause(KivHostAudio* out) {
    if (out) out->Pause();
}

void KivHostAudio_SetVolume(KivHostAudio* out, float volume) {
    if (out) out->SetVolume(volume);
}

void KivHostAudio_Close(KivHostAudio* out) {
    // Deleting null does nothing, so a failed open may be closed too.
    delete out;
}

void KivHostAudio_EndThread() {
    SDL_TLSCleanup();
}

bool KivHostAudio_ManualIsPlaying() {
    std::lock_guard<std::mutex> lock(gManualMutex);
    return gManual && gManual->playing;
}

bool KivHostAudio_ManualPull(float* out) {
    std::lock_guard<std::mutex> lock(gManualMutex);
    if (!gManual || !gManual->playing) return false;
    // Runs with gManualMutex held, which is not recursive: a fill must not start, pause, close or
    // set the volume of the manual output, or it would deadlock.
    gManual->fill(gManual->user, out);
    ApplyVolume(out, kKivHostAudioSamples, gManual->volume);
    return true;
}
