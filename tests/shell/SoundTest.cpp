// Sound: random-pitch players, the board's collection, the on/off button and the
// synthesised clips.
#include "shell/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "common/WorldFixture.h"
#include "platform/Audio.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "shell/SoundClips.h"

namespace quarrow {
namespace {

// Tests the path from a sound id to a played clip: players draw a pitch and play their source, a
// collection finds the player for an id, and the button stores the on/off choice and switches the
// mixer. Most checks compare play counts on a source or on the process-wide Audio, so they work
// without an audio device. The clip tests share one table of expected shapes, and a counting
// device is installed only around single plays.
class SoundTest : public test::WorldFixture {
 protected:
  // A player with its own source, configured before it is enabled (as a template is).
  static PlaySfx* MakePlayer(const std::function<void(PlaySfx&)>& configure) {
    // The callback runs inside the builder, before the player wakes. Setting playOnAwake on the
    // finished object would be too late, as the first play would already have happened.
    GameObject* obj = Instantiate(
        [&](GameObject* parent) {
          GameObject* o = GameObject::Create("Sfx", parent);
          auto* player = o->AddComponent<PlaySfx>();
          player->source = o->AddComponent<AudioSource>();
          configure(*player);
          return o;
        },
        nullptr);
    return obj->GetComponent<PlaySfx>();
  }
  static PlaySfx* MakeSilentPlayer() {
    return MakePlayer([](PlaySfx& p) { p.playOnAwake = false; });
  }
};

TEST_F(SoundTest, PitchIsDrawnFromTheClosedRange) {
  struct Case {
    const char* name;
    std::function<void(PlaySfx&)> configure;
    float minPitch, maxPitch;
    bool varies;
  };
  const Case cases[] = {
      {"defaults", [](PlaySfx&) {}, 1.0F, 1.0F, false},
      {"equal bounds", [](PlaySfx& p) { p.minPitch = p.maxPitch = 1.25F; }, 1.25F, 1.25F, false},
      {"a range",
       [](PlaySfx& p) {
         p.minPitch = 0.9F;
         p.maxPitch = 1.1F;
       },
       0.9F, 1.1F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaySfx* player = MakePlayer(c.configure);
    // Read after the player was made, because it may have played once on waking. The difference
    // then counts just the 200 calls of the loop.
    const int playsBefore = player->source->playCount();
    std::set<float> seen;
    // With 200 draws from 0.9 to 1.1 it is practically certain that two pitches differ, while
    // equal bounds must leave a single value in the set.
    for (int i = 0; i < 200; ++i) {
      player->Play();
      const float pitch = player->source->pitch;
      ASSERT_GE(pitch, c.minPitch);
      ASSERT_LE(pitch, c.maxPitch);
      seen.insert(pitch);
    }
    EXPECT_EQ(player->source->playCount() - playsBefore, 200);
    EXPECT_EQ(seen.size() > 1, c.varies);
  }
}

TEST_F(SoundTest, PlayerPlaysEachTimeItIsShownWhenAskedTo) {
  for (const bool playOnAwake : {true, false}) {
    SCOPED_TRACE(playOnAwake ? "plays on awake" : "silent on awake");
    PlaySfx* player = MakePlayer([=](PlaySfx& p) { p.playOnAwake = playOnAwake; });
    EXPECT_EQ(player->source->playCount(), playOnAwake ? 1 : 0);
    // Hiding and showing again triggers another play: the count goes from 1 to 2 with playOnAwake
    // set and stays at 0 without it.
    player->gameObject()->SetActive(false);
    player->gameObject()->SetActive(true);
    EXPECT_EQ(player->source->playCount(), playOnAwake ? 2 : 0);
  }
}

TEST_F(SoundTest, CollectionGivesTheFirstPlayerOfAnIdAndNothingForAMissingOne) {
  PlaySfx* first = MakeSilentPlayer();
  PlaySfx* second = MakeSilentPlayer();
  PlaySfx* landing = MakeSilentPlayer();
  auto* collection = GameObject::Create("Board")->AddComponent<SoundCollection>();
  // Merging is listed twice with Landing between, so a lookup that kept the last match would
  // return the second player and fail.
  collection->collection = {{SoundId::Merging, first}, {SoundId::Landing, landing}, {SoundId::Merging, second}};
  EXPECT_EQ(collection->GetSfx(SoundId::Merging), first);
  EXPECT_EQ(collection->GetSfx(SoundId::Landing), landing);
  EXPECT_EQ(collection->GetSfx(SoundId::Destroying), nullptr);
}

TEST_F(SoundTest, ButtonAppliesTheStoredChoiceAndToggles) {
  struct Case {
    const char* stored;  // null: nothing stored yet
    bool on;
  };
  // The stored text means "sound off" unless it is exactly "0" or absent. "00" counts as off, so
  // the value is compared as text and not as a number.
  const Case cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"yes", false}, {"00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(absent)");
    if (c.stored != nullptr) {
      EXPECT_EQ(PlayerPrefs::SetString(kSfxKey, c.stored), SaveResult::Saved);
    } else {
      EXPECT_EQ(PlayerPrefs::DeleteKey(kSfxKey), SaveResult::Saved);
    }
    // Moves the mixer to a snapshot of another name first, so that a match below proves the button
    // applied its own and did not inherit it from the previous pass.
    AudioMixerSnapshot{"Authored", 0.5F}.TransitionTo(0);

    GameObject* obj = GameObject::Create("SoundButton");
    auto* icon = obj->AddComponent<Image>();
    auto* button = obj->AddComponent<SfxButton>();
    button->icon = icon;
    // Checked before the first frame: adding the component already writes "0" when nothing is
    // stored, and leaves other text such as "yes" as it was.
    EXPECT_EQ(PlayerPrefs::GetString(kSfxKey, "<absent>"), c.stored != nullptr ? c.stored : "0");
    Frame();

    // The flag, the mixer's snapshot, the master volume and the icon must agree after each change.
    const auto expectShows = [&](bool on) {
      EXPECT_EQ(SfxButton::IsOn(), on);
      EXPECT_EQ(AudioMixer::CurrentSnapshot(), on ? button->sfxOn.snapshot.name : button->sfxOff.snapshot.name);
      EXPECT_EQ(AudioMixer::MasterVolume(),
                on ? button->sfxOn.snapshot.masterVolume : button->sfxOff.snapshot.masterVolume);
      EXPECT_EQ(icon->sprite, on ? "SoundOn" : "SoundOff");
    };
    expectShows(c.on);

    // A toggle replaces odd text with a plain digit: "yes" reads as off, so the first call stores
    // "0" and the second "1".
    button->ChangeState();
    EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), c.on ? "1" : "0");
    expectShows(!c.on);
    button->ChangeState();
    EXPECT_EQ(PlayerPrefs::GetString(kSfxKey), c.on ? "0" : "1");
    expectShows(c.on);
    DestroyImmediate(obj);
  }
}

