// Particle effects: authored files, the templates they register, and what a burst draws.
#include "platform/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/FakeRenderBackend.h"
#include "common/WorldFixture.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace quarrow {
namespace {

using test::FakeRenderBackend;

// The mean of the corners is the middle of the quad however it is turned, so the tests need not
// know a particle's rotation.
Vector2 Centre(const FakeRenderBackend::Call& c) {
  return (c.corners[0] + c.corners[1] + c.corners[2] + c.corners[3]) * 0.25F;
}

class EffectTest : public test::WorldFixture {
 protected:
  // Templates are held by Resources and not by the world, so they are dropped here to keep one
  // test's names out of the next.
  void TearDown() override { Resources::ClearTemplates(); }

  // An effect over a 300 × 300 area whose centre is at (200, 400) on the canvas.
  ParticleEffect* Spawn(const EffectSpec& spec) {
    GameObject* area = GameObject::Create("area", canvas);
    area->transform().Anchor({0, 0}, {300, 300}, {200, 400});
    auto* fx = area->AddComponent<ParticleEffect>();
    // Set before the first frame runs, so the burst starts from this spec and not from the
    // defaults.
    fx->spec = spec;
    return fx;
  }
  // The particle quads of this frame, in spawn order (the ring's quads come first).
  std::vector<FakeRenderBackend::Call> Particles(const ParticleEffect& fx) {
    // A fresh backend holds nothing but this effect's calls.
    FakeRenderBackend backend;
    fx.Draw(backend);
    auto quads = backend.Of(FakeRenderBackend::Kind::Quad);
    // Fewer quads than the count may be drawn, and the smaller number keeps the iterator below
    // from stepping back past the beginning.
    const std::size_t n = std::min(quads.size(), static_cast<std::size_t>(fx.spec.count));
    return {quads.end() - static_cast<std::ptrdiff_t>(n), quads.end()};
  }

  GameObject* canvas = CreateCanvas();
};

TEST_F(EffectTest, ShippedEffectsLoadAndEndBeforeTheirOwnersRemoveThem) {
  // The board removes a blast after 1 s and a coin sparkle after 1.5 s.
  struct Case {
    const char* name;
    float removedAfter;
  };
  for (const Case& c : {Case{"DestroyVFX", 1.0F}, Case{"CoinVFX", 1.5F}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_THROW(Effects::Register(c.name));
    GameObject* obj = Instantiate(Resources::LoadTemplate(c.name), canvas);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->name, c.name);
    auto* fx = obj->GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->raycastTarget) << "an effect must not swallow clicks";
    EXPECT_GT(fx->spec.count, 0);
    EXPECT_FALSE(fx->spec.colors.empty());
    // A longer effect would be cut off in mid-flight when its owner removes it.
    EXPECT_LE(fx->spec.duration, c.removedAfter);
  }
}

TEST_F(EffectTest, TemplateStretchesOverItsParentUnlessTheFileGivesASize) {
  test::TempAssets assets;
  // An empty object is a valid file, since every field has a default. Without a size the effect
  // takes its parent's 300 × 200.
  assets.Write("Effects/Wide.json", "{}");
  assets.Write("Effects/Small.json", R"({"size": [40, 60]})");
  Effects::Register("Wide");
  Effects::Register("Small");
  GameObject* area = GameObject::Create("area", canvas);
  area->transform().Anchor({0, 0}, {300, 200}, {150, 100});
  EXPECT_EQ(Instantiate(Resources::LoadTemplate("Wide"), area)->transform().Size(), (Vector2{300, 200}));
  EXPECT_EQ(Instantiate(Resources::LoadTemplate("Small"), area)->transform().Size(), (Vector2{40, 60}));
}

