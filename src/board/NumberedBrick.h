#pragma once
// A brick with a number (a power of two) shown as text or as a picture, coloured by the
// current theme, that moves smoothly and plays the named animations of its Animator.
// Every delayed continuation runs on the brick itself: destroying the brick cancels it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/Brick.h"
#include "platform/Math.h"
#include "themes/ThemeController.h"

namespace quarrow {

class Animator;
class Text;
struct ThemePreset;

// How long the code waits for the "Land", "Merge" and "Destroy" clips, in seconds.
inline constexpr float kBrickAnimationSeconds = 0.18F;

class NumberedBrick : public Brick {
 public:
  Ref<Text> label;             // the number as text
  Ref<Image> spriteBack;       // back plate shown behind the waiting brick until it falls
  Ref<Image> labelImage;       // the number as a picture (sprite label mode)
  float moveDuration = 0.08F;  // seconds of every move, whatever the distance
  // Bars beside the text label that mark the brick's palette series (PaletteSeries): bar i
  // shows from series i + 1 on, in the label's colour, and never with a picture label.
  std::vector<Ref<Image>> seriesBars;

  [[nodiscard]] std::int64_t Number() const { return number; }
  // Stores the value and writes the label text.
  void SetNumber(std::int64_t value);
  [[nodiscard]] int ColorIndex() const { return colorIndex; }
  // Stores the index and recolours the brick with the current theme.
  void SetColorIndex(int value);
  [[nodiscard]] bool IsDestroyed() const { return isDestroyed; }

  virtual void UpdateColors(const ThemePreset& theme);

  // Moves the anchored position to `position` in moveDuration seconds of scaled time.
  void DoLocalMove(Vector2 position, std::function<void()> onComplete = nullptr);
  // One move per point, in order; an empty path completes at once.
  void DoLocalPath(std::vector<Vector2> path, std::function<void()> onComplete = nullptr);
  void DoLandingAnimation(std::function<void()> onComplete = nullptr);
  void DoMergingAnimation(std::function<void()> onComplete = nullptr);
  // Calls onComplete, then destroys the brick's object, when the clip has played.
  void DoDestroyAnimation(std::function<void()> onComplete = nullptr);
  void DoBlinkingAnimation();
  void DoStopBlinking();
  void DisableNumber();

  // The label text of a number: its decimal text up to 8192, above that the leading
  // group of digits and K, M, B, T, Q or Qi (10^18); empty for a number above 8192 that is
  // not a power of two.
  [[nodiscard]] static std::string LabelText(std::int64_t value);
  // The font size of a label of `length` characters in a box `width` units wide, at most
  // maxSize: the same for every label of one length.
  [[nodiscard]] static float LabelFontSize(std::size_t length, float maxSize, float width);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  std::int64_t number = 0;
  int colorIndex = 0;
  bool isDestroyed = false;

 private:
  void PlayTimed(const char* trigger, std::function<void()> onComplete);
  Ref<Animator> animator_;
  ScopedConnection<const ThemePreset&> themeConnection_;
  float labelMaxFontSize_ = 0;  // the label's authored size, read at the first number
};

// Small timing operations on the engine's routines. A routine step (the Do… forms) is
// started with Component::StartRoutine and belongs to that component.
namespace MoveHelper {
// Calls onComplete after `delay` seconds of scaled game time, as a routine of owner.
RoutineId DelayedCall(Component& owner, float delay, std::function<void()> onComplete);
// The same wait as a per-frame routine step.
[[nodiscard]] std::function<bool()> DoDelayedCall(float delay, std::function<void()> onComplete);
// Reports points from start to target over 0.1 s; the last report is exactly target.
[[nodiscard]] std::function<bool()> DoLerp(Vector2 start, Vector2 target, std::function<void(Vector2)> onUpdate);
// Scales the transform's local scale from its value at the first step to `scale` over 0.1 s.
[[nodiscard]] std::function<bool()> DoLocalScale(RectTransform& transform, Vector3 scale);
}  // namespace MoveHelper

}  // namespace quarrow
