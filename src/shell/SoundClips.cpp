/*
 * Builds four short sound effects from sine waves and noise, sample by sample, and wires them to
 * players in a sound collection. Each recipe function fills a buffer with a waveform shaped by
 * Envelope, MakeClip scales it to a chosen peak and converts it to float, and SynthesizeClip picks
 * recipe and peak for an id. AddSoundCollection gives each AudioSource a loader instead of a clip,
 * so nothing is synthesised until that loader runs. The row index in kSettings links loader, cache
 * slot and pitch range.
 */
#include "shell/SoundClips.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {

constexpr double kRate = kClipSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Raised-cosine attack from silence, exponential decay, raised-cosine fade to silence at
// the end: no step at either edge, so no click.
double Envelope(double t, double length, double attack, double decay, double fade) {
  // The decay also runs during the attack, so the level never reaches 1: Click, with 2 ms attack
  // and 12 ms decay, is at exp(-1/6), about 0.85, when its attack ends.
  double e = std::exp(-t / decay);
  if (t < attack) {
    e *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
  }
  const double left = length - t;
  if (left < fade) {
    // Past the end, left is held at 0 and the factor stays 0; the cosine is even, so a negative
    // left would make the sound swell again.
    e *= 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(left, 0.0) / fade);
  }
  return e;
}

std::vector<double> Buffer(double seconds) {
  // The cast drops a fraction of a sample; 0.25 s gives 11025 zeros.
  return std::vector<double>(static_cast<std::size_t>(seconds * kRate), 0.0);
}

double TimeOf(std::size_t i) { return static_cast<double>(i) / kRate; }

// The share of the gap to its input that a one-pole filter closes per sample: about 0.082 for 600
// Hz. It stays between 0 and 1 for any positive cutoff, so the filter cannot overshoot.
double LowPassCoefficient(double cutoffHz) { return 1.0 - std::exp(-kTwoPi * cutoffHz / kRate); }

// A fixed seed: the burst sounds the same in every run.
class Noise {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The upper 53 bits fit a double exactly; dividing gives [0, 1), which is stretched to [-1,
    // 1).
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

 private:
  // Must not be 0: shifts and XORs would keep it at 0 for good.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::vector<double> Click() {
  constexpr double kLength = 0.06;
  std::vector<double> s = Buffer(kLength);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    const double tone = std::sin(kTwoPi * 2200.0 * t) + 0.3 * std::sin(kTwoPi * 4400.0 * t);
    s[i] = tone * Envelope(t, kLength, 0.002, 0.012, 0.01);
  }
  return s;
}

std::vector<double> Landing() {
  constexpr double kLength = 0.12;
  std::vector<double> s = Buffer(kLength);
  Noise noise;
  // Summed step by step because the frequency changes: the sine of frequency times t would give a
  // different pitch while it falls.
  double phase = 0;
  double thump = 0;
  const double thumpCoefficient = LowPassCoefficient(600.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    // The pitch falls from about 175 Hz to 65 Hz: the body of a soft impact.
    phase += kTwoPi * (65.0 + 110.0 * std::exp(-t / 0.025)) / kRate;
    // The filter carries its value from sample to sample. Its output then fades with a 12 ms decay
    // on top of the 40 ms envelope, so noise colours only the onset.
    thump += thumpCoefficient * (noise.Next() - thump);
    const double body = std::sin(phase) + 0.6 * thump * std::exp(-t / 0.012);
    s[i] = body * Envelope(t, kLength, 0.003, 0.04, 0.015);
  }
  return s;
}

std::vector<double> Merging() {
  constexpr double kLength = 0.25;
  constexpr double kSecondNote = 0.08;
  std::vector<double> s = Buffer(kLength);
  // A bell-like note: the fundamental with a soft octave and an inharmonic partial.
  const auto bell = [](double f, double t) {
    return std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2.0 * f * t) + 0.1 * std::sin(kTwoPi * 2.76 * f * t);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    double v = bell(1046.5, t) * Envelope(t, kLength, 0.003, 0.09, 0.02);
    // The second note starts from its own zero time and gets the remaining length, so it rises
    // from silence at 80 ms and both notes fade out together at 0.25 s. The first is still at
    // about 41% of its level then.
    if (t >= kSecondNote) {
      const double u = t - kSecondNote;
      v += bell(1568.0, u) * Envelope(u, kLength - kSecondNote, 0.003, 0.09, 0.02);
    }
    s[i] = v;
  }
  return s;
}