TEST_F(EffectTest, MalformedFileNamesTheFileAndTheField) {
  test::TempAssets assets;
  struct Case {
    const char* text;
    const char* field;  // a part of the message besides the file name
  };
  // Some rows guard against a value slipping through a conversion. 18446744073709551615 is the
  // largest unsigned 64-bit number and would turn into -1 if narrowed to a signed integer; 1e40
  // and 1e300 are valid doubles but beyond a float. The misspelt "durration" must be refused, not
  // ignored, or the author would silently get the default.
  const Case cases[] = {
      {"{\"count\": 12,", "JSON"},
      {"[1, 2]", "object"},
      {R"({"count": "many"})", "count"},
      {R"({"count": -1})", "count"},
      {R"({"count": 1.5})", "count"},
      {R"({"count": 18446744073709551615})", "count"},
      {R"({"duration": 0})", "duration"},
      {R"({"duration": "long"})", "duration"},
      {R"({"colors": "#FFFFFF"})", "colors"},
      {R"({"colors": ["#FFFFFF", "orange"]})", "colors[1]"},
      {R"({"colors": ["#FFFFFF", "#12345G"]})", "colors[1]"},
      {R"({"speedMin": 0.5, "speedMax": 0.2})", "speedMax"},
      {R"({"sizeMin": -0.1})", "sizeMin"},
      {R"({"ring": 2})", "ring"},
      {R"({"gravity": true})", "gravity"},
      {R"({"size": [10]})", "size"},
      {R"({"size": [10, 0]})", "size"},
      // Beyond any screen: drawn, such an effect overflowed the rasteriser.
      {R"({"size": [10000000, 160]})", "size"},
      {R"({"sizeMax": 1e300})", "sizeMax"},
      {R"({"speedMax": 1000})", "speedMax"},
      {R"({"duration": 1e40})", "duration"},
      {R"({"durration": 1})", "durration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same file is rewritten for each case, so Register has to read it again every time.
    assets.Write("Effects/Broken.json", c.text);
    try {
      Effects::Register("Broken");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Effects/Broken.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
  }
  EXPECT_THROW((void)Resources::LoadTemplate("Broken"), AssetError) << "a bad file registers nothing";
  try {
    Effects::Register("Absent");
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const AssetError& e) {
    // For a missing file the message must hold the full path, which tells where it was looked for.
    EXPECT_NE(std::string(e.what()).find(assets.Path("Effects/Absent.json").string()), std::string::npos);
  }
}

TEST_F(EffectTest, BurstStartsAtTheCentreInTurnColoursAndFadesOut) {
  EffectSpec spec;
  spec.count = 5;
  spec.duration = 1.0F;
  // Two colours for five particles, so they are dealt out in turn: red, green, red, green, red.
  spec.colors = {Color::Hex(0xFF0000), Color::Hex(0x00FF00)};
  spec.ring = 0.5F;
  ParticleEffect* fx = Spawn(spec);
  Frame();

  auto first = Particles(*fx);
  ASSERT_EQ(first.size(), 5U);
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector2 c = Centre(first[i]);
    // The tolerance leaves room for the flight of the first frame.
    EXPECT_NEAR(c.x, 200, 6);
    EXPECT_NEAR(c.y, 400, 6);
    const Color want = spec.colors[i % 2];
    // Alpha is set to 1 before comparing because fading changes it; only the hue is checked here.
    EXPECT_EQ(first[i].color.WithAlpha(1), want);
  }
  FakeRenderBackend backend;
  fx->Draw(backend);
  EXPECT_GT(backend.Of(FakeRenderBackend::Kind::Quad).size(), 5U) << "the ring draws under the particles";

  // Still within the one second of life; the 0.5 s step further down takes the total past it.
  Step(0.6F);
  auto later = Particles(*fx);
  ASSERT_EQ(later.size(), 5U);
  float spread = 0;
  for (std::size_t i = 0; i < later.size(); ++i) {
    EXPECT_LT(later[i].color.a, first[i].color.a);
    const Vector2 d = Centre(later[i]) - Vector2{200, 400};
    spread += std::hypot(d.x, d.y);
  }
  // The mean is tested because a single slow particle may still be near the centre.
  EXPECT_GT(spread / 5, 20) << "particles fly apart";

  Step(0.5F);
  // The backend still holds the calls of the earlier draw, which would spoil the count of zero.
  backend.Reset();
  fx->Draw(backend);
  EXPECT_EQ(backend.DrawCount(), 0U) << "nothing is left after the duration";
}

TEST_F(EffectTest, GravityPullsTheWayItsSignSays) {
  struct Case {
    float gravity;
    int direction;  // -1 falls, +1 rises
  };
  for (const Case& c : {Case{1.0F, -1}, Case{-1.0F, 1}}) {
    SCOPED_TRACE(c.gravity);
    EffectSpec spec;
    spec.count = 3;
    // Without a speed of their own the particles move by gravity alone, so x has to stay at 200.
    spec.speedMin = spec.speedMax = 0;
    spec.gravity = c.gravity;
    ParticleEffect* fx = Spawn(spec);
    Frame();
    Step(0.5F);
    for (const auto& p : Particles(*fx)) {
      // Canvas y counts upwards: above 405 is a rise, below 395 a fall. Anything between gives 0,
      // which matches neither direction, so a particle that hardly moved fails.
      EXPECT_EQ(Centre(p).y > 400 + 5 ? 1 : Centre(p).y < 400 - 5 ? -1 : 0, c.direction);
      EXPECT_NEAR(Centre(p).x, 200, 1e-2);
    }
    DestroyImmediate(fx->gameObject());
  }
}

TEST_F(EffectTest, KeepsTheLoopAwakeOnlyWhileAliveAndFreezesWithTheClock) {
  EffectSpec spec;
  spec.count = 4;
  spec.duration = 0.5F;
  ParticleEffect* fx = Spawn(spec);
  Frame();
  // Zero asks for the next frame at once, while an empty optional means nothing is waiting and the
  // loop may sleep.
  EXPECT_EQ(world.SecondsUntilNextWork(), 0.0);

  // With the clock stopped, the next step passes no effect time. The quads must stay exactly where
  // they are, and the effect must stop asking for frames, as each would look the same.
  Time::SetTimeScale(0);
  const auto before = Particles(*fx);
  Step(0.5F);
  const auto frozen = Particles(*fx);
  ASSERT_EQ(frozen.size(), before.size());
  for (std::size_t i = 0; i < frozen.size(); ++i) {
    EXPECT_EQ(frozen[i].corners, before[i].corners);
  }
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value());

  Time::SetTimeScale(1);
  // Longer than the whole 0.5 s duration, so the effect is over and the loop may sleep although
  // the clock runs again.
  Step(0.6F);
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value());
}

}  // namespace
}  // namespace quarrow
