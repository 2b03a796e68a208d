#pragma once
// AudioDevice on the default SDL output device.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/sdl/VoiceMixer.h"

namespace quarrow {

class SdlAudioDevice final : public AudioDevice {
 public:
  // Opens the default output device, starting SDL's audio subsystem when needed. Returns
  // null after logging one warning when there is none: the game then runs silently.
  [[nodiscard]] static std::unique_ptr<SdlAudioDevice> Open();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume) override;
  void SetMasterVolume(float volume) override;

 private:
  SdlAudioDevice() = default;
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  int channels_ = 1;
  VoiceMixer mixer_{44100};
  std::vector<float> mono_;  // scratch for the callback
};

}  // namespace quarrow
