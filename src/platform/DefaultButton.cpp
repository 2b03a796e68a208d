/*
 * Lets the Return key press one button: of the usable default buttons, the one on the highest
 * canvas. Each component asks Topmost in its own Update, so just the winner reacts.
 */
#include "platform/DefaultButton.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {

namespace {

int SortingOrderOf(const GameObject* obj) {
  // The nearest enabled canvas decides; a disabled one is passed over, and 0 stands in when there
  // is none.
  for (const GameObject* o = obj; o != nullptr; o = o->parent()) {
    if (const Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->enabled()) {
      return c->EffectiveSortingOrder();
    }
  }
  return 0;
}

}  // namespace

Button* DefaultButton::button() const { return GetComponent<Button>(); }

DefaultButton* DefaultButton::Topmost() {
  DefaultButton* best = nullptr;
  int bestOrder = 0;
  for (DefaultButton* d : FindObjectsOfType<DefaultButton>()) {
    const Button* b = d->button();
    if (!d->isActiveAndEnabled() || b == nullptr || !b->interactable || !b->isActiveAndEnabled()) {
      continue;
    }
    const int order = SortingOrderOf(d->gameObject());
    // On equal orders the later one found wins: orders 5, 9, 9 pick the third.
    if (best == nullptr || order >= bestOrder) {
      best = d;
      bestOrder = order;
    }
  }
  return best;
}

void DefaultButton::Update() {
  if (!Input::GetKeyDown(KeyCode::Return) || Topmost() != this) {
    return;
  }
  // Consumed first: a press that closes this dialog must not also reach the one below.
  Input::ConsumeKey(KeyCode::Return);
  button()->Press();
}

}  // namespace quarrow
