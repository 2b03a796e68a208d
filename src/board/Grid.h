#pragma once
// A two-dimensional array indexed [x, y]: dimension 0 is the number of columns, dimension 1
// the number of rows.
#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace quarrow {

class NumberedBrick;

template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(int width, int height)
      : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
        cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // The C#-style dimension query: 0 → columns, 1 → rows.
  [[nodiscard]] int GetLength(int dimension) const { return dimension == 0 ? width_ : height_; }
  [[nodiscard]] std::size_t size() const { return cells_.size(); }

  [[nodiscard]] bool Contains(Vector2Int c) const { return c.x >= 0 && c.y >= 0 && c.x < width_ && c.y < height_; }
  // The position of a cell in a flat array of all cells, column after column.
  [[nodiscard]] std::size_t IndexOf(Vector2Int c) const {
    assert(Contains(c) && "cell outside the grid");
    return static_cast<std::size_t>(c.x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(c.y);
  }

  T& operator[](Vector2Int c) { return cells_[IndexOf(c)]; }
  const T& operator[](Vector2Int c) const { return cells_[IndexOf(c)]; }
  T& operator()(int x, int y) { return (*this)[Vector2Int{x, y}]; }
  const T& operator()(int x, int y) const { return (*this)[Vector2Int{x, y}]; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<T> cells_;
};

// The board: a cell is empty when it holds no brick or a brick whose object was destroyed.
using BrickGrid = Grid<Ref<NumberedBrick>>;

}  // namespace quarrow
