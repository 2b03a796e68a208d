#pragma once
// Breadth-first searches over a grid of any cell type. The neighbour function decides the
// visiting order (and so which of several shortest paths wins) and must stay inside the
// grid; the condition says which cells may join.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

#include "board/Grid.h"
#include "platform/Math.h"

namespace quarrow {

struct WaveAlgorithm {
  // A visited cell and the cell it was first reached from (null for the start).
  struct PathNode {
    PathNode(Vector2Int c, const PathNode* p) : coords(c), previous(p) {}
    Vector2Int coords;
    const PathNode* previous;
  };

  // The connected area around start whose cells satisfy predicate, in breadth-first
  // discovery order. The start is a member whatever predicate says about it.
  template <class T, class Adjacent, class Predicate>
  [[nodiscard]] static std::vector<Vector2Int> GetArea(const Grid<T>& field, Vector2Int start, Adjacent&& adjacent,
                                                       Predicate&& predicate) {
    std::vector<char> member(field.size(), 0);
    std::vector<Vector2Int> result{start};
    member[field.IndexOf(start)] = 1;
    // Every member is queued exactly once, in the order it joins: result doubles as the queue.
    for (std::size_t head = 0; head < result.size(); ++head) {
      const Vector2Int c = result[head];
      for (const Vector2Int n : adjacent(c)) {
        char& seen = member[field.IndexOf(n)];
        if (seen != 0) {
          continue;
        }
        if (predicate(field[n])) {
          seen = 1;
          result.push_back(n);
        }
      }
    }
    return result;
  }

  // A shortest chain of cells from start to end (both included) through cells satisfying
  // predicate; empty when end cannot be reached. Of equally short chains the one found
  // first wins. The start is not tested; the end must satisfy predicate.
  template <class T, class Adjacent, class Predicate>
  [[nodiscard]] static std::vector<Vector2Int> GetPath(const Grid<T>& field, Vector2Int start, Vector2Int end,
                                                       Adjacent&& adjacent, Predicate&& predicate) {
    std::vector<char> member(field.size(), 0);
    std::deque<PathNode> nodes;  // stable addresses: nodes point at their predecessors
    nodes.emplace_back(start, nullptr);
    member[field.IndexOf(start)] = 1;
    for (std::size_t head = 0; head < nodes.size(); ++head) {
      const PathNode* p = &nodes[head];
      if (p->coords == end) {
        std::vector<Vector2Int> path;
        for (const PathNode* n = p; n != nullptr; n = n->previous) {
          path.push_back(n->coords);
        }
        std::reverse(path.begin(), path.end());
        return path;
      }
      for (const Vector2Int n : adjacent(p->coords)) {
        char& seen = member[field.IndexOf(n)];
        if (seen != 0) {
          continue;
        }
        if (predicate(field[n])) {
          seen = 1;
          nodes.emplace_back(n, p);
        }
      }
    }
    return {};
  }
};

}  // namespace quarrow
