/*
 * Clears the figure's brick list before calling ResetPosition, so the figure already counts as
 * inert when it returns to its slot.
 */
#include "boosters/RemoveFigure.h"

#include "board/Brick.h"
#include "boosters/FigureController.h"

namespace quarrow {

void RemoveFigure::Execute(FigureController* figureController) {
  if (figureController == nullptr) {
    return;
  }
  for (const Ref<Brick>& b : figureController->bricks) {
    if (Brick* brick = b.Get()) {
      brick->Destroy();
    }
  }
  figureController->bricks.clear();
  figureController->ResetPosition();
}

}  // namespace quarrow
