/*
 * Turns a JSON description into a template for a one-shot burst, then simulates and paints that
 * burst. Register parses and checks the file once, and the template copies the resulting spec into
 * the ParticleEffect it creates, so spawning reads no file. Start throws the particles out from
 * the centre, Update ages and moves them, and Draw works out fade, shrinkage and ring from age_
 * against the duration. Positions stay fractions of the rectangle until Draw, so a burst follows
 * its rectangle when that is resized.
 */
#include "platform/Effect.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <set>

#include "platform/JsonRecord.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace quarrow {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Launch speeds bleed off with this rate (per second), so a burst opens fast and settles.
constexpr float kDrag = 1.5F;
// Particles shrink to this fraction of their size by the end.
constexpr float kEndSize = 0.55F;
// Corner rounding of a particle, as a fraction of its side.
constexpr float kParticleRounding = 0.3F;
// Each segment spans 7.5 degrees, so at a radius of 200 pixels the flat edges stay within half a
// pixel of the true circle.
constexpr int kRingSegments = 48;

Color Tint(Color c, Color tint, float alpha) {
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

Vector2 Rotate(Vector2 v, float degrees) {
  const float rad = degrees * kPi / 180.0F;
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  return {v.x * cs - v.y * sn, v.x * sn + v.y * cs};
}

}  // namespace

void ParticleEffect::Start() {
  particles_.clear();
  age_ = 0;
  // A negative count would turn into an enormous size in the reserve below.
  const int n = std::max(spec.count, 0);
  particles_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float dir = Random::Range(0.0F, 2 * kPi);
    const float speed = Random::Range(spec.speedMin, spec.speedMax);
    Particle p{};
    p.pos = {0.5F, 0.5F};
    // The components are fractions of width and height respectively, so a burst in a 200 by 100
    // rectangle spreads as an ellipse: speed 0.5 is 100 units a second across but 50 upright.
    p.vel = {std::cos(dir) * speed, std::sin(dir) * speed};
    p.size = Random::Range(spec.sizeMin, spec.sizeMax);
    // With three colours, particles 0 to 3 take colours 0, 1, 2, 0. The empty case has to be split
    // off, as it would divide by zero.
    p.color = spec.colors.empty() ? Color{} : spec.colors[static_cast<std::size_t>(i) % spec.colors.size()];
    p.angle = Random::Range(0.0F, 90.0F);
    p.spin = Random::Range(-270.0F, 270.0F);
    particles_.push_back(p);
  }
}

void ParticleEffect::Update() {
  // The particles outlive the step that reaches the duration and are dropped on the next Update;
  // Draw already paints nothing in between.
  if (age_ >= spec.duration) {
    particles_.clear();
    return;
  }
  const float dt = Time::deltaTime();
  age_ += dt;
  // The exponential makes drag independent of frame rate: two steps of 0.05 s damp as much as one
  // of 0.1 s, and about 22% of a launch speed is left after a second.
  const float damping = std::exp(-kDrag * dt);
  for (Particle& p : particles_) {
    p.vel.y -= spec.gravity * dt;
    p.vel = p.vel * damping;
    p.pos = p.pos + p.vel * dt;
    p.angle += p.spin * dt;
  }
  // No request is made once the burst has run out or scaled time stands still, because its picture
  // would no longer change.
  if (age_ < spec.duration && Time::timeScale() > 0 && World::Exists()) {
    World::Current().KeepAwake();
  }
}