// ---------------------------------------------------------------- synthesised clips

struct ClipShape {
  SoundId id;
  const char* name;
  double minSeconds, maxSeconds;
  // Zero crossings stand in for pitch. A pure tone crosses zero twice per cycle, so 50 to 500
  // crossings a second correspond to about 25 to 250 Hz.
  double minCrossingsPerSecond, maxCrossingsPerSecond;  // how high the clip sounds
};

const ClipShape kClipShapes[] = {
    {SoundId::Click, "Click", 0.03, 0.1, 2500, 10000},
    {SoundId::Landing, "Landing", 0.08, 0.2, 50, 500},
    {SoundId::Merging, "Merging", 0.15, 0.4, 1500, 6000},
    {SoundId::Destroying, "Destroying", 0.2, 0.5, 100, 4000},
};

TEST_F(SoundTest, TheButtonMarksSoundUnavailableOnlyWhenNoDeviceCouldBeOpened) {
  for (const bool unavailable : {true, false}) {
    SCOPED_TRACE(unavailable);
    Audio::SetUnavailable(unavailable);
    ASSERT_EQ(PlayerPrefs::SetString(kSfxKey, "0"), SaveResult::Saved);
    GameObject* obj = GameObject::Create("SoundButton");
    auto* button = obj->AddComponent<SfxButton>();
    button->icon = obj->AddComponent<Image>();
    button->unavailableMark = GameObject::Create("Mark", obj);
    Frame();
    EXPECT_EQ(button->unavailableMark->activeSelf(), unavailable);
    // The stored "0" means on, so one toggle must end at off even where no device exists.
    button->ChangeState();
    EXPECT_EQ(button->unavailableMark->activeSelf(), unavailable) << "a toggle keeps the mark";
    EXPECT_EQ(button->icon->sprite, "SoundOff") << "the choice is still shown and stored";
    DestroyImmediate(obj);
  }
  // The flag is process-wide. The last pass already leaves it false, and this line keeps that so
  // if the cases are reordered.
  Audio::SetUnavailable(false);
}

