#include "platform/DrawList.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace quarrow {

namespace {

// Edits beyond this count between two frames are not worth finding: everything that
// differs is repainted.
constexpr int kMaxEdits = 256;

void Mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
void Mix(std::size_t& h, float v) { Mix(h, static_cast<std::size_t>(std::bit_cast<std::uint32_t>(v))); }

std::size_t HashOf(const DrawCommand& c) {
  std::size_t h = static_cast<std::size_t>(c.kind);
  for (const Vector2& p : c.corners) {
    Mix(h, p.x);
    Mix(h, p.y);
  }
  Mix(h, c.color.r);
  Mix(h, c.color.g);
  Mix(h, c.color.b);
  Mix(h, c.color.a);
  Mix(h, c.cornerRadius);
  Mix(h, std::hash<std::string>{}(c.name));
  Mix(h, c.style.pixelSize);
  Mix(h, c.style.scale);
  Mix(h, static_cast<std::size_t>(c.style.bold) | static_cast<std::size_t>(c.style.shrinkToFit) << 1 |
             static_cast<std::size_t>(c.style.align) << 2 | static_cast<std::size_t>(c.style.valign) << 4);
  Mix(h, static_cast<std::size_t>(c.bounds.x0) << 32 | static_cast<std::uint32_t>(c.bounds.y0));
  Mix(h, static_cast<std::size_t>(c.bounds.x1) << 32 | static_cast<std::uint32_t>(c.bounds.y1));
  return h;
}

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.pixelSize == b.pixelSize && a.bold == b.bold && a.align == b.align && a.valign == b.valign &&
         a.shrinkToFit == b.shrinkToFit && a.scale == b.scale;
}

// Myers' difference of a[0..n) and b[0..m): marks in removed and added the commands outside
// one longest common subsequence. False when that takes more than maxEdits edits.
bool Diff(const DrawCommand* a, int n, const DrawCommand* b, int m, int maxEdits, std::vector<char>& removed,
          std::vector<char>& added) {
  const int most = std::min(n + m, maxEdits);
  const int offset = most + 1;
  // Kept from call to call: a fresh trace of a few hundred kilobytes is mapped and faulted
  // in page by page each frame.
  thread_local std::vector<int> v;
  thread_local std::vector<int> trace;
  thread_local std::vector<std::size_t> start;
  v.assign(static_cast<std::size_t>(2 * most + 3), 0);
  // Step d reads v on the diagonals -d..d as step d - 1 left it: kept from trace[start(d)].
  trace.clear();
  start.clear();
  auto at = [offset](std::vector<int>& row, int k) -> int& { return row[static_cast<std::size_t>(offset + k)]; };
  for (int d = 0; d <= most; ++d) {
    start.push_back(trace.size());
    trace.insert(trace.end(), v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      int y = x - k;
      while (x < n && y < m && a[x].SameAs(b[y])) {
        ++x;
        ++y;
      }
      at(v, k) = x;
      if (x < n || y < m) {
        continue;
      }
      for (int step = d, cx = n, cy = m; step > 0; --step) {
        // trace holds diagonals -step-1 .. step+1 of the v that step read.
        const int* before = trace.data() + start[static_cast<std::size_t>(step)] + (step + 1);
        const int kk = cx - cy;
        const bool down = kk == -step || (kk != step && before[kk - 1] < before[kk + 1]);
        const int prevK = down ? kk + 1 : kk - 1;
        const int prevX = before[prevK];
        const int prevY = prevX - prevK;
        if (down) {
          added[static_cast<std::size_t>(prevY)] = 1;
        } else {
          removed[static_cast<std::size_t>(prevX)] = 1;
        }
        cx = prevX;
        cy = prevY;
      }
      return true;
    }
  }
  return false;
}

long long MergeCost(const PixelRect& a, const PixelRect& b) { return a.Union(b).Area() - a.Area() - b.Area(); }

}  // namespace

PixelRect PixelRect::Union(const PixelRect& o) const {
  if (Empty()) {
    return o;
  }
  if (o.Empty()) {
    return *this;
  }
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::Intersection(const PixelRect& o) const {
  const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.Empty() ? PixelRect{} : r;
}

bool DrawCommand::SameFields(const DrawCommand& o) const {
  return kind == o.kind && corners == o.corners && color == o.color && cornerRadius == o.cornerRadius &&
         name == o.name && SameStyle(style, o.style) && bounds == o.bounds;
}

void DrawList::Add(DrawCommand command) {
  measure_(command);
  command.hash = HashOf(command);
  commands_.push_back(std::move(command));
}

void DrawList::Clear(Color color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Clear;
  c.color = color;
  Add(std::move(c));
}

void DrawList::FillQuad(const Vector2 corners[4], Color color, float cornerRadius) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Quad;
  std::copy(corners, corners + 4, c.corners.begin());
  c.color = color;
  c.cornerRadius = cornerRadius;
  Add(std::move(c));
}

