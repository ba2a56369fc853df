// Audio output of the host: 44100 Hz, interleaved float stereo, filled 1024 frames at a time.
//
// Two outputs stand behind one interface. The device output plays through SDL2 audio (the
// fills run on SDL's audio thread). The manual output plays nothing: a test pulls its buffers
// by hand, on a thread of its own, so the mixer runs deterministically without a sound card.
// An output opens paused; closing waits for a fill in progress, and no fill runs afterwards.
#pragma once

#include <cstdint>

constexpr int kKivHostAudioRate = 44100;
constexpr int kKivHostAudioFrames = 1024; // frames per fill
constexpr int kKivHostAudioChannels = 2;
constexpr int kKivHostAudioSamples = kKivHostAudioFrames * kKivHostAudioChannels;

// Writes kKivHostAudioFrames interleaved stereo frames (kKivHostAudioSamples floats) to out.
using KivHostAudioFill = void (*)(void* user, float* out);

struct KivHostAudio; // an open output

enum class KivHostAudioKind { Device, Manual };

// Which output the next KivHostAudio_Open makes; the device output unless a test says so.
void KivHostAudio_UseKind(KivHostAudioKind kind);

// Opens an output, paused, at volume 1. Null when there is none (no audio device, or a
// manual output is already open): the caller then runs silent.
KivHostAudio* KivHostAudio_Open(KivHostAudioFill fill, void* user);
void KivHostAudio_Start(KivHostAudio* out);
void KivHostAudio_Pause(KivHostAudio* out);
// Scales what the fills write; 1 plays them as they are.
void KivHostAudio_SetVolume(KivHostAudio* out, float volume);
// Waits for a fill in progress, then closes and frees the output.
void KivHostAudio_Close(KivHostAudio* out);

// Called by a thread of ours that opened or drove an output, as it ends: frees what the
// audio library keeps per thread (it does so by itself only for threads it created).
void KivHostAudio_EndThread();

// The manual output, from the test's side.
bool KivHostAudio_ManualIsPlaying();
// When a manual output is open and started: runs one fill into out (kKivHostAudioSamples
// floats, volume applied) and returns true. Otherwise leaves out alone and returns false.
bool KivHostAudio_ManualPull(float* out);
