#pragma once
// Particle effects authored as JSON in assets/Effects/<name>.json and loaded by name
// through the resource store. An effect fills its object's rectangle and plays once.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/UI.h"

namespace quarrow {

struct EffectSpec {
  int count = 16;             // particles
  float duration = 1.0F;      // seconds of scaled time
  std::vector<Color> colors;  // each particle takes one, in turn
  float speedMin = 0.2F;      // fractions of the rectangle's size per second
  float speedMax = 0.6F;
  float sizeMin = 0.06F;  // fractions of the rectangle's width
  float sizeMax = 0.12F;
  float gravity = 0;  // fractions of the height per second²
  float ring = 0;     // alpha of an expanding ring drawn under the particles (0: none)
};

class ParticleEffect : public Graphic {
 public:
  EffectSpec spec;
  void Start() override;
  void Update() override;
  void Draw(RenderBackend& backend) const override;

 private:
  // Positions and velocities in fractions of the rectangle's size (0 … 1 spans it).
  struct Particle {
    Vector2 pos, vel;
    float size;
    Color color;
    float angle;  // degrees
    float spin;   // degrees per second
  };
  std::vector<Particle> particles_;
  float age_ = 0;
};

namespace Effects {
// Reads assets/Effects/<name>.json and registers a template of that name with the resource
// store. The template's object stretches over its parent, or takes the file's optional
// "size" (logical units) centred on it. Throws AssetError naming the file when it is
// missing or malformed.
void Register(const std::string& name);
}  // namespace Effects

}  // namespace quarrow
