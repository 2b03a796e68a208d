#pragma once
// The remove-figure command, until boards with draggable figures exist: the falling-brick
// board never holds a figure, so there is nothing to remove.
namespace quarrow {

class FigureController;

struct RemoveFigure {
  static void Execute(FigureController* figure);
};

}  // namespace quarrow