void DrawList::DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Sprite;
  std::copy(corners, corners + 4, c.corners.begin());
  c.color = tint;
  c.cornerRadius = cornerRadius;
  c.name = sprite;
  Add(std::move(c));
}

void DrawList::DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Text;
  std::copy(corners, corners + 4, c.corners.begin());
  c.color = color;
  c.name = std::string(text);
  c.style = style;
  Add(std::move(c));
}

std::size_t DrawList::LastHiding(const PixelRect& area, std::size_t begin, std::size_t end) const {
  end = std::min(end, commands_.size());
  for (std::size_t i = end; i-- > begin;) {
    if (commands_[i].Hides(area)) {
      return i;
    }
  }
  return end;
}

void DrawList::ReplayInto(RenderBackend& target, const PixelRect& area, std::size_t begin, std::size_t end) const {
  end = std::min(end, commands_.size());
  const std::size_t hiding = LastHiding(area, begin, end);
  for (std::size_t i = hiding < end ? hiding : begin; i < end; ++i) {
    const DrawCommand& c = commands_[i];
    if (c.kind != DrawCommand::Kind::Clear && !c.bounds.Meets(area)) {
      continue;
    }
    const Vector2* corners = c.corners.data();
    switch (c.kind) {
      case DrawCommand::Kind::Clear:
        target.Clear(c.color);
        break;
      case DrawCommand::Kind::Quad:
        target.FillQuad(corners, c.color, c.cornerRadius);
        break;
      case DrawCommand::Kind::Sprite:
        target.DrawSprite(corners, c.name, c.color, c.cornerRadius);
        break;
      case DrawCommand::Kind::Text:
        target.DrawText(corners, c.name, c.style, c.color);
        break;
    }
  }
}

std::vector<PixelRect> Damage(std::span<const DrawCommand> before, std::span<const DrawCommand> after,
                              const PixelRect& output, std::size_t maxRects) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix].SameAs(after[prefix])) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix].SameAs(after[after.size() - 1 - suffix])) {
    ++suffix;
  }
  const int n = static_cast<int>(before.size() - prefix - suffix);
  const int m = static_cast<int>(after.size() - prefix - suffix);
  std::vector<char> removed(static_cast<std::size_t>(n), 0);
  std::vector<char> added(static_cast<std::size_t>(m), 0);
  if (n == m) {
    // As many commands as before: most frames change some in place. Pairing them by place is
    // a common subsequence too, and found at once.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      if (!before[prefix + i].SameAs(after[prefix + i])) {
        removed[i] = 1;
        added[i] = 1;
      }
    }
  } else if (!Diff(before.data() + prefix, n, after.data() + prefix, m, kMaxEdits, removed, added)) {
    std::fill(removed.begin(), removed.end(), 1);
    std::fill(added.begin(), added.end(), 1);
  }
  std::vector<PixelRect> changed;
  auto collect = [&](std::span<const DrawCommand> list, const std::vector<char>& marks) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i] != 0) {
        const PixelRect r = list[prefix + i].bounds.Intersection(output);
        if (!r.Empty()) {
          changed.push_back(r);
        }
      }
    }
  };
  collect(before, removed);
  collect(after, added);
  // Top to bottom, each changed area joins a rectangle that covers no more with it than the
  // two did apart (a label on its brick, a brick over its old place); then the cheapest
  // pairs join until few enough remain.
  std::sort(changed.begin(), changed.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
  std::vector<PixelRect> rects;
  constexpr std::size_t kRecent = 8;  // sorted by top edge, a host is one of the last few
  for (const PixelRect& r : changed) {
    const auto from = rects.size() > kRecent ? rects.end() - static_cast<std::ptrdiff_t>(kRecent) : rects.begin();
    auto host = std::find_if(from, rects.end(), [&](const PixelRect& o) { return MergeCost(o, r) <= 0; });
    if (host != rects.end()) {
      *host = host->Union(r);
    } else {
      rects.push_back(r);
    }
  }
  // Many rectangles first pair off with their neighbours top to bottom, halving their count,
  // so that the search for the cheapest pair stays small.
  constexpr std::size_t kMaxPairwise = 24;
  while (rects.size() > kMaxPairwise) {
    std::sort(rects.begin(), rects.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
    std::vector<PixelRect> paired;
    for (std::size_t i = 0; i < rects.size(); i += 2) {
      paired.push_back(i + 1 < rects.size() ? rects[i].Union(rects[i + 1]) : rects[i]);
    }
    rects = std::move(paired);
  }
  while (rects.size() > std::max<std::size_t>(maxRects, 1)) {
    std::size_t bestI = 0;
    std::size_t bestJ = 1;
    long long bestCost = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        if (const long long cost = MergeCost(rects[i], rects[j]); cost < bestCost) {
          bestCost = cost;
          bestI = i;
          bestJ = j;
        }
      }
    }
    rects[bestI] = rects[bestI].Union(rects[bestJ]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
  }
  return rects;
}

}  // namespace quarrow
