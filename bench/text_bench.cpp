// Texts rasterised by the game's own text rasteriser: a score label from glyphs already
// rendered (what every frame of a changing score costs), a label animating through sizes,
// and the very first text of a run (the font renderer and a face opened, every glyph new).
#include <benchmark/benchmark.h>

#include "platform/paint/TextRasterizer.h"

namespace quarrow {
namespace {

void BM_TextScoreLabelWarm(benchmark::State& state) {
  TextRasterizer text;
  benchmark::DoNotOptimize(text.Render("12,345", 48, true, TextAlign::Center));
  for (auto _ : state) {
    Bitmap image = text.Render("12,345", 48, true, TextAlign::Center);
    benchmark::DoNotOptimize(image.Row(0));
  }
}
BENCHMARK(BM_TextScoreLabelWarm)->Unit(benchmark::kMicrosecond);

// Sizes 40 to 56 in turn, one a call, after a first round has rendered their glyphs.
void BM_TextLabelThroughSizesWarm(benchmark::State& state) {
  TextRasterizer text;
  for (int size = 40; size <= 56; ++size) {
    benchmark::DoNotOptimize(text.Render("Best 2,048", size, false, TextAlign::Center));
  }
  int size = 40;
  for (auto _ : state) {
    Bitmap image = text.Render("Best 2,048", size, false, TextAlign::Center);
    benchmark::DoNotOptimize(image.Row(0));
    size = size == 56 ? 40 : size + 1;
  }
}
BENCHMARK(BM_TextLabelThroughSizesWarm)->Unit(benchmark::kMicrosecond);

// A new rasteriser each time: FreeType started, the face opened (from the file mapped
// once for the process) and set to the size, every glyph loaded, hinted and rendered.
void BM_TextFirstTextCold(benchmark::State& state) {
  for (auto _ : state) {
    TextRasterizer text;
    Bitmap image = text.Render("12,345", 48, true, TextAlign::Center);
    benchmark::DoNotOptimize(image.Row(0));
  }
}
BENCHMARK(BM_TextFirstTextCold)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarrow
