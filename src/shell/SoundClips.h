#pragma once
// The game's sound effects, synthesised in code, and the board's collection built from them.
#include <memory>

#include "platform/Audio.h"
#include "shell/Sound.h"

namespace quarrow {

class GameObject;

inline constexpr int kClipSampleRate = 44100;

// A new clip for id: 44100 Hz mono, starting and ending at silence, peak at most 0.8.
// Click is a soft tick, Landing a low thud, Merging a two-note chime, Destroying a noise burst.
[[nodiscard]] std::shared_ptr<const AudioClip> SynthesizeClip(SoundId id);

// Adds a SoundCollection to owner and one child per SoundId, each with an AudioSource that
// makes its clip on the first play that reaches a device (synthesised once per process) and
// a PlaySfx that does not play when enabled; returns the collection.
SoundCollection* AddSoundCollection(GameObject* owner);

}  // namespace quarrow
