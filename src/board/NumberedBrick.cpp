#include "board/NumberedBrick.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "board/GameController_Quarrow.h"
#include "platform/Animator.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "shell/ReduceMotion.h"
#include "themes/ThemePreset.h"

namespace quarrow {

namespace {

constexpr Color kLabelColor{0.9F, 0.9F, 0.9F, 1.0F};
constexpr std::int64_t kLargestPlainLabel = 8192;
constexpr int kFirstSuffixRow = 14;
constexpr int kLastSupportedRow = 54;
constexpr int kFirstUnlistedRow = 55;
constexpr float kHelperSeconds = 0.1F;
// Sums of frame times that should reach a delay exactly may miss it by a rounding error.
constexpr float kWaitTolerance = 1e-6F;

// One step function for every timed interpolation of this file: the first step reads the
// frame's scaled time at once, each later step adds the next frame's; while the sum is
// below duration, progress(sum / duration) runs and the routine waits a frame; then
// finish() runs once and the routine ends.
std::function<bool()> Timed(float duration, std::function<void()> begin, std::function<void(float)> progress,
                            std::function<void()> finish) {
  struct State {
    bool started = false;
    float t = 0;
  };
  auto state = std::make_shared<State>();
  return [=] {
    if (!state->started) {
      state->started = true;
      if (begin) {
        begin();
      }
      state->t = Time::deltaTime();
    } else {
      state->t += Time::deltaTime();
    }
    if (state->t < duration) {
      if (progress) {
        progress(Mathf::Clamp01(state->t / duration));
      }
      return true;
    }
    if (finish) {
      finish();
    }
    return false;
  };
}

}  // namespace

// ---------------------------------------------------------------- numbered brick

void NumberedBrick::Awake() {
  Brick::Awake();
  animator_ = GetComponent<Animator>();
}

void NumberedBrick::Start() {
  ThemeController& themes = ThemeController::Instance();
  UpdateColors(themes.CurrentTheme());
  themeConnection_ = themes.SubscribeThemeChanged([this](const ThemePreset& theme) { UpdateColors(theme); });
}

void NumberedBrick::OnDestroy() {
  themeConnection_.Disconnect();
  isDestroyed = true;
}

void NumberedBrick::SetNumber(std::int64_t value) {
  number = value;
  if (Text* text = label.Get()) {
    if (labelMaxFontSize_ <= 0) {
      labelMaxFontSize_ = text->fontSize;
    }
    text->text = LabelText(value);
    text->fontSize = LabelFontSize(text->text.size(), labelMaxFontSize_, text->transform().Size().x);
  }
}

void NumberedBrick::SetColorIndex(int value) {
  colorIndex = value;
  UpdateColors(ThemeController::Instance().CurrentTheme());
}

std::string NumberedBrick::LabelText(std::int64_t value) {
  if (value <= kLargestPlainLabel) {
    return std::to_string(value);
  }
  const int row = GameController_Quarrow::StepRow(value);
  // Play never goes past the table's supported rows; a power of two above them (from a
  // stored record) is still read out rather than shown blank.
  const bool beyondTable = row < 0 && (value & (value - 1)) == 0 && value >= (std::int64_t{1} << kFirstUnlistedRow);
  if (!beyondTable && (row < kFirstSuffixRow || row > kLastSupportedRow)) {
    return "";
  }
  static constexpr const char* kSuffixes[] = {"", "K", "M", "B", "T", "Q", "Qi"};
  const std::string digits = std::to_string(value);
  const std::size_t groups = (digits.size() - 1) / 3;  // 2^62 has 19 digits: at most 6 groups
  return digits.substr(0, digits.size() - 3 * groups) + kSuffixes[groups];
}

float NumberedBrick::LabelFontSize(std::size_t length, float maxSize, float width) {
  // A digit of the bold face is 0.70 em wide; a label of two or more characters may end in
  // a suffix letter, M the widest at 1.0 em. Sizing by length alone keeps every label of
  // one length at one size, whatever its characters.
  constexpr float kDigitEm = 0.70F;
  constexpr float kSuffixExtraEm = 0.30F;
  if (length == 0 || width <= 0) {
    return maxSize;
  }
  const float ems = kDigitEm * static_cast<float>(length) + (length >= 2 ? kSuffixExtraEm : 0.0F);
  return std::min(maxSize, width / ems);
}

void NumberedBrick::UpdateColors(const ThemePreset& theme) {
  const bool spriteMode = theme.label.labelType == LabelType::Sprite;
  if (Text* text = label.Get()) {
    text->gameObject()->SetActive(!spriteMode);
    text->color = kLabelColor;
  }
  if (Image* picture = labelImage.Get()) {
    picture->gameObject()->SetActive(spriteMode);
    if (spriteMode && theme.label.collection) {
      picture->sprite = PaletteAt(theme.label.collection->sprites, colorIndex);
      picture->color = PaletteAt(theme.labelColors, colorIndex);
    }
  }
  if (Image* body = sprite.Get()) {
    body->color = PaletteAt(theme.spriteColors, colorIndex);
  }
  const int series = PaletteSeries(colorIndex);
  for (std::size_t i = 0; i < seriesBars.size(); ++i) {
    if (Image* bar = seriesBars[i].Get()) {
      bar->gameObject()->SetActive(!spriteMode && static_cast<int>(i) < series);
      bar->color = kLabelColor;
    }
  }
}

void NumberedBrick::DoLocalMove(Vector2 position, std::function<void()> onComplete) {
  auto start = std::make_shared<Vector2>();
  RectTransform* rect = &transform();
  StartRoutine(Timed(
      moveDuration, [rect, start] { *start = rect->anchoredPosition; },
      [rect, start, position](float u) { rect->anchoredPosition = *start + (position - *start) * u; },
      [rect, position, done = std::move(onComplete)] {
        rect->anchoredPosition = position;
        if (done) {
          done();
        }
      }));
}

void NumberedBrick::DoLocalPath(std::vector<Vector2> path, std::function<void()> onComplete) {
  if (path.empty()) {
    if (onComplete) {
      onComplete();
    }
    return;
  }
  const Vector2 first = path.front();
  path.erase(path.begin());
  DoLocalMove(first, [this, rest = std::move(path), done = std::move(onComplete)]() mutable {
    DoLocalPath(std::move(rest), std::move(done));
  });
}

void NumberedBrick::PlayTimed(const char* trigger, std::function<void()> onComplete) {
  // Reduced motion keeps the wait (the cascade's timing) and leaves out the squash.
  if (Animator* a = animator_.Get(); a != nullptr && !ReduceMotion::IsOn()) {
    a->SetTrigger(trigger);
  }
  if (onComplete) {
    MoveHelper::DelayedCall(*this, kBrickAnimationSeconds, std::move(onComplete));
  }
}

void NumberedBrick::DoLandingAnimation(std::function<void()> onComplete) { PlayTimed("Land", std::move(onComplete)); }

void NumberedBrick::DoMergingAnimation(std::function<void()> onComplete) { PlayTimed("Merge", std::move(onComplete)); }

void NumberedBrick::DoDestroyAnimation(std::function<void()> onComplete) {
  if (Animator* a = animator_.Get()) {
    a->SetTrigger("Destroy");
  }
  MoveHelper::DelayedCall(*this, kBrickAnimationSeconds, [this, done = std::move(onComplete)] {
    if (done) {
      done();
    }
    Destroy();
  });
}

void NumberedBrick::DoBlinkingAnimation() {
  if (Animator* a = animator_.Get(); a != nullptr && !ReduceMotion::IsOn()) {
    a->SetTrigger("Blink");
  }
}

void NumberedBrick::DoStopBlinking() {
  if (Animator* a = animator_.Get()) {
    a->SetTrigger("Default");
  }
}

void NumberedBrick::DisableNumber() {
  if (Text* text = label.Get()) {
    text->gameObject()->SetActive(false);
  }
}

// ---------------------------------------------------------------- move helper

namespace MoveHelper {

RoutineId DelayedCall(Component& owner, float delay, std::function<void()> onComplete) {
  return owner.StartDelay(delay, [done = std::move(onComplete)] {
    if (done) {
      done();
    }
  });
}

std::function<bool()> DoDelayedCall(float delay, std::function<void()> onComplete) {
  struct State {
    bool started = false;
    float waited = 0;
  };
  auto state = std::make_shared<State>();
  return [state, delay, done = std::move(onComplete)] {
    // The frame in which the wait starts does not count towards it.
    if (!state->started) {
      state->started = true;
      if (delay > 0) {
        return true;
      }
    } else {
      state->waited += Time::deltaTime();
      if (state->waited + kWaitTolerance < delay) {
        return true;
      }
    }
    if (done) {
      done();
    }
    return false;
  };
}

std::function<bool()> DoLerp(Vector2 start, Vector2 target, std::function<void(Vector2)> onUpdate) {
  return Timed(
      kHelperSeconds, nullptr,
      [start, target, onUpdate](float u) {
        if (onUpdate) {
          onUpdate(start + (target - start) * u);
        }
      },
      [target, onUpdate] {
        if (onUpdate) {
          onUpdate(target);
        }
      });
}

std::function<bool()> DoLocalScale(RectTransform& transform, Vector3 scale) {
  Ref<GameObject> owner(&transform.gameObject());
  auto from = std::make_shared<Vector3>();
  return Timed(
      kHelperSeconds,
      [owner, from] {
        if (GameObject* o = owner.Get()) {
          *from = o->transform().localScale;
        }
      },
      [owner, from, scale](float u) {
        if (GameObject* o = owner.Get()) {
          o->transform().localScale = *from + (scale - *from) * u;
        }
      },
      [owner, scale] {
        if (GameObject* o = owner.Get()) {
          o->transform().localScale = scale;
        }
      });
}

}  // namespace MoveHelper

}  // namespace quarrow
