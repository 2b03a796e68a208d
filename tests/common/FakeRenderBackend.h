/*
 * Keeps each drawing call as a Call in one list, in the order the calls arrive, so a test can
 * check what was drawn, where and in which order. Make fills the parts common to all kinds, and
 * each override adds its own before appending. The list grows across frames, and a recorded clear
 * does not empty it, so a test that looks at a single frame calls Reset first.
 */
#pragma once
// A drawing back end that records every call, for tests of what a frame draws.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Render.h"

namespace quarrow::test {

class FakeRenderBackend : public RenderBackend {
 public:
  enum class Kind { Clear, Quad, Sprite, Text };
  // One struct serves every kind. Fields that a kind does not use keep their defaults, such as an
  // empty sprite for a quad.
  struct Call {
    Kind kind = Kind::Clear;
    std::array<Vector2, 4> corners{};
    Color color;
    float cornerRadius = 0;
    std::string sprite;  // Sprite
    std::string text;    // Text
    TextStyle style;     // Text
  };

  void Clear(Color color) override { calls.push_back(Make(Kind::Clear, nullptr, color)); }
  void FillQuad(const Vector2 corners[4], Color color, float cornerRadius) override {
    Call c = Make(Kind::Quad, corners, color);
    c.cornerRadius = cornerRadius;
    calls.push_back(std::move(c));
  }
  void DrawSprite(const Vector2 corners[4], const std::string& sprite, Color tint, float cornerRadius) override {
    Call c = Make(Kind::Sprite, corners, tint);
    c.cornerRadius = cornerRadius;
    c.sprite = sprite;
    calls.push_back(std::move(c));
  }
  void DrawText(const Vector2 corners[4], std::string_view text, const TextStyle& style, Color color) override {
    Call c = Make(Kind::Text, corners, color);
    // Copied into an owned string, because the view may point at text that is gone by the time the
    // test reads the record.
    c.text = std::string(text);
    c.style = style;
    calls.push_back(std::move(c));
  }

  // Returns copies in call order, which stay valid after Reset or further drawing.
  [[nodiscard]] std::vector<Call> Of(Kind kind) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [kind](const Call& c) { return c.kind == kind; });
    return out;
  }
  // Everything drawn after the clear (quads, sprites and text).
  [[nodiscard]] std::size_t DrawCount() const {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.kind != Kind::Clear; }));
  }
  void Reset() { calls.clear(); }

  std::vector<Call> calls;

 private:
  static Call Make(Kind kind, const Vector2* corners, Color color) {
    Call c;
    c.kind = kind;
    // A clear has no corners and passes null, which leaves all four at their default.
    if (corners != nullptr) {
      c.corners = {corners[0], corners[1], corners[2], corners[3]};
    }
    c.color = color;
    return c;
  }
};

}  // namespace quarrow::test
