// The sound system's life and the main thread's side: start and stop of the sound thread,
// the command ring, and handing voices to the mixer.
#include "foundation/KivLjud.h"

#include "host/HostAudio.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

static_assert(kKivHostAudioRate == kKivLjudRate && kKivHostAudioFrames == kKivLjudFrames &&
              kKivHostAudioSamples == kKivLjudSamples);

// The sound thread's loop: sleeps until a command is signalled or the loop is stopped. A stop
// that comes before the loop runs still ends it.
struct KivLjudRunLoop {
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
    bool stopped = false;
    void (*perform)(void*) = nullptr;
    void* info = nullptr;

    void Attach(void (*fn)(void*), void* arg) {
        std::lock_guard<std::mutex> lock(mutex);
        perform = fn;
        info = arg;
    }
    void Signal() {
        std::lock_guard<std::mutex> lock(mutex);
        signalled = true;
        wake.notify_one();
    }
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        wake.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopped || signalled; });
            if (stopped) return;
            signalled = false;
            void (*fn)(void*) = perform;
            void* arg = info;
            if (!fn) continue;
            lock.unlock();
            fn(arg);
            lock.lock();
        }
    }
};

namespace {

std::atomic<bool> gRunning{false};
std::atomic<bool> gSoundOn{false};
std::atomic<bool> gAppActive{true};
std::atomic<bool> gStopping{false}; // no more commands once set
KivHandle gVoiceHandle = nullptr;
KivLjudVoice* gVoices = nullptr;
KivCocoaSoundPlayer* gPlayer = nullptr;
std::thread gThread;

// Start-up handshake: the sound thread publishes its loop (null when it will not run one).
std::mutex gStartGate; // keeps the thread out of its loop until the source is attached
std::mutex gHandshakeMutex;
std::condition_variable gHandshake;
KivLjudRunLoop* gRunLoop = nullptr;
bool gHandshakeDone = false;

bool AllocVoices() {
    gVoiceHandle = KivHandle_AllocZeroed(uint32_t(sizeof(KivLjudVoice)) * kKivLjudVoices);
    if (!gVoiceHandle) return false;
    gVoices = KivHandle_Ptr<KivLjudVoice>(gVoiceHandle);
    for (int i = 0; i < kKivLjudVoices; ++i) new (&gVoices[i]) KivLjudVoice{};
    return true;
}

void Discard() {
    delete gPlayer;
    gPlayer = nullptr;
    gVoices = nullptr;
    KivHandle_Free(&gVoiceHandle);
}

// Priority 99 needs privileges most users lack; without them the thread keeps the default.
void AskRealTimePriority() {
    sched_param param{};
    param.sched_priority = std::min(99, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// The output's callback: plays the older of the two queued buffers and refills it.
void PlayQueued(void* user, float* out) {
    auto* q = static_cast<KivLjudQueue*>(user);
    float* buffer = q->buffers[q->next];
    std::memcpy(out, buffer, sizeof(float) * kKivLjudSamples);
    KivLjud_FillBuffer(q, buffer);
    q->next ^= 1;
}

KivLjudQueue* CreateQueue(KivCocoaSoundPlayer* player) {
    auto* q = new (std::nothrow) KivLjudQueue{};
    if (!q) return nullptr;
    q->player = player;
    KivLjud_FillBuffer(q, q->buffers[0]);
    KivLjud_FillBuffer(q, q->buffers[1]);
    q->output = KivHostAudio_Open(&PlayQueued, q); // opens paused
    if (!q->output) {
        delete q;
        return nullptr;
    }
    KivHostAudio_SetVolume(q->output, 1.0f);
    return q;
}

KivLjudQueue* GetQueue(KivCocoaSoundPlayer* player) {
    if (!player->queue && !player->noOutput) {
        player->queue = CreateQueue(player);
        player->noOutput = !player->queue;
    }
    return player->queue;
}

// Without an output nothing will ever mix, so the voices end here (still the sound thread).
void EndAllVoices() {
    for (int i = 0; i < kKivLjudVoices; ++i)
        if (gVoices[i].active.load(std::memory_order_acquire))
            gVoices[i].active.store(0, std::memory_order_release);
}

void RunCommand(KivCocoaSoundPlayer* player, KivLjudQueue* q, int32_t command) {
    switch (command) {
    case kKivLjudCmdStart:
        if (!q->disposed) KivHostAudio_Start(q->output);
        break;
    case kKivLjudCmdVolume:
        KivHostAudio_SetVolume(q->output, player->volume.load());
        break;
    case kKivLjudCmdPause:
        KivHostAudio_Pause(q->output);
        break;
    default:
        break;
    }
}

KivLjudVoice* FreeVoice() {
    for (int i = 0; i < kKivLjudVoices; ++i)
        if (!gVoices[i].active.load(std::memory_order_acquire)) return &gVoices[i];
    return nullptr;
}

int32_t RepeatsLeftFor(int32_t repeats) {
    if (repeats > 0) return repeats - 1;
    if (repeats == -1) return kKivLjudEndless;
    return 0; // 0 and below -1 play once
}

} // namespace

// ---- the player ----

KivCocoaSoundPlayer::~KivCocoaSoundPlayer() {
    DisposeQueue();
}

void KivCocoaSoundPlayer::AttachSource() {
    if (!gRunLoop) return;
    source = gRunLoop;
    source->Attach(&KivCocoaSoundPlayer::RunCommands, this);
}

void KivCocoaSoundPlayer::Resume() {
    if (!closing && volume.load() > 0.0f) PushCommand(kKivLjudCmdStart);
}

void KivCocoaSoundPlayer::Pause() {
    PushCommand(kKivLjudCmdPause);
}

void KivCocoaSoundPlayer::SetVolume(float v) {
    const float old = volume.exchange(v);
    if (v <= 0.0f)
        Pause();
    else if (old <= 0.0f)
        Resume();
    PushCommand(kKivLjudCmdVolume);
}

void KivCocoaSoundPlayer::DisposeQueue() {
    if (!queue) return;
    queue->disposed = true;
    KivHostAudio_Close(queue->output); // waits for the last fill
    delete queue;
    queue = nullptr;
}

void KivCocoaSoundPlayer::PushCommand(int32_t command) {
    if (gStopping.load()) return;
    {
        std::lock_guard<std::mutex> lock(ringMutex);
        ring[writeIndex] = command;
        writeIndex = (writeIndex + 1) % kKivLjudRingSize;
        if (writeIndex == readIndex) readIndex = (readIndex + 1) % kKivLjudRingSize;
    }
    if (source) source->Signal();
}

bool KivCocoaSoundPlayer::HasPendingCommands() {
    std::lock_guard<std::mutex> lock(ringMutex);
    return readIndex != writeIndex;
}

void KivCocoaSoundPlayer::RunCommands(void* info) {
    auto* player = static_cast<KivCocoaSoundPlayer*>(info);
    KivLjudQueue* q = GetQueue(player);
    std::lock_guard<std::mutex> lock(player->ringMutex);
    if (q)
        for (int i = player->readIndex; i != player->writeIndex; i = (i + 1) % kKivLjudRingSize)
            RunCommand(player, q, player->ring[i]);
    else
        EndAllVoices();
    player->readIndex = player->writeIndex;
}

// ---- the sound thread ----

void KivLjud_ThreadMain() {
    KivCocoaSoundPlayer* player = gPlayer;
    KivLjudRunLoop loop;
    {
        std::lock_guard<std::mutex> lock(gHandshakeMutex);
        gRunLoop = player ? &loop : nullptr;
        gHandshakeDone = true;
    }
    gHandshake.notify_one();
    if (!player) return;
    AskRealTimePriority();
    {
        std::lock_guard<std::mutex> gate(gStartGate);
        loop.Run();
    }
    player->DisposeQueue();
    KivHostAudio_EndThread();
}

// ---- the main thread's operations ----

void KivLjud_Start() {
    if (gRunning.load()) return;
    gStopping = false;
    if (!AllocVoices()) return;
    gPlayer = new KivCocoaSoundPlayer;
    std::unique_lock<std::mutex> gate(gStartGate);
    gRunLoop = nullptr;
    gHandshakeDone = false;
    try {
        gThread = std::thread(&KivLjud_ThreadMain);
    } catch (const std::system_error&) {
        Discard(); // no thread: never wait for one
        return;
    }
    {
        std::unique_lock<std::mutex> lock(gHandshakeMutex);
        gHandshake.wait(lock, [] { return gHandshakeDone; });
    }
    if (!gRunLoop) {
        gate.unlock();
        gThread.join();
        Discard();
        return;
    }
    gPlayer->AttachSource();
    gate.unlock();
    gRunning = true;
}

void KivLjud_Stop() {
    if (!gRunning.load()) return;
    gStopping = true;
    gRunLoop->Stop();
    gThread.join(); // the thread has disposed the queue, so no fill runs any more
    gRunLoop = nullptr;
    gRunning = false;
    Discard();
}

void KivLjud_PlaySound(const KivSoundSample* sample, uint16_t gainLeft, uint16_t gainRight,
                       uint32_t pitch) {
    KivLjud_PlayVoice(sample, gainLeft, gainRight, pitch, 1, kKivLjudUnityFactor,
                      kKivLjudUnityFactor, kKivLjudUnityFactor);
}

void KivLjud_PlayVoice(const KivSoundSample* sample, uint16_t gainLeft, uint16_t gainRight,
                       uint32_t pitch, int32_t repeats, uint32_t repeatGainLeft,
                       uint32_t repeatGainRight, uint32_t repeatPitch) {
    if (!gRunning.load() || !gAppActive.load(std::memory_order_relaxed) || !gSoundOn.load()) return;
    // A voice must have a sample to read and must advance through it, or it never ends.
    if (!sample || !sample->data || sample->length == 0) return;
    const uint64_t step = KivLjud_StepFor(sample->rate, pitch);
    if (step == 0) return;
    KivLjudVoice* v = FreeVoice();
    if (!v) {
        // All 64 busy: the new sound is dropped. Still wake the output: when the voices are
        // stopped ones waiting for a fill, only a fill frees them.
        gPlayer->Wake();
        return;
    }
    v->control.store(0, std::memory_order_relaxed);
    v->gainLeft = gainLeft;
    v->gainRight = gainRight;
    v->repeatsLeft = RepeatsLeftFor(repeats);
    v->position = 0;
    v->step = step;
    v->repeatGainLeft = repeatGainLeft;
    v->repeatGainRight = repeatGainRight;
    v->repeatPitch = repeatPitch;
    v->data = sample->data;
    v->length = sample->length;
    v->format = sample->flags & (kKivSoundStereo | kKivSound16Bit);
    v->active.store(1, std::memory_order_release); // publishes everything above
    gPlayer->Wake();
}

void KivLjud_StopAll() {
    if (!gRunning.load()) return;
    gPlayer->Pause();
    // Only the mixer clears `active`: the next fill silences these voices. Waiting for it
    // here would only stall, since the output has just been paused.
    for (int i = 0; i < kKivLjudVoices; ++i)
        gVoices[i].control.fetch_or(kKivLjudStopRequest, std::memory_order_relaxed);
}

void KivLjud_StopVoicesOf(const void* data) {
    if (!gRunning.load() || !data) return;
    bool any = false;
    for (int i = 0; i < kKivLjudVoices; ++i) {
        KivLjudVoice& v = gVoices[i];
        if (v.active.load(std::memory_order_acquire) && v.data == data) {
            v.control.fetch_or(kKivLjudStopRequest, std::memory_order_relaxed);
            any = true;
        }
    }
    // A fill holds the player mutex around its whole mix, and every fill that starts after
    // this lock sees the stop requests, so none reads the data after this returns.
    if (any) std::lock_guard<std::mutex> wait(gPlayer->playerMutex);
}

void KivLjud_SetAppActive(bool active) {
    gAppActive.store(active, std::memory_order_relaxed);
}

void KivLjud_SetSoundOn(uint8_t on) {
    gSoundOn = on != 0;
    if (!gRunning.load()) return;
    if (on)
        gPlayer->Resume();
    else
        gPlayer->Pause();
}

bool KivLjud_IsRunning() {
    return gRunning.load();
}

KivLjudVoice* KivLjud_GetVoices() {
    return gVoices;
}

KivCocoaSoundPlayer* KivLjud_GetPlayer() {
    return gPlayer;
}
