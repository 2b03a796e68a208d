#pragma once
// Mixes up to kMaxVoices mono clips into a mono stream, each resampled linearly to the
// output rate and its pitch. Not thread-safe: the audio device serialises the calls.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Audio.h"

namespace quarrow {

class VoiceMixer {
 public:
  static constexpr int kMaxVoices = 16;

  explicit VoiceMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

  // Starts a voice; when all are busy, the one started first is replaced. A pitch of 2
  // plays an octave up in half the time. Empty clips and non-positive pitches are ignored.
  void Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume);
  void SetMasterVolume(float volume);
  // Overwrites out[0 … frames) with the mix, clamped to −1 … 1.
  void Mix(float* out, int frames);
  [[nodiscard]] int ActiveVoices() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip samples
    double step = 1;      // clip samples per output sample
    float volume = 1;
    std::uint64_t started = 0;
  };
  int outputRate_;
  float master_ = 1;
  std::uint64_t playCounter_ = 0;
  std::array<Voice, kMaxVoices> voices_{};
};

}  // namespace quarrow