void ParticleEffect::Draw(RenderBackend& backend) const {
  // Refusing a duration of zero or less also guards the division by it below.
  if (color.a <= 0 || spec.duration <= 0 || age_ >= spec.duration) {
    return;
  }
  const RectTransform& t = transform();
  const Rect r = t.rect();
  if (r.width <= 0 || r.height <= 0) {
    return;
  }
  const Affine2D m = t.LocalToWorld();
  // Converts local lengths to output pixels for corner radii and the thinnest ring; the smaller
  // axis is used when the scale is uneven. It must be above zero because the ring divides by it.
  const float pixelScale = std::min(m.ScaleX(), m.ScaleY());
  if (pixelScale <= 0) {
    return;
  }
  const float u = std::clamp(age_ / spec.duration, 0.0F, 1.0F);
  const Vector2 centre = r.center();
  const float fade = 1 - u;

  if (spec.ring > 0) {
    // A thin circle opening out with an ease-out, over a faint disc that lights the blast.
    const Color base = spec.colors.empty() ? Color{} : spec.colors.front();
    const float maxRadius = 0.5F * std::min(r.width, r.height);
    const float open = 1 - fade * fade * fade;
    // With a maximum radius of 50 the ring starts at 10; halfway through, open is 0.875 and the
    // radius is already 45.
    const float radius = maxRadius * (0.2F + 0.8F * open);
    // Thins as the burst fades, but not below about one output pixel, so the ring doesn't break up
    // at small scales.
    const float thickness = std::max(maxRadius * 0.14F * fade, 1.0F / pixelScale);
    const float glow = radius * 0.92F;
    const Vector2 disc[4] = {m.Apply(centre + Vector2{-glow, -glow}), m.Apply(centre + Vector2{-glow, glow}),
                             m.Apply(centre + Vector2{glow, glow}), m.Apply(centre + Vector2{glow, -glow})};
    // A corner radius of half the side rounds this square into a disc.
    backend.FillQuad(disc, Tint(base, color, spec.ring * 0.22F * fade * fade), glow * pixelScale);
    const Color ringColor = Tint(base, color, spec.ring * fade * fade);
    // In a tiny rectangle the one-pixel minimum can exceed the radius; the clamp then fills the
    // ring to its centre instead of turning the segments inside out.
    const float inner = std::max(radius - thickness, 0.0F);
    for (int k = 0; k < kRingSegments; ++k) {
      const float a0 = 2 * kPi * static_cast<float>(k) / kRingSegments;
      // Computed just as the next segment computes its a0, so neighbouring quads share an edge
      // without a gap.
      const float a1 = 2 * kPi * static_cast<float>(k + 1) / kRingSegments;
      const Vector2 d0{std::cos(a0), std::sin(a0)};
      const Vector2 d1{std::cos(a1), std::sin(a1)};
      const Vector2 seg[4] = {m.Apply(centre + d0 * inner), m.Apply(centre + d0 * radius),
                              m.Apply(centre + d1 * radius), m.Apply(centre + d1 * inner)};
      backend.FillQuad(seg, ringColor, 0);
    }
  }

  // Bright for most of the life, fading out towards the end.
  const float alpha = 1 - u * u;
  // Halfway through, particles have 0.775 of their size and 0.75 of their alpha.
  const float shrink = 1 - (1 - kEndSize) * u;
  for (const Particle& p : particles_) {
    // Both sides come from the width, which keeps particles square in an oblong rectangle, whereas
    // their positions scale with each axis.
    const float side = p.size * r.width * shrink;
    if (side <= 0) {
      continue;
    }
    const float h = side / 2;
    const Vector2 c{r.x + p.pos.x * r.width, r.y + p.pos.y * r.height};
    const Vector2 q[4] = {m.Apply(c + Rotate({-h, -h}, p.angle)), m.Apply(c + Rotate({-h, h}, p.angle)),
                          m.Apply(c + Rotate({h, h}, p.angle)), m.Apply(c + Rotate({h, -h}, p.angle))};
    backend.FillQuad(q, Tint(p.color, color, alpha), side * kParticleRounding * pixelScale);
  }
}

namespace Effects {

namespace {

// Reads one effect file; every fault throws AssetError naming the file and the field.
class EffectReader {
 public:
  explicit EffectReader(std::string file) : file_(std::move(file)) {}

  // Never returns, which lets the checks below go on to use a value without an else branch.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw AssetError(file_ + ": " + field + ": " + problem);
  }

  struct Result {
    EffectSpec spec;
    std::optional<Vector2> size;  // logical units; none: stretch over the parent
  };

  // Fields the file leaves out keep the defaults of EffectSpec. Range checks run on the final
  // values, defaults included.
  Result Read(const std::string& text) const {
    std::string error;
    const std::optional<Json> root = ParseJsonObject(text, error);
    if (!root) {
      throw AssetError(file_ + ": " + error);
    }
    // A field read below must be listed here too, or files using it are refused. The check makes a
    // misspelt name an error instead of a silently kept default.
    static const std::set<std::string> kKnown{"count",   "duration", "colors",  "speedMin", "speedMax",
                                              "sizeMin", "sizeMax",  "gravity", "ring",     "size"};
    for (const auto& [key, value] : root->items()) {
      if (!kKnown.contains(key)) {
        Fail(key, "unknown field");
      }
    }
    Result out;
    EffectSpec& s = out.spec;
    const Json& j = *root;
    if (const Json* v = Find(j, "count")) {
      if (!v->is_number_integer()) {
        Fail("count", "expected an integer");
      }
      // Unsigned values beyond the signed range come out negative and are refused too.
      const auto n = v->get<std::int64_t>();
      if (n < 0 || n > kMaxCount) {
        Fail("count", "must be 0 … " + std::to_string(kMaxCount));
      }
      s.count = static_cast<int>(n);
    }
    Number(j, "duration", s.duration);
    if (s.duration <= 0) {
      Fail("duration", "must be above 0");
    }
    Number(j, "speedMin", s.speedMin);
    Number(j, "speedMax", s.speedMax);
    Number(j, "sizeMin", s.sizeMin);
    Number(j, "sizeMax", s.sizeMax);
    Number(j, "gravity", s.gravity);
    Number(j, "ring", s.ring);
    if (s.speedMin < 0) {
      Fail("speedMin", "must not be negative");
    }
    // Compared after both are read, so a file giving just speedMin 0.8 fails against the default
    // speedMax of 0.6.
    if (s.speedMax < s.speedMin) {
      Fail("speedMax", "must not be below speedMin");
    }
    if (s.sizeMin < 0) {
      Fail("sizeMin", "must not be negative");
    }
    if (s.sizeMax < s.sizeMin) {
      Fail("sizeMax", "must not be below sizeMin");
    }
    if (s.ring < 0 || s.ring > 1) {
      Fail("ring", "must be 0 … 1");
    }
    if (const Json* v = Find(j, "colors")) {
      if (!v->is_array()) {
        Fail("colors", "expected an array of colours");
      }
      for (std::size_t i = 0; i < v->size(); ++i) {
        s.colors.push_back(ColorValue((*v)[i], "colors[" + std::to_string(i) + "]"));
      }
    }
    if (const Json* v = Find(j, "size")) {
      if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        Fail("size", "expected [width, height]");
      }
      const double w = (*v)[0].get<double>();
      const double h = (*v)[1].get<double>();
      // Phrased as a negated acceptance so that a NaN would be refused too; the bounds are checked
      // before narrowing to float.
      if (!(w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide)) {
        Fail("size", "must be above 0 and at most " + std::to_string(static_cast<int>(kMaxSide)) + " in both axes");
      }
      const Vector2 size{static_cast<float>(w), static_cast<float>(h)};
      out.size = size;
    }
    return out;
  }

