// One headless frame (Tick + Render into a 540 × 960 software surface) of a board-like
// scene: 25 rounded bricks with a number each, a background and a title.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "platform/paint/Offscreen.h"

namespace quarrow {
namespace {

// Builds one fixed scene and times how long it takes to draw again and again. The BenchScene
// constructor creates the objects and the surface, and Frame then advances the world by a sixtieth
// of a second, renders it and reads the pixels. Both benchmarks draw one frame ahead of the timed
// loop, and the second also rewrites a label before each timed frame.
constexpr int kSide = 5;

struct BenchScene {
  BenchScene() {
    SetScreenSize(540, 960);
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>()->backgroundColor = Color::Hex(0x1B1E2B);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* background = GameObject::Create("Background", canvas);
    background->transform().StretchToParent();
    background->AddComponent<Image>()->color = Color::Hex(0x1B1E2B);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        GameObject* brick = GameObject::Create("Brick", canvas);
        // Steps of 100 around the middle index 2 put centres at -200 to 200, leaving gaps of 10
        // between bricks 90 wide.
        brick->transform().Anchor({0.5F, 0.5F}, {90, 90},
                                  {static_cast<float>(x - 2) * 100, static_cast<float>(y - 2) * 100});
        auto* image = brick->AddComponent<Image>();
        image->cornerRadius = 14;
        // The sum stays within 24 bits: x = y = 4 gives the largest, 0xFB473F.
        image->color = Color::Hex(0x3A86FF + static_cast<unsigned>(x * 0x101010 + y * 0x202000));
        GameObject* label = GameObject::Create("Label", brick);
        label->transform().StretchToParent();
        auto* text = label->AddComponent<Text>();
        // % binds tighter than <<, so the shift runs 0 to 15: index 15 gives 65536, index 16
        // starts again at 2.
        text->text = std::to_string(2 << (x + y * kSide) % 16);
        text->bold = true;
        text->shrinkToFit = true;
        labels.push_back(text);
      }
    }
    GameObject* title = GameObject::Create("Title", canvas);
    title->transform().Anchor({0.5F, 0.9F}, {480, 100});
    title->AddComponent<Text>()->text = "Quarrow";
    std::string error;
    offscreen = Offscreen::Create(540, 960, QUARROW_SOURCE_ASSETS_DIR, error);
    if (!offscreen) {
      std::abort();
    }
  }

  void Frame() {
    world.Tick(1.0F / 60);
    world.Render(offscreen->backend());
    benchmark::DoNotOptimize(offscreen->Pixels());  // settles a held-back clear
  }

  World world;
  // Borrowed pointers, row by row from x = 0, y = 0.
  std::vector<Text*> labels;
  std::unique_ptr<Offscreen> offscreen;
};

void BM_HeadlessFrame(benchmark::State& state) {
  BenchScene scene;
  scene.Frame();  // fills the texture caches
  for (auto _ : state) {
    scene.Frame();
  }
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// The same with one label changing every frame, as a running score does.
void BM_HeadlessFrameWithChangingText(benchmark::State& state) {
  BenchScene scene;
  scene.Frame();
  long n = 0;
  for (auto _ : state) {
    // The count never repeats, so each timed frame has a new string to draw.
    scene.labels.front()->text = std::to_string(++n);
    scene.Frame();
  }
}
BENCHMARK(BM_HeadlessFrameWithChangingText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarrow
