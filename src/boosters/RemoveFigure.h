#pragma once
// The remove-figure booster command: empties a draggable figure and sends it back to its slot.
namespace quarrow {

class FigureController;

struct RemoveFigure {
  // Destroys every brick of the figure (at the end of the frame), clears its list, then
  // resets its position. A null figure is ignored.
  static void Execute(FigureController* figureController);
};

}  // namespace quarrow
