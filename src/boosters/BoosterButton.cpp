#include "boosters/BoosterButton.h"

#include <string>

#include "boosters/BoostersController.h"
#include "platform/UI.h"
#include "shell/SortingOrderApplier.h"

namespace quarrow {

void BoosterButton::Awake() {
  const Ref<BoosterButton> self(this);
  if (Button* b = button.Get()) {
    clickConnection_ = b->onClick.Add([self] {
      if (BoosterButton* s = self.Get()) {
        s->OnClick();
      }
    });
  }
  BoostersController& boosters = BoostersController::Instance();
  purchasedConnection_ = boosters.BoosterPurchased.Add([self](const BoosterPreset& p) {
    BoosterButton* s = self.Get();
    if (s != nullptr && &p == s->preset) {
      s->UpdateButton();
    }
  });
  proceededConnection_ = boosters.BoosterProceeded.Add([self](const BoosterPreset& /*p*/, bool /*succeed*/) {
    if (BoosterButton* s = self.Get()) {
      s->UpdateButton();
    }
  });
}

void BoosterButton::OnDestroy() {
  if (Button* b = button.Get()) {
    b->onClick.Remove(clickConnection_);
  }
  BoostersController& boosters = BoostersController::Instance();
  boosters.BoosterPurchased.Remove(purchasedConnection_);
  boosters.BoosterProceeded.Remove(proceededConnection_);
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
  if (!held) {
    return;
  }
  if (Text* t = countText.Get()) {
    t->text = std::to_string(BoostersController::Instance().GetBoosterPurchaseCount(*preset));
  }
  SetRaycast(true);
}

void BoosterButton::OnClick() {
  if (preset == nullptr) {
    return;
  }
  const bool held = IsPurchased();
  if (held) {
    Highlight();
  }
  Select.Invoke(*preset, held);
}

}  // namespace quarrow
