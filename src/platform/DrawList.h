#pragma once
// A frame's drawing recorded as commands, and where two frames' pictures can differ: the
// ground of repainting only what changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Render.h"

namespace quarrow {

// Output pixels, origin top-left, y down; x0 ≤ x < x1, y0 ≤ y < y1.
struct PixelRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  [[nodiscard]] bool Empty() const { return x1 <= x0 || y1 <= y0; }
  [[nodiscard]] long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  [[nodiscard]] bool Meets(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  [[nodiscard]] bool Contains(const PixelRect& o) const {
    return !o.Empty() && x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1;
  }
  [[nodiscard]] PixelRect Union(const PixelRect& o) const;
  [[nodiscard]] PixelRect Intersection(const PixelRect& o) const;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct DrawCommand {
  enum class Kind : std::uint8_t { Clear, Quad, Sprite, Text };
  Kind kind = Kind::Clear;
  std::array<Vector2, 4> corners{};
  Color color;
  float cornerRadius = 0;
  std::string name;  // Sprite: the picture; Text: the text
  TextStyle style;   // Text
  // Every pixel the command may touch (Clear: the whole output).
  PixelRect bounds;
  // Rectangles of pixels it paints opaquely, whatever was there before (any may be empty).
  std::array<PixelRect, 3> opaque{};
  [[nodiscard]] bool Hides(const PixelRect& area) const {
    return opaque[0].Contains(area) || opaque[1].Contains(area) || opaque[2].Contains(area);
  }
  std::size_t hash = 0;  // of everything above; equal commands have equal hashes

  [[nodiscard]] bool SameAs(const DrawCommand& o) const { return hash == o.hash && SameFields(o); }
  [[nodiscard]] bool SameFields(const DrawCommand& o) const;
};

// Records what a frame draws instead of drawing it. measure fills each command's bounds
// and opaque part.
class DrawList final : public RenderBackend {
 public:
  using Measure = std::function<void(DrawCommand&)>;
  explicit DrawList(Measure measure) : measure_(std::move(measure)) {}

  void Clear(Color color) override;
  void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) override;
  void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) override;
  void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) override;

  void Reset() { commands_.clear(); }
  [[nodiscard]] const std::vector<DrawCommand>& commands() const { return commands_; }
  // Draws, in order, the commands whose bounds meet area (a Clear always), into target,
  // from the last one that paints all of area opaquely.
  void ReplayInto(RenderBackend& target, const PixelRect& area) const { ReplayInto(target, area, 0, commands_.size()); }
  // The same for the commands [begin, end) alone.
  void ReplayInto(RenderBackend& target, const PixelRect& area, std::size_t begin, std::size_t end) const;
  // The last of the commands [begin, end) that paints all of area opaquely; end when none does.
  [[nodiscard]] std::size_t LastHiding(const PixelRect& area, std::size_t begin, std::size_t end) const;

 private:
  void Add(DrawCommand command);
  Measure measure_;
  std::vector<DrawCommand> commands_;
};

// Marks the commands of before (in removed) and of after (in added) outside one longest
// common subsequence of the two; both are resized to their list's length. False, with
// every command marked, when the lists are too long to compare.
bool MarkChanges(std::span<const DrawCommand> before, std::span<const DrawCommand> after, std::vector<char>& removed,
                 std::vector<char>& added);

// Rectangles (within output, at most maxRects, possibly overlapping) that cover every pixel
// whose colour can differ between the picture of `before` and that of `after`, given that
// equal command sequences over a pixel paint it equally. Empty when the frames are the same.
[[nodiscard]] std::vector<PixelRect> Damage(std::span<const DrawCommand> before, std::span<const DrawCommand> after,
                                            const PixelRect& output, std::size_t maxRects);

}  // namespace quarrow
