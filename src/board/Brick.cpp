/*
 * Passes pointer clicks on as PointerClick with the brick itself as the argument, and caches its
 * rectangle on Awake.
 */
#include "board/Brick.h"

#include "platform/World.h"

namespace quarrow {

void Brick::Awake() { rectangle_ = &transform(); }

void Brick::OnPointerClick(const PointerEventData& /*e*/) { PointerClick.Invoke(this); }

void Brick::Destroy() { quarrow::Destroy(gameObject()); }

}  // namespace quarrow
