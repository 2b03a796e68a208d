#include "platform/sdl/SdlAudioDevice.h"

#include <dlfcn.h>

#include <string>

#include "platform/Log.h"
#include "platform/sdl/Sdl.h"

namespace quarrow {

namespace {

void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
                     ...) {}

// Without a sound card, ALSA prints its own error lines while SDL probes it; the game's one
// warning says it all. The library is looked up at run time: SDL loads it the same way, and
// a system without it has nothing to silence.
void SilenceAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
      return false;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Kept open for the life of the process, so the handler stays installed.
    if (auto* set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(&IgnoreAlsaError);
    }
    return true;
  }();
  (void)done;
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("no audio device (") + SDL_GetError() + "); sound is off");
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = device.get();
  SDL_AudioSpec have{};
  // The sample format is fixed (SDL converts); rate and channel count may be the device's.
  device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                            SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device->device_ == 0) {
    Debug::LogWarning(std::string("no audio device (") + SDL_GetError() + "); sound is off");
    return nullptr;  // the destructor stops the subsystem again
  }
  // The device starts paused, so the callback sees these only once it is resumed.
  device->channels_ = have.channels < 1 ? 1 : have.channels;
  device->mixer_ = VoiceMixer(have.freq);
  SDL_PauseAudioDevice(device->device_, 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume) {
  SDL_LockAudioDevice(device_);
  mixer_.Play(std::move(clip), pitch, volume);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::SetMasterVolume(float volume) {
  SDL_LockAudioDevice(device_);
  mixer_.SetMasterVolume(volume);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const int samples = bytes / static_cast<int>(sizeof(float));
  const int frames = samples / device->channels_;
  if (device->channels_ == 1) {
    device->mixer_.Mix(out, frames);
    return;
  }
  device->mono_.resize(static_cast<std::size_t>(frames));
  device->mixer_.Mix(device->mono_.data(), frames);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < device->channels_; ++c) {
      out[f * device->channels_ + c] = device->mono_[static_cast<std::size_t>(f)];
    }
  }
}

}  // namespace quarrow
