/*
 * Keeps one booster's button in step with the units held and passes its clicks on. Awake
 * subscribes to the button and to the shared controller, whose purchase and use events lead back
 * to UpdateButton. Init supplies the preset; until then clicks are dropped and the booster counts
 * as not held.
 */
#include "boosters/BoosterButton.h"

#include <string>

#include "boosters/BoostersController.h"
#include "platform/UI.h"
#include "shell/SortingOrderApplier.h"

namespace quarrow {

void BoosterButton::Awake() {
  if (Button* b = button.Get()) {
    clickConnection_ = b->onClick.Connect(Bind(this, &BoosterButton::OnClick));
  }
  BoostersController& boosters = BoostersController::Instance();
  purchasedConnection_ = boosters.BoosterPurchased.Connect(Bind(this, [this](const BoosterPreset& p) {
    // Comparing addresses works because LoadBoosterPreset keeps one object per preset and assets
    // folder.
    if (&p == preset) {
      UpdateButton();
    }
  }));
  proceededConnection_ = boosters.BoosterProceeded.Connect(
      Bind(this, [this](const BoosterPreset& /*p*/, bool /*succeed*/) { UpdateButton(); }));
}

void BoosterButton::OnDestroy() {
  clickConnection_.Disconnect();
  purchasedConnection_.Disconnect();
  proceededConnection_.Disconnect();
}

void BoosterButton::Init(const BoosterPreset& p, int order) {
  preset = &p;
  highlightSortingOrder = order;
  if (Image* i = icon.Get()) {
    i->sprite = p.Icon;
  }
  UpdateButton();
}

bool BoosterButton::IsPurchased() const {
  return preset != nullptr && BoostersController::Instance().IsBoosterPurchased(*preset);
}

void BoosterButton::SetRaycast(bool value) {
  if (Button* b = button.Get()) {
    b->interactable = value;
  }
}

void BoosterButton::Highlight() {
  auto* applier = GetComponent<SortingOrderApplier>();
  if (applier == nullptr) {
    applier = gameObject()->AddComponent<SortingOrderApplier>();
  }
  applier->SetSortingOrder(highlightSortingOrder);
}

void BoosterButton::Deselect() {
  if (auto* applier = GetComponent<SortingOrderApplier>()) {
    applier->Hide();
  }
  UpdateButton();
}

void BoosterButton::UpdateButton() {
  const bool held = IsPurchased();
  if (GameObject* c = counter.Get()) {
    c->SetActive(held);
  }
  if (GameObject* e = counterEmpty.Get()) {
    e->SetActive(!held);
  }
  // Not held includes having no preset, so the dereference below is reached only with one set.
  if (!held) {
    return;
  }
  if (Text* t = countText.Get()) {
    t->text = std::to_string(BoostersController::Instance().GetBoosterPurchaseCount(*preset));
  }
  // Holding units makes the button clickable again after SetRaycast(false); without units the
  // setting stays as it was.
  SetRaycast(true);
}

void BoosterButton::OnClick() {
  if (preset == nullptr) {
    return;
  }
  const bool held = IsPurchased();
  // Done before Select is raised, so a listener that calls Deselect has the last word.
  if (held) {
    Highlight();
  }
  Select.Invoke(*preset, held);
}

}  // namespace quarrow
