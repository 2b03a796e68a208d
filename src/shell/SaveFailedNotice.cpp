#include "shell/SaveFailedNotice.h"

#include "platform/KeyValueStore.h"
#include "platform/Time.h"

namespace quarrow {

void SaveFailedNotice::Update() {
  PlayerPrefs::Update(Time::unscaledDeltaTime());
  const std::string reason = PlayerPrefs::FailureReason();
  const bool failing = !reason.empty();
  if (Text* t = label.Get(); t != nullptr && failing) {
    const std::string message = MessageFor(reason);
    if (t->text != message) {
      t->text = message;
    }
  }
  if (GameObject* c = content.Get(); c != nullptr && c->activeSelf() != failing) {
    c->SetActive(failing);
  }
  // An idle window sleeps until its next deadline: this one brings the next retry.
  if (failing && !IsRoutineRunning(wake_)) {
    wake_ = StartDelay(
        PlayerPrefs::kRetrySeconds, [] {}, false);
  }
}

}  // namespace quarrow
