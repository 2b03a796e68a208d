#include "platform/DrawList.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace quarrow {

namespace {

// Lists compared bit by bit up to this many words of rows (8 MiB): far more commands than a
// frame draws.
constexpr std::size_t kMaxDiffWords = std::size_t{1} << 20;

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

long long MergeCost(const PixelRect& a, const PixelRect& b) { return a.Union(b).Area() - a.Area() - b.Area(); }

}  // namespace

bool MarkChanges(std::span<const DrawCommand> before, std::span<const DrawCommand> after, std::vector<char>& removed,
                 std::vector<char>& added) {
  const std::size_t n = before.size();
  const std::size_t m = after.size();
  const std::size_t words = (m + 63) / 64;
  removed.assign(n, 1);
  added.assign(m, 1);
  if (n == 0 || m == 0) {
    return true;
  }
  if ((n + 1) * words > kMaxDiffWords) {
    return false;
  }
  // The commands of after in classes of equal ones (sorted by hash, then told apart by their
  // fields), each class with the bits of its places in after.
  thread_local std::vector<std::pair<std::size_t, std::size_t>> byHash;  // hash, place in after
  thread_local std::vector<std::size_t> representative;                  // a place of each class
  thread_local std::vector<std::uint64_t> classBits;                     // words per class
  thread_local std::vector<std::size_t> classOf;                         // per place in after
  byHash.clear();
  for (std::size_t j = 0; j < m; ++j) {
    byHash.emplace_back(after[j].hash, j);
  }
  std::sort(byHash.begin(), byHash.end());
  representative.clear();
  classBits.clear();
  classOf.assign(m, 0);
  for (std::size_t r = 0; r < m;) {
    std::size_t end = r;
    while (end < m && byHash[end].first == byHash[r].first) {
      ++end;
    }
    const std::size_t firstClass = representative.size();
    for (std::size_t e = r; e < end; ++e) {
      const std::size_t j = byHash[e].second;
      std::size_t c = firstClass;
      while (c < representative.size() && !after[representative[c]].SameFields(after[j])) {
        ++c;
      }
      if (c == representative.size()) {
        representative.push_back(j);
        classBits.resize(classBits.size() + words, 0);
      }
      classOf[j] = c;
      classBits[c * words + j / 64] |= std::uint64_t{1} << (j % 64);
    }
    r = end;
  }
  // The class of each command of before, or none when after has no equal.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  auto classOfBefore = [&](const DrawCommand& c) {
    auto it = std::lower_bound(byHash.begin(), byHash.end(), std::pair<std::size_t, std::size_t>{c.hash, 0});
    if (it == byHash.end() || it->first != c.hash) {
      return kNone;
    }
    // The hash's classes were made one after another, from the class of its first place.
    for (std::size_t k = classOf[it->second]; k < representative.size() && after[representative[k]].hash == c.hash;
         ++k) {
      if (after[representative[k]].SameFields(c)) {
        return k;
      }
    }
    return kNone;
  };
  // Row i holds bit j clear where the longest common subsequence of before[0..i) and
  // after[0..j + 1) is one longer than with after[0..j) (Crochemore, Iliopoulos, Pinzon and
  // Reid's bit-vector form): row i + 1 = (row + (row & match)) | (row & ~match), where match
  // has the places in after equal to before[i]. Bits above m are never read.
  thread_local std::vector<std::uint64_t> rows;
  thread_local std::vector<std::size_t> classes;  // per place in before
  rows.assign((n + 1) * words, ~std::uint64_t{0});
  classes.assign(n, kNone);
  for (std::size_t i = 0; i < n; ++i) {
    classes[i] = classOfBefore(before[i]);
    const std::uint64_t* row = &rows[i * words];
    std::uint64_t* next = &rows[(i + 1) * words];
    if (classes[i] == kNone) {
      std::copy(row, row + words, next);
      continue;
    }
    const std::uint64_t* match = &classBits[classes[i] * words];
    unsigned long long carry = 0;
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t kept = row[w] & match[w];
      unsigned long long sum = 0;
      const bool over = __builtin_add_overflow(row[w], kept, &sum);
      const bool overAgain = __builtin_add_overflow(sum, carry, &sum);
      carry = over || overAgain ? 1 : 0;
      next[w] = sum | (row[w] & ~match[w]);
    }
  }
  // The length of the longest common subsequence of before[0..i) and after[0..j): the clear
  // bits of row i below j.
  auto common = [&](std::size_t i, std::size_t j) {
    const std::uint64_t* row = &rows[i * words];
    std::size_t set = 0;
    for (std::size_t w = 0; w < j / 64; ++w) {
      set += static_cast<std::size_t>(std::popcount(row[w]));
    }
    if (j % 64 != 0) {
      set += static_cast<std::size_t>(std::popcount(row[j / 64] & ((std::uint64_t{1} << (j % 64)) - 1)));
    }
    return j - set;
  };
  // Back from the end: a pair of equal commands is kept, otherwise the step that keeps the
  // length.
  for (std::size_t i = n, j = m; i > 0 && j > 0;) {
    if (classes[i - 1] != kNone && classes[i - 1] == classOf[j - 1]) {
      removed[i - 1] = 0;
      added[j - 1] = 0;
      --i;
      --j;
    } else if (common(i - 1, j) == common(i, j)) {
      --i;
    } else {
      --j;
    }
  }
  return true;
}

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
  const std::size_t n = before.size() - prefix - suffix;
  const std::size_t m = after.size() - prefix - suffix;
  std::vector<char> removed(n, 0);
  std::vector<char> added(m, 0);
  if (n == m) {
    // As many commands as before: most frames change some in place. Pairing them by place is
    // a common subsequence too, and found at once.
    for (std::size_t i = 0; i < n; ++i) {
      if (!before[prefix + i].SameAs(after[prefix + i])) {
        removed[i] = 1;
        added[i] = 1;
      }
    }
  } else {
    (void)MarkChanges(before.subspan(prefix, n), after.subspan(prefix, m), removed, added);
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
