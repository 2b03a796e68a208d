/*
 * Routes plays and mixer changes to at most one registered sound device, held as a raw pointer
 * that is not deleted here. Play counts and the mixer state are kept with or without a device.
 */
#include "platform/Audio.h"

namespace quarrow {

namespace {
struct AudioState {
  AudioDevice* device = nullptr;
  long playCount = 0;
  std::string snapshot = "Default";
  float masterVolume = 1;
  bool unavailable = false;
};
AudioState& state() {
  static AudioState s;
  return s;
}
}  // namespace

namespace Audio {
void UseDevice(AudioDevice* device) {
  state().device = device;
  // A device opened after the mixer moved must still sound at the mixer's volume.
  if (device != nullptr) {
    device->SetMasterVolume(state().masterVolume);
  }
}
AudioDevice* Device() { return state().device; }
void SetUnavailable(bool unavailable) { state().unavailable = unavailable; }
bool Unavailable() { return state().unavailable; }
long PlayCount() { return state().playCount; }
}  // namespace Audio

// Both counters rise before the device check, so silent plays count too. A clip made by loadClip
// is kept for later plays; if loadClip returns null, the next play tries again.
void AudioSource::Play() {
  ++playCount_;
  ++state().playCount;
  if (state().device != nullptr && clip == nullptr && loadClip) {
    clip = loadClip();
  }
  if (state().device != nullptr && clip != nullptr) {
    state().device->Play(clip, pitch, volume);
  }
}

void AudioMixerSnapshot::TransitionTo(float /*seconds*/) const {
  state().snapshot = name;
  state().masterVolume = masterVolume;
  if (state().device != nullptr) {
    state().device->SetMasterVolume(masterVolume);
  }
}

namespace AudioMixer {
const std::string& CurrentSnapshot() { return state().snapshot; }
float MasterVolume() { return state().masterVolume; }
}  // namespace AudioMixer

}  // namespace quarrow