std::vector<double> Destroying() {
  constexpr double kLength = 0.3;
  std::vector<double> s = Buffer(kLength);
  Noise noise;
  double stage1 = 0;
  double stage2 = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    // A two-pole low pass closing from 5 kHz to 300 Hz turns the hiss into a crumble.
    const double a = LowPassCoefficient(300.0 + 4700.0 * std::exp(-t / 0.06));
    // The coefficient is recomputed for each sample: after 60 ms the cutoff is near 2030 Hz. Both
    // stages share it, the second smoothing the first.
    stage1 += a * (noise.Next() - stage1);
    stage2 += a * (stage1 - stage2);
    const double body = stage2 + 0.25 * std::sin(kTwoPi * 90.0 * t);
    s[i] = body * Envelope(t, kLength, 0.004, 0.1, 0.02);
  }
  return s;
}

std::shared_ptr<const AudioClip> MakeClip(std::string name, const std::vector<double>& samples, double peak) {
  double loudest = 0;
  for (const double v : samples) {
    loudest = std::max(loudest, std::abs(v));
  }
  // A loudest sample of 1.5 and a peak of 0.45 give a gain of 0.3. Empty or silent input gets 0
  // instead of a division by zero.
  const double gain = loudest > 0 ? peak / loudest : 0.0;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = kClipSampleRate;
  clip->samples.reserve(samples.size());
  for (const double v : samples) {
    clip->samples.push_back(static_cast<float>(v * gain));
  }
  return clip;
}

struct SfxSetting {
  SoundId id;
  const char* name;
  float minPitch;
  float maxPitch;
};

// A new SoundId needs a row here to get a player, and a case in SynthesizeClip, or its clip is the
// empty one.
constexpr std::array<SfxSetting, 4> kSettings{{
    {SoundId::Click, "Click", 0.95F, 1.05F},
    {SoundId::Landing, "Landing", 0.95F, 1.05F},
    {SoundId::Merging, "Merging", 1.0F, 1.1F},
    {SoundId::Destroying, "Destroying", 0.9F, 1.05F},
}};

}  // namespace

std::shared_ptr<const AudioClip> SynthesizeClip(SoundId id) {
  switch (id) {
    case SoundId::Click:
      return MakeClip("Click", Click(), 0.45);
    case SoundId::Landing:
      return MakeClip("Landing", Landing(), 0.75);
    case SoundId::Merging:
      return MakeClip("Merging", Merging(), 0.6);
    case SoundId::Destroying:
      return MakeClip("Destroying", Destroying(), 0.7);
  }
  return MakeClip("Silence", {}, 0);
}

namespace {
// The clip of kSettings[i], synthesised on first use and then shared by every collection.
std::shared_ptr<const AudioClip> SharedClip(std::size_t i) {
  // A null entry marks a clip not made yet; the cache holds its clips until the process ends.
  static std::array<std::shared_ptr<const AudioClip>, kSettings.size()> clips;
  if (!clips[i]) {
    clips[i] = SynthesizeClip(kSettings[i].id);
  }
  return clips[i];
}
}  // namespace

SoundCollection* AddSoundCollection(GameObject* owner) {
  // Filled in by the build function below, which captures it by reference.
  SoundCollection* collection = nullptr;
  // Built as one tree so that every field is set before the players are enabled.
  (void)Instantiate(
      [&](GameObject* parent) {
        collection = parent->AddComponent<SoundCollection>();
        for (std::size_t i = 0; i < kSettings.size(); ++i) {
          const SfxSetting& setting = kSettings[i];
          GameObject* child = GameObject::Create(std::string("Sfx") + setting.name, parent);
          auto* source = child->AddComponent<AudioSource>();
          // The index is captured by value because the loader outlives this loop.
          source->loadClip = [i] { return SharedClip(i); };
          auto* player = child->AddComponent<PlaySfx>();
          player->source = source;
          player->minPitch = setting.minPitch;
          player->maxPitch = setting.maxPitch;
          player->playOnAwake = false;
          collection->collection.push_back({setting.id, player});
        }
        return parent;
      },
      owner);
  return collection;
}

}  // namespace quarrow
