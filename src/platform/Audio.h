#pragma once
// Audio sources with a settable pitch, and mixer states switched at once. A device is
// optional: without one (headless, or no sound card) everything runs silently.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace quarrow {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<float> samples;  // mono, −1 … 1
};

// What a sound back end must provide.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume) = 0;
  virtual void SetMasterVolume(float volume) = 0;
};

namespace Audio {
void UseDevice(AudioDevice* device);  // null: silent
[[nodiscard]] AudioDevice* Device();
// The front end asked for a sound device and none could be opened (a headless run, which
// asks for none, is not unavailable).
void SetUnavailable(bool unavailable);
[[nodiscard]] bool Unavailable();
// Total plays requested since start (silent ones included); tests read it.
[[nodiscard]] long PlayCount();
}  // namespace Audio

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  // Makes clip on the first play that reaches a device, when clip is still null: sounds
  // that are expensive to make cost nothing in a silent run.
  std::function<std::shared_ptr<const AudioClip>()> loadClip;
  float pitch = 1;
  float volume = 1;
  void Play();
  [[nodiscard]] int playCount() const { return playCount_; }

 private:
  int playCount_ = 0;
};

// A stored mixer state: the master volume it sets.
struct AudioMixerSnapshot {
  std::string name;
  float masterVolume = 1;
  // Moves the mixer to this state; the game always passes 0 seconds (at once).
  void TransitionTo(float seconds) const;
};

namespace AudioMixer {
[[nodiscard]] const std::string& CurrentSnapshot();
[[nodiscard]] float MasterVolume();
}  // namespace AudioMixer

}  // namespace quarrow
