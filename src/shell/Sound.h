#pragma once
// Sound effects: players with a random pitch, the board's collection, the on/off button.
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"

namespace quarrow {

class Image;

enum class SoundId : std::int32_t { Click = 0, Landing = 1, Merging = 2, Destroying = 3 };

inline constexpr const char* kSfxKey = "PPK_SFX_SAVE_KEY";

class PlaySfx : public Component {
 public:
  Ref<AudioSource> source;
  float minPitch = 1;
  float maxPitch = 1;
  bool playOnAwake = true;

  // Sets the source's pitch to a uniform value in [minPitch, maxPitch], then plays it.
  void Play();
  void OnEnable() override;
};

struct SoundItem {
  SoundId soundId = SoundId::Click;
  Ref<PlaySfx> source;
};

class SoundCollection : public Component {
 public:
  std::vector<SoundItem> collection;
  // The player of the first item with this id; null when none has it.
  [[nodiscard]] PlaySfx* GetSfx(SoundId id) const;
};

class SfxButton : public Component {
 public:
  struct State {
    AudioMixerSnapshot snapshot;
    std::string sprite;
  };
  Ref<Image> icon;
  Ref<GameObject> unavailableMark;  // shown while the game has no sound device
  State sfxOn{{"SfxOn", 1.0F}, "SoundOn"};
  State sfxOff{{"SfxOff", 0.0F}, "SoundOff"};

  [[nodiscard]] static bool IsOn();
  static void SetIsOn(bool value);
  void ChangeState();
  void UpdateState();
  // Follows a sound device that the front end found missing after this button started.
  void Update() override;

  void Awake() override;
  void Start() override;
};

}  // namespace quarrow
