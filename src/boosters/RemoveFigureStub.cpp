#include "boosters/RemoveFigureStub.h"

namespace quarrow {

void RemoveFigure::Execute(FigureController* /*figure*/) {}

}  // namespace quarrow
