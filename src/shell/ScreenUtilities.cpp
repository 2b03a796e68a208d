#include "shell/ScreenUtilities.h"

#include <vector>

#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "progress/GameState.h"
#include "progress/StorageKeys.h"
#include "progress/UserProgress.h"
#include "services/UIController.h"
#include "shell/GameSelector.h"
#include "shell/ReduceMotion.h"

namespace quarrow {

// ---------------------------------------------------------------- Panel

void Panel::Awake() {
  if (Toggle* toggle = showToggle.Get()) {
    toggleConnection_ = toggle->onValueChanged.Connect(Bind(this, &Panel::OnOptionsToggleClick));
  }
  hideConnections_.clear();
  for (const Ref<Button>& ref : hideButtons) {
    if (Button* button = ref.Get()) {
      hideConnections_.push_back(button->onClick.Connect(Bind(this, [this] {
        if (Toggle* toggle = showToggle.Get()) {
          toggle->SetIsOn(false);
        }
      })));
    }
  }
}

void Panel::OnDestroy() {
  toggleConnection_.Disconnect();
  hideConnections_.clear();
}

void Panel::OnOptionsToggleClick(bool value) {
  if (value) {
    Show();
  } else {
    Hide();
  }
}

void Panel::Show() {
  if (GameObject* c = content.Get()) {
    c->SetActive(true);
  }
}

void Panel::Hide() {
  if (GameObject* c = content.Get()) {
    c->SetActive(false);
  }
}

// ---------------------------------------------------------------- Pause

void Pause::OnEnable() { Time::SetTimeScale(0); }
void Pause::OnDisable() { Time::SetTimeScale(1); }

// ---------------------------------------------------------------- QuitButton

void QuitButton::OnClick() { Application::Quit(); }

void QuitButton::Start() {
  if (Button* button = GetComponent<Button>()) {
    button->onClick.Add([] { OnClick(); });
  }
}

// ---------------------------------------------------------------- QuitToggle

void QuitToggle::Update() {
  if (!Input::GetKeyUp(KeyCode::Escape)) {
    return;
  }
  // Follow the toggle when it was switched by other means (a click), so the back key
  // always closes an open menu instead of first "opening" it again.
  if (const Toggle* toggle = GetComponent<Toggle>()) {
    slide = toggle->isOn();
  }
  // With the menu open, the key first closes the panel shown over it, the topmost when
  // there are several.
  if (slide) {
    if (const std::vector<ClosedByBackKey*> panels = FindObjectsOfType<ClosedByBackKey>(); !panels.empty()) {
      panels.back()->gameObject()->SetActive(false);
      return;
    }
  }
  // With the menu closed, the key first cancels an armed booster or closes the buy panel.
  if (!slide) {
    if (GameSelector* selector = FindObjectOfType<GameSelector>(); selector != nullptr && selector->TakeBackKey()) {
      return;
    }
  }
  slide = !slide;
  OnEscap(slide);
}

void QuitToggle::OnEscap(bool value) {
  if (Toggle* toggle = GetComponent<Toggle>()) {
    toggle->SetIsOn(value);
  }
}

// ---------------------------------------------------------------- RestartButton

void RestartButton::OnClick() {
  UserProgress& progress = UserProgress::Current();
  if (GameState* state = progress.GetGameState<GameState>(progress.CurrentGameId())) {
    state->Reset();
  }
  progress.SaveGameState(StorageKeys::PPK_GAME_STATE());
  progress.Save();
  if (Scene* scene = SceneManager::GetActiveScene()) {
    SceneManager::LoadScene(scene->name);
  }
}

void RestartButton::Start() {
  if (Button* button = GetComponent<Button>()) {
    button->onClick.Add([] { OnClick(); });
  }
}

// ---------------------------------------------------------------- OpenUrlButton

void OpenUrlButton::OnClick() {
  // The achievement rewards the click: a link that could not be opened (logged here or by
  // OpenURL) does not take it away.
  if (url.empty()) {
    Debug::LogWarning("OpenUrlButton on " + gameObject()->name + " has no link to open");
  } else if (!Application::IsWebLink(url)) {
    // Only web pages: another scheme (a file, a program's own links) or an option for the
    // handler is not what a player clicking a link expects to start.
    Debug::LogWarning("OpenUrlButton on " + gameObject()->name + " refuses \"" + url +
                      "\": only http and https links are opened");
  } else {
    Application::OpenURL(url);
  }
  UIController::UnlockAchievement(ServiceIds::AchievementOpenLink);
}

void OpenUrlButton::Start() {
  if (Button* button = GetComponent<Button>()) {
    button->onClick.Add(Bind(this, &OpenUrlButton::OnClick));
  }
}

// ---------------------------------------------------------------- SafeArea

void SafeArea::Awake() {
  rectangle = &transform();
  safeArea = Screen::safeArea();
  minAnchor = safeArea.min();
  maxAnchor = safeArea.max();
  const auto width = static_cast<float>(Screen::width());
  const auto height = static_cast<float>(Screen::height());
  if (width <= 0 || height <= 0) {
    return;
  }
  minAnchor.x /= width;
  maxAnchor.x /= width;
  minAnchor.y /= height;
  maxAnchor.y /= height;
  rectangle->anchorMin = minAnchor;
  rectangle->anchorMax = maxAnchor;
}

// ---------------------------------------------------------------- SetCameraToCanvas

Canvas* SetCameraToCanvas::GetCanvas() {
  if (Canvas* cached = canvas.Get()) {
    return cached;
  }
  canvas = gameObject()->GetComponentInChildren<Canvas>(true);
  return canvas.Get();
}

void SetCameraToCanvas::Start() {
  if (Canvas* c = GetCanvas()) {
    c->worldCamera = Camera::main();
  }
}

// ---------------------------------------------------------------- AlphaFlashing

namespace {
constexpr float kFlashLow = 0.1F;
constexpr float kFlashFallSeconds = 0.7F;
}  // namespace

void AlphaFlashing::OnEnable() {
  text = GetComponent<Text>();
  Text* target = text.Get();
  if (target == nullptr) {
    return;
  }
  // Reduced motion: steady and fully visible instead of blinking.
  if (ReduceMotion::IsOn()) {
    target->color.a = 1;
    return;
  }
  alpha = target->color.a;
  fadingIn_ = true;
  blinking = StartRoutine([this] {
    Text* current = text.Get();
    return current != nullptr && Blinking(current);
  });
}

bool AlphaFlashing::Blinking(Text* target) {
  const float dt = Time::deltaTime();
  // Each pass either takes one frame's step or switches phase; the two phases' bounds
  // cannot both be met, so at most two switches happen before a step.
  for (int pass = 0; pass < 3; ++pass) {
    if (fadingIn_) {
      if (alpha < 1) {
        alpha = target->color.a + dt;
        target->color = target->color.WithAlpha(alpha);
        return true;
      }
      fadingIn_ = false;
    } else {
      if (alpha > kFlashLow) {
        alpha -= dt / kFlashFallSeconds;
        target->color = target->color.WithAlpha(alpha);
        return true;
      }
      fadingIn_ = true;
    }
  }
  return true;
}

void AlphaFlashing::OnDisable() {
  if (Text* target = text.Get()) {
    target->color = target->color.WithAlpha(1);
  }
  StopRoutine(blinking);
}

// ---------------------------------------------------------------- Rotate

void Rotate::Start() { angle = transform().localEulerAngles; }

void Rotate::Update() {
  angle.y += Time::deltaTime() * 100;
  transform().localEulerAngles = angle;
  World::Current().KeepAwake();
}

}  // namespace quarrow