TEST(SoundClipsTest, ClipsAreShortQuietAtTheEdgesAndDistinct) {
  for (const ClipShape& shape : kClipShapes) {
    SCOPED_TRACE(shape.name);
    const auto clip = SynthesizeClip(shape.id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, shape.name);
    EXPECT_EQ(clip->sampleRate, 44100);
    const auto& s = clip->samples;
    ASSERT_GT(s.size(), 2U);
    // At 44100 samples a second, 4410 samples last 0.1 seconds, the upper limit for Click.
    const double seconds = static_cast<double>(s.size()) / clip->sampleRate;
    EXPECT_GE(seconds, shape.minSeconds);
    EXPECT_LE(seconds, shape.maxSeconds);

    float peak = 0;
    float largestStep = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Has to come before the maximum is taken: std::max(peak, NaN) keeps peak, so a bad sample
      // would otherwise go unnoticed.
      ASSERT_TRUE(std::isfinite(s[i])) << "sample " << i;
      peak = std::max(peak, std::abs(s[i]));
      if (i > 0) {
        // A large jump between neighbouring samples is heard as a click, even when the peak itself
        // is within bounds.
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        // Zero counts as positive here, so a run of zeros after a positive sample adds no
        // crossing.
        if ((s[i - 1] < 0) != (s[i] < 0)) {
          ++crossings;
        }
      }
    }
    EXPECT_LE(peak, 0.8F);
    EXPECT_GE(peak, 0.3F) << "audible";
    EXPECT_LT(std::abs(s.front()), 1e-3F) << "starts at silence";
    EXPECT_LT(std::abs(s.back()), 1e-3F) << "ends at silence";
    EXPECT_LT(largestStep, 0.5F) << "no jump inside the clip";
    const double rate = crossings / seconds;
    EXPECT_GE(rate, shape.minCrossingsPerSecond);
    EXPECT_LE(rate, shape.maxCrossingsPerSecond);
  }
}

TEST_F(SoundTest, BuiltCollectionHasASilentPlayerForEveryId) {
  // The count is shared by the whole process, so only its change since this point says anything
  // about the new board.
  const long playsBefore = Audio::PlayCount();
  GameObject* board = GameObject::Create("Board");
  SoundCollection* collection = AddSoundCollection(board);
  Frame();
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(collection->gameObject(), board);
  EXPECT_EQ(Audio::PlayCount(), playsBefore) << "nothing sounds when the board is built";

  // A second board shows below that players of the same id share one clip across collections.
  SoundCollection* other = AddSoundCollection(GameObject::Create("Board2"));
  // A device that only counts: the clips are made on the first play that reaches one.
  struct CountingDevice final : AudioDevice {
    void Play(std::shared_ptr<const AudioClip> /*clip*/, float /*pitch*/, float /*volume*/) override { ++plays; }
    void SetMasterVolume(float /*volume*/) override {}
    int plays = 0;
  } device;
  // Declared after the device and so destroyed before it. Audio lets go of the pointer while the
  // device still exists, also when an ASSERT leaves the test early.
  struct Uninstall {
    ~Uninstall() { Audio::UseDevice(nullptr); }
  } uninstall;
  for (const ClipShape& shape : kClipShapes) {
    SCOPED_TRACE(shape.name);
    PlaySfx* player = collection->GetSfx(shape.id);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->source.Get(), nullptr);
    EXPECT_EQ(player->gameObject()->parent(), board);
    EXPECT_LE(player->minPitch, player->maxPitch);
    EXPECT_GE(player->minPitch, 0.8F);
    EXPECT_LE(player->maxPitch, 1.2F);
    // No device is installed at this point: the play is counted on the source, but no clip is
    // made.
    player->source->Play();
    EXPECT_EQ(player->source->clip, nullptr) << "a silent play makes no clip";
    Audio::UseDevice(&device);
    player->source->Play();
    Audio::UseDevice(nullptr);
    ASSERT_NE(player->source->clip, nullptr);
    EXPECT_EQ(player->source->clip->name, shape.name);
    AudioSource* twin = other->GetSfx(shape.id)->source.Get();
    Audio::UseDevice(&device);
    twin->Play();
    Audio::UseDevice(nullptr);
    // Compares pointers, so an equal but separately made clip would fail.
    EXPECT_EQ(twin->clip, player->source->clip) << "synthesised once";
    player->Play();
    // The three are the silent play, the one with the device and the one through the player; the
    // twin's play counts on its own source.
    EXPECT_EQ(player->source->playCount(), 3);
  }
  // Each shape reaches the device twice, once from the player and once from its twin, which makes
  // 8 for the four shapes.
  EXPECT_EQ(device.plays, 2 * static_cast<int>(std::size(kClipShapes)));
}

}  // namespace
}  // namespace quarrow
