/*
 * Pulls samples out of a software voice mixer by hand and compares the floats it writes. Each test
 * builds a mixer with a 100 Hz output, starts very short clips and asks for a few frames, so at a
 * clip rate of 100 and pitch 1 one frame is one clip sample. Playback moves on with the frames
 * mixed, so successive one-frame mixes hear successive positions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sdl/VoiceMixer.h"

namespace quarrow {
namespace {

std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int rate = 100) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->samples = std::move(samples);
  return clip;
}

std::vector<float> Mix(VoiceMixer& m, int frames) {
  // Filled with 99 so that a frame the mixer fails to write shows up instead of passing for
  // silence.
  std::vector<float> out(static_cast<std::size_t>(frames), 99.0F);
  m.Mix(out.data(), frames);
  return out;
}

TEST(VoiceMixerTest, ResamplesLinearlyByPitchAndRate) {
  struct Case {
    int clipRate;
    float pitch;
    std::vector<float> expected;  // output at 100 Hz of the ramp 0, 0.4, 0.8
  };
  // The step through the clip is pitch * clipRate / 100. At pitch 0.5 the fourth frame reads
  // position 1.5, halfway between 0.4 and 0.8, and the sixth reads 2.5, halfway from 0.8 to
  // nothing.
  const Case cases[] = {
      {100, 1, {0, 0.4F, 0.8F, 0, 0}},
      {100, 2, {0, 0.8F, 0, 0, 0}},
      {100, 0.5F, {0, 0.2F, 0.4F, 0.6F, 0.8F, 0.4F, 0}},  // the last sample fades to silence
      {200, 1, {0, 0.8F, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    VoiceMixer mixer(100);
    mixer.Play(Clip({0, 0.4F, 0.8F}, c.clipRate), c.pitch, 1);
    const auto out = Mix(mixer, static_cast<int>(c.expected.size()));
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i], c.expected[i], 1e-5) << "rate " << c.clipRate << " pitch " << c.pitch << " at " << i;
    }
    EXPECT_EQ(mixer.ActiveVoices(), 0);
  }
}

TEST(VoiceMixerTest, VoicesAddUpScaledByVolumeAndMasterAndClamp) {
  VoiceMixer mixer(100);
  mixer.Play(Clip({0.5F, 0.5F}), 1, 1);
  mixer.Play(Clip({0.25F, 0.25F}), 1, 0.5F);
  mixer.SetMasterVolume(0.5F);
  EXPECT_NEAR(Mix(mixer, 1)[0], (0.5F + 0.125F) * 0.5F, 1e-6);
  mixer.SetMasterVolume(1);
  mixer.Play(Clip({0.9F}), 1, 1);
  mixer.Play(Clip({0.9F}), 1, 1);
  // The second samples sum to 0.5 + 0.125 + 0.9 + 0.9 = 2.425, which must come out as 1.
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 1.0F);
}

TEST(VoiceMixerTest, ABusyMixerReplacesTheOldestVoice) {
  VoiceMixer mixer(100);
  mixer.Play(Clip(std::vector<float>(10, 0.01F)), 1, 1);  // the oldest
  for (int i = 1; i < VoiceMixer::kMaxVoices; ++i) {
    mixer.Play(Clip(std::vector<float>(10, 0.0F)), 1, 1);
  }
  EXPECT_EQ(mixer.ActiveVoices(), VoiceMixer::kMaxVoices);
  mixer.Play(Clip(std::vector<float>(10, 0.5F)), 1, 1);
  EXPECT_EQ(mixer.ActiveVoices(), VoiceMixer::kMaxVoices);
  // Had another voice been replaced, the 0.01 of the oldest would still be in the sum and give
  // 0.51.
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 0.5F);
}

TEST(VoiceMixerTest, UnplayableRequestsAreIgnored) {
  VoiceMixer mixer(100);
  mixer.Play(nullptr, 1, 1);
  mixer.Play(Clip({}), 1, 1);
  mixer.Play(Clip({1}), 0, 1);
  mixer.Play(Clip({1}), -1, 1);
  EXPECT_EQ(mixer.ActiveVoices(), 0);
  EXPECT_FLOAT_EQ(Mix(mixer, 1)[0], 0.0F);
}

}  // namespace
}  // namespace quarrow
