// Audio front: sources forward clip, pitch and volume to the device; mixer states switch at once.
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/WorldFixture.h"

namespace quarrow {
namespace {

// Checks what the audio front passes on to an output device, with a fake that records plays and
// master volumes instead of making sound. Sources and mixer snapshots act through process-wide
// state, so the device is plugged in by pointer and unplugged at teardown. Play counts and mixer
// state must advance even with no device attached.
class FakeAudioDevice : public AudioDevice {
 public:
  struct PlayCall {
    // Sharing ownership keeps the clip alive for as long as the record does.
    std::shared_ptr<const AudioClip> clip;
    float pitch;
    float volume;
  };
  void Play(std::shared_ptr<const AudioClip> clip, float pitch, float volume) override {
    plays.push_back({std::move(clip), pitch, volume});
  }
  void SetMasterVolume(float volume) override { masterVolumes.push_back(volume); }
  std::vector<PlayCall> plays;
  std::vector<float> masterVolumes;
};

class AudioTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    clip = std::make_shared<AudioClip>();
    clip->name = "Landing";
    source = GameObject::Create("sfx")->AddComponent<AudioSource>();
  }
  void TearDown() override { Audio::UseDevice(nullptr); }  // the device dies with the test
  std::shared_ptr<AudioClip> clip;
  AudioSource* source = nullptr;
  FakeAudioDevice device;
};

TEST_F(AudioTest, PlayForwardsClipPitchAndVolumeAndIsCountedEvenWhenSilent) {
  struct Case {
    bool withDevice;
    bool withClip;
    bool reachesDevice;
  };
  // A play reaches the device only when both device and clip are present, but all three rows must
  // raise the counters.
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.withDevice ? "device" : "silent") + (c.withClip ? " with clip" : " without clip"));
    device.plays.clear();
    Audio::UseDevice(c.withDevice ? &device : nullptr);
    source->clip = c.withClip ? clip : nullptr;
    source->pitch = 1.25F;
    source->volume = 0.5F;
    // The process-wide count may already include plays from earlier rows or tests, so only its
    // growth is checked.
    const long before = Audio::PlayCount();
    const int ownBefore = source->playCount();
    source->Play();
    EXPECT_EQ(Audio::PlayCount(), before + 1);
    EXPECT_EQ(source->playCount(), ownBefore + 1);
    ASSERT_EQ(device.plays.size(), c.reachesDevice ? 1U : 0U);
    if (c.reachesDevice) {
      // This compares pointers: the device must get the very clip set on the source, not a copy.
      EXPECT_EQ(device.plays[0].clip, clip);
      EXPECT_FLOAT_EQ(device.plays[0].pitch, 1.25F);
      EXPECT_FLOAT_EQ(device.plays[0].volume, 0.5F);
    }
  }
}

TEST_F(AudioTest, SnapshotSwitchesTheMixerAtOnceAndReachesALaterDevice) {
  const AudioMixerSnapshot off{"SfxOff", 0.0F};
  const AudioMixerSnapshot on{"SfxOn", 0.8F};

  off.TransitionTo(0);  // no device yet
  EXPECT_EQ(AudioMixer::CurrentSnapshot(), "SfxOff");
  EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 0.0F);

  // Plugging in a device must hand it the current master volume, here 0, without a further
  // transition.
  Audio::UseDevice(&device);
  ASSERT_FALSE(device.masterVolumes.empty()) << "a device opened later must hear the current state";
  EXPECT_FLOAT_EQ(device.masterVolumes.back(), 0.0F);

  on.TransitionTo(0);
  EXPECT_EQ(AudioMixer::CurrentSnapshot(), "SfxOn");
  EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 0.8F);
  // No frame runs after the transition, so the device must have heard 0.8 during the call itself.
  EXPECT_FLOAT_EQ(device.masterVolumes.back(), 0.8F);
}

}  // namespace
}  // namespace quarrow
