// The sound mixer and its sound thread.
//
// 64 voices, each playing one mono sample of 8 or 16 bits at its own pitch, with left and
// right gains and an optional number of repeats in which gain and pitch change by a factor
// per pass, are mixed into 44100 Hz float stereo, 1024 frames at a time. The sound thread owns
// the audio output and runs the commands the main thread sends it through a 32-entry ring
// under a mutex. Voices are handed over without a lock: the main thread writes only a voice
// that is not active and publishes `active` last (release); the mixer reads `active` with
// acquire and is the only one that clears it.
//
// Fixed point: gains 2.14 (16384 = 1.0), pitch and repeat factors 16.16 (65536 = 1.0),
// position and step 32.32.
#pragma once

#include "foundation/KivHandle.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct KivHostAudio;

// A sample to play. The data must stay valid while a voice plays it.
struct KivSoundSample {
    const void* data; // signed 8-bit or signed 16-bit in the machine's byte order, mono
    uint32_t length;  // number of samples
    uint32_t rate;    // samples per second << 12
    uint8_t flags;    // kKivSoundStereo, kKivSound16Bit
    KivHandle owner;  // the handle that holds the data (kept by the sample's owner)
};

constexpr uint8_t kKivSoundStereo = 1;
constexpr uint8_t kKivSound16Bit = 2;

constexpr int kKivLjudVoices = 64;
constexpr int kKivLjudRate = 44100;
constexpr int kKivLjudFrames = 1024;                // frames per buffer
constexpr int kKivLjudSamples = 2 * kKivLjudFrames; // floats per buffer (stereo)
constexpr uint16_t kKivLjudUnityGain = 16384;
constexpr uint32_t kKivLjudUnityFactor = 65536;
constexpr int32_t kKivLjudEndless = 0x77777777; // repeats left of a voice that never ends
constexpr uint32_t kKivLjudStopRequest = 1;     // bit of KivLjudVoice::control

struct KivLjudVoice {
    std::atomic<uint32_t> control;            // kKivLjudStopRequest, set by KivLjud_StopAll
    uint16_t gainLeft, gainRight;             // 2.14; above 16384 is used as 16384
    int32_t repeatsLeft;                      // further passes after this one; kKivLjudEndless
    uint64_t position;                        // 32.32 sample index
    uint64_t step;                            // 32.32 samples per output frame
    uint32_t repeatGainLeft, repeatGainRight; // 16.16, applied at the start of each pass
    uint32_t repeatPitch;                     // 16.16, applied to the step likewise
    const void* data;
    uint32_t length;
    uint32_t format;             // kKivSoundStereo, kKivSound16Bit
    std::atomic<uint8_t> active; // 1 while playing
};

// Commands from the main thread to the sound thread.
enum : int32_t { kKivLjudCmdPause = 1, kKivLjudCmdStart = 2, kKivLjudCmdVolume = 3 };
constexpr int kKivLjudRingSize = 32;

struct KivLjudRunLoop;
struct KivLjudQueue;

class KivLjudSoundPlayer {
public:
    virtual ~KivLjudSoundPlayer() = default;
    virtual void AttachSource() = 0;
    virtual void Resume() = 0;
    virtual void Pause() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void Wake() { Resume(); }

    std::atomic<float> volume{1.0f}; // set on the main thread, applied on the sound thread
    std::mutex playerMutex;          // held by a buffer fill around the whole mix
};

// The one player: the command ring and the output queue of the sound thread.
class KivCocoaSoundPlayer : public KivLjudSoundPlayer {
public:
    ~KivCocoaSoundPlayer() override;
    void AttachSource() override;
    void Resume() override;
    void Pause() override;
    void SetVolume(float volume) override;
    virtual void DisposeQueue();

    // Ignored once the system is stopping. A full ring drops its oldest command.
    void PushCommand(int32_t command);
    // The sound thread's side: runs every pending command in order.
    static void RunCommands(void* player);
    // True while commands wait in the ring (the sound thread has not run them yet).
    bool HasPendingCommands();

    KivLjudQueue* queue = nullptr;    // created on the sound thread by the first command
    KivLjudRunLoop* source = nullptr; // the sound thread's loop, once attached
    std::mutex ringMutex;
    int32_t ring[kKivLjudRingSize] = {};
    int writeIndex = 0, readIndex = 0; // 0..31; equal when the ring is empty
    bool closing = false;
    bool noOutput = false; // the output could not be opened: run silent
};

// The output queue: two buffers played in turn, each refilled as soon as it has played.
struct KivLjudQueue {
    KivCocoaSoundPlayer* player;
    KivHostAudio* output;
    float buffers[2][kKivLjudSamples];
    float mix[kKivLjudSamples];
    int next; // the buffer that plays next
    bool disposed;
};

// Main thread.
void KivLjud_Start();
void KivLjud_Stop();
// A voice with repeats 1 and all repeat factors 65536.
void KivLjud_PlaySound(const KivSoundSample* sample, uint16_t gainLeft, uint16_t gainRight,
                       uint32_t pitch);
// repeats > 0 plays that many passes, -1 endlessly, 0 and below -1 once. Refused while not
// running, inactive or muted, for an empty sample or a pitch that would not advance; dropped
// when all 64 voices are busy.
void KivLjud_PlayVoice(const KivSoundSample* sample, uint16_t gainLeft, uint16_t gainRight,
                       uint32_t pitch, int32_t repeats, uint32_t repeatGainLeft,
                       uint32_t repeatGainRight, uint32_t repeatPitch);
// Pauses the output and asks every voice to stop; returns at once. The next buffer fill
// silences them, and a new voice may start right away.
void KivLjud_StopAll();
// Stops every voice that plays `data` and returns once no buffer fill can read it any more,
// so that its owner may free it. Other voices play on.
void KivLjud_StopVoicesOf(const void* data);
// Stores the sound-on flag (off at start) and, while running, resumes or pauses the output.
void KivLjud_SetSoundOn(uint8_t on);
// Voices start only while the application is active. The platform shell keeps this in step
// with its own active flag (true at start).
void KivLjud_SetAppActive(bool active);

// 32.32 step per output frame for a rate (<< 12) at a pitch (16.16); saturates; 0 = no motion.
uint64_t KivLjud_StepFor(uint32_t rate, uint32_t pitch);

// Sound thread (or whatever thread the output fills on).
void KivLjud_ThreadMain();
// Mixes one buffer of every voice into out (kKivLjudSamples floats), under the player mutex.
// A null queue mixes through the fallback buffer.
void KivLjud_FillBuffer(KivLjudQueue* queue, float* out);
// Adds n frames of one active voice to out. Returns the frames left unmixed when the voice
// finished (and clears its active flag), -1 while it still plays.
int32_t KivLjud_MixVoice(KivLjudVoice* voice, float* out, int32_t n);

// Inspection (tests): the running flag, the 64 voices and the player; null while stopped.
bool KivLjud_IsRunning();
KivLjudVoice* KivLjud_GetVoices();
KivCocoaSoundPlayer* KivLjud_GetPlayer();
