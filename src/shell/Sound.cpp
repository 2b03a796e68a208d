/*
 * Plays effects at a varied pitch and keeps the player's on/off choice in the store. PlaySfx does
 * not check that choice; SfxButton applies it by switching mixer snapshots. Awake stores the
 * default before Start first applies it.
 */
#include "shell/Sound.h"

#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/UI.h"
#include "progress/SavedGameManager.h"

namespace quarrow {

void PlaySfx::Play() {
  AudioSource* s = source.Get();
  if (s == nullptr) {
    return;
  }
  s->pitch = Random::Range(minPitch, maxPitch);
  s->Play();
}

void PlaySfx::OnEnable() {
  if (playOnAwake) {
    Play();
  }
}

PlaySfx* SoundCollection::GetSfx(SoundId id) const {
  for (const SoundItem& item : collection) {
    // The first match ends the search: if its source is null, a later item with the same id is not
    // tried.
    if (item.soundId == id) {
      return item.source.Get();
    }
  }
  return nullptr;
}

// The stored text is inverted: "0" is on, so a missing key reads as on and other text as off.
bool SfxButton::IsOn() { return PlayerPrefs::GetString(kSfxKey, "0") == "0"; }

void SfxButton::SetIsOn(bool value) {
  (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kSfxKey, value ? "0" : "1"));
}

void SfxButton::ChangeState() {
  SetIsOn(!IsOn());
  // Must follow SetIsOn, since UpdateState reads the choice back from the store.
  UpdateState();
  if (SavedGameManager* manager = SavedGameManager::Instance()) {
    manager->SaveSFX();
  }
}

void SfxButton::UpdateState() {
  const State& state = IsOn() ? sfxOn : sfxOff;
  state.snapshot.TransitionTo(0);
  if (Image* image = icon.Get()) {
    image->sprite = state.sprite;
  }
  if (GameObject* mark = unavailableMark.Get()) {
    mark->SetActive(Audio::Unavailable());
  }
}

void SfxButton::Awake() {
  if (!PlayerPrefs::HasKey(kSfxKey)) {
    (void)PlayerPrefs::Persisted(PlayerPrefs::SetString(kSfxKey, "0"));
  }
}

void SfxButton::Start() { UpdateState(); }

void SfxButton::Update() {
  GameObject* mark = unavailableMark.Get();
  if (mark != nullptr && mark->activeSelf() != Audio::Unavailable()) {
    mark->SetActive(Audio::Unavailable());
  }
}

}  // namespace quarrow
