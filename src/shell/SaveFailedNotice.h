#pragma once
// The store's retries and the player's word on them: once a frame, what the store refused
// is tried again (PlayerPrefs::Update), and while saving fails a small notice says so. The
// notice takes no input, so play goes on beneath it.
#include <string>

#include "platform/Component.h"
#include "platform/UI.h"

namespace quarrow {

class SaveFailedNotice : public Component {
 public:
  Ref<GameObject> content;  // shown while saving fails
  Ref<Text> label;          // "Progress is not being saved: " and the reason

  [[nodiscard]] static std::string MessageFor(const std::string& reason) {
    return "Progress is not being saved: " + reason;
  }

  void Update() override;

 private:
  RoutineId wake_ = 0;
};

}  // namespace quarrow