 private:
  static constexpr int kMaxCount = 1000;
  // Sizes in logical units, speeds and sizes in fractions of the rectangle: an effect
  // bigger than this would only draw far off the screen, where the rasteriser overflows.
  static constexpr double kMaxSide = 4096;
  // Applies to whatever Number reads, so a duration is capped at 100 seconds as well.
  static constexpr double kMaxMagnitude = 100;

  // Null means the key is absent. A key whose value is a JSON null is still found, and then fails
  // its type check. The pointer is into j and lasts no longer than it does.
  static const Json* Find(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() ? &*it : nullptr;
  }

  // Leaves field untouched when the key is absent, which is how defaults survive.
  void Number(const Json& j, const char* key, float& field) const {
    const Json* v = Find(j, key);
    if (v == nullptr) {
      return;
    }
    if (!v->is_number()) {
      Fail(key, "expected a number");
    }
    // Checked as read: a value beyond a float's range has no float to become.
    const double d = v->get<double>();
    if (!(std::fabs(d) <= kMaxMagnitude)) {
      Fail(key, "out of range (at most " + std::to_string(static_cast<int>(kMaxMagnitude)) + " either way)");
    }
    field = static_cast<float>(d);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
      return c - 'A' + 10;
    }
    return -1;
  }

  Color ColorValue(const Json& v, const std::string& path) const {
    const char* expected = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    if (!v.is_string()) {
      Fail(path, expected);
    }
    const std::string s = v.get<std::string>();
    // These two lengths allow at most eight digits, so the value fits the 32 bits gathered below.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
      Fail(path, "\"" + s + "\": " + expected);
    }
    std::uint32_t bits = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) {
        Fail(path, "\"" + s + "\": " + expected);
      }
      bits = (bits << 4U) | static_cast<std::uint32_t>(d);
    }
    // Six digits get an opaque alpha appended: "#FF8000" becomes FF8000FF, giving red 1, green
    // 128/255 (about 0.5), blue 0 and alpha 1.
    if (s.size() == 7) {
      bits = (bits << 8U) | 0xFFU;
    }
    const auto channel = [bits](unsigned shift) { return static_cast<float>((bits >> shift) & 0xFFU) / 255.0F; };
    return {channel(24), channel(16), channel(8), channel(0)};
  }

  std::string file_;
};

}  // namespace

void Register(const std::string& name) {
  const std::string file = "Effects/" + name + ".json";
  // Read before anything is registered, so a faulty file throws without leaving a template behind.
  const EffectReader::Result read = EffectReader(file).Read(Resources::LoadText(file));
  // Captures copies because the template is called after this function's locals are gone.
  Resources::RegisterTemplate(name, [name, spec = read.spec, size = read.size](GameObject* parent) {
    GameObject* obj = GameObject::Create(name, parent);
    if (size) {
      obj->transform().Anchor({0.5F, 0.5F}, *size);
    } else {
      obj->transform().StretchToParent();
    }
    auto* fx = obj->AddComponent<ParticleEffect>();
    // Must be in place before Start runs, since Start creates the particles from it.
    fx->spec = spec;
    fx->raycastTarget = false;  // a blast must not swallow the clicks under it
    return obj;
  });
}

}  // namespace Effects

}  // namespace quarrow
