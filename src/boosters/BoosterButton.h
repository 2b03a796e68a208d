#pragma once
// One entry of the boosters bar: the booster's icon and the units held (or an empty look),
// lifted above the booster blocker while armed.
#include <cstdint>

#include "boosters/BoosterPreset.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class Button;
class Image;
class Text;

class BoosterButton : public Component {
 public:
  Ref<Image> icon;
  Ref<Button> button;
  Ref<GameObject> counter;       // shown while held; holds countText
  Ref<GameObject> counterEmpty;  // shown while not held
  Ref<Text> countText;
  Ref<Text> emptyText;

  // Raised on every click, with whether the booster is held.
  Event<const BoosterPreset&, bool> Select;

  void Init(const BoosterPreset& preset, int highlightSortingOrder);
  [[nodiscard]] const BoosterPreset* Preset() const { return preset; }
  [[nodiscard]] bool IsPurchased() const;
  // Clickable (true) or not (game over).
  void SetRaycast(bool value);
  // Gives the button its own drawing layer at the highlight order.
  void Highlight();
  // Drops that layer, then refreshes the look.
  void Deselect();
  void UpdateButton();
  void OnClick();

  void Awake() override;
  void OnDestroy() override;

 private:
  const BoosterPreset* preset = nullptr;  // lives for the process
  int highlightSortingOrder = 0;
  ScopedConnection<> clickConnection_;
  ScopedConnection<const BoosterPreset&> purchasedConnection_;
  ScopedConnection<const BoosterPreset&, bool> proceededConnection_;
};

}  // namespace quarrow
