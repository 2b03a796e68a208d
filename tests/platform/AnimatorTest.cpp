// Animation controllers: triggers start clips on scaled time, tracks ease between keys,
// offsets stay relative to where the target stands.
#include "platform/Animator.h"

#include <gtest/gtest.h>

#include <string>

#include "common/WorldFixture.h"
#include "platform/Time.h"
#include "platform/UI.h"

namespace quarrow {
namespace {

// Checks how an animator turns triggers into clip playback: which clip starts, what values its
// tracks give at a given moment and what remains when it ends. The fixture gives a brick with a
// nested label four clips; tests set triggers, step the world and read transforms and image
// colour. SetTrigger only leaves a request that a later frame picks up, so a step or frame must
// follow it. Expected values in mid-clip come from Eased, calculated apart from the animator.
AnimTrack Track(std::string target, AnimProperty p, std::vector<Keyframe> keys) {
  return {std::move(target), p, std::move(keys)};
}

// Smoothstep of the fraction u between a and b.
float Eased(float a, float b, float u) { return a + (b - a) * u * u * (3 - 2 * u); }

class AnimatorTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    brick = GameObject::Create("Brick");
    // A rest position away from the origin lets the tests tell an offset from an absolute
    // position.
    brick->transform().anchoredPosition = {30, 40};
    // The label sits two levels below the brick, so a track naming "Label" needs a search deeper
    // than the direct children.
    label = GameObject::Create("Label", GameObject::Create("Body", brick));
    labelImage = label->AddComponent<Image>();
    animator = brick->AddComponent<Animator>();
    // Grows from nothing and fades its label in over half a second.
    animator->AddClip("Land", {0.5F,
                               false,
                               {Track("", AnimProperty::Scale, {{0, 0}, {0.5F, 1}}),
                                Track("Label", AnimProperty::Alpha, {{0, 0}, {0.5F, 1}})}});
    // Jumps up 20 and stays there.
    animator->AddClip("Lift", {0.5F, false, {Track("", AnimProperty::OffsetY, {{0, 0}, {0.5F, 20}})}});
    animator->AddClip("Spin", {1.0F, true, {Track("Label", AnimProperty::RotationZ, {{0, 0}, {1, 360}})}});
    animator->AddClip("Squash", {0.2F,
                                 false,
                                 {Track("", AnimProperty::ScaleX, {{0, 1}, {0.2F, 1.5F}}),
                                  Track("", AnimProperty::ScaleY, {{0, 1}, {0.2F, 0.5F}}),
                                  Track("", AnimProperty::OffsetX, {{0, 0}, {0.2F, -8}})}});
    // A frame passes before any trigger is set, so the tests begin with the animator already in
    // the running scene.
    Frame();
  }
  RectTransform& rt() { return brick->transform(); }
  void ExpectAt(Vector2 p) {
    EXPECT_NEAR(rt().anchoredPosition.x, p.x, 1e-3);
    EXPECT_NEAR(rt().anchoredPosition.y, p.y, 1e-3);
  }

  GameObject* brick = nullptr;
  GameObject* label = nullptr;
  Image* labelImage = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysTheClipEasedAndHoldsTheLastKey) {
  animator->SetTrigger("Land");
  Step(0.1F);
  EXPECT_TRUE(animator->IsPlaying());
  EXPECT_EQ(animator->CurrentClip(), "Land");
  // 0.1 s of a 0.5 s clip is the fraction 0.2, which eases to 0.04 * 2.6 = 0.104.
  EXPECT_NEAR(rt().localScale.x, Eased(0, 1, 0.2F), 1e-4);
  EXPECT_NEAR(rt().localScale.y, Eased(0, 1, 0.2F), 1e-4);
  EXPECT_NEAR(labelImage->color.a, Eased(0, 1, 0.2F), 1e-4);
  Step(1.0F);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(rt().localScale.x, 1);
  EXPECT_FLOAT_EQ(labelImage->color.a, 1);
}

TEST_F(AnimatorTest, EachAxisTrackMovesOnlyItsAxis) {
  animator->SetTrigger("Squash");
  Step(0.5F);
  EXPECT_FLOAT_EQ(rt().localScale.x, 1.5F);
  EXPECT_FLOAT_EQ(rt().localScale.y, 0.5F);
  // The offset of -8 is added to the rest position: 30 - 8 = 22, while y keeps its 40.
  EXPECT_NEAR(rt().anchoredPosition.x, 22, 1e-4);
  EXPECT_FLOAT_EQ(rt().anchoredPosition.y, 40);
}

TEST_F(AnimatorTest, OnlyTheNewestPendingTriggerPlaysAndResetCancelsIt) {
  struct Case {
    std::vector<std::string> set;
    std::vector<std::string> reset;
    bool plays;
    std::string clip;
  };
  // Triggers do not queue: with "Lift" and "Land" both set, "Land" plays and "Lift" is dropped.
  // Resetting "Land" first makes "Lift" the newest one left.
  const Case cases[] = {
      {{"Land"}, {"Land"}, false, ""},
      {{"Lift", "Land"}, {}, true, "Land"},
      {{"Lift", "Land"}, {"Land"}, true, "Lift"},
      {{"NoSuchClip"}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.back());
    // "Land" animates the scale from zero, so each row starts again from full size.
    rt().localScale = {1, 1, 1};
    for (const auto& s : c.set) {
      animator->SetTrigger(s);
    }
    for (const auto& r : c.reset) {
      animator->ResetTrigger(r);
    }
    Frame();
    EXPECT_EQ(animator->IsPlaying(), c.plays);
    if (c.plays) {
      EXPECT_EQ(animator->CurrentClip(), c.clip);
    }
    Step(1.0F);
    EXPECT_FALSE(animator->IsPlaying()) << "a dropped trigger must not start later";
  }
}

TEST_F(AnimatorTest, OffsetsStayRelativeToTheRestPosition) {
  animator->SetTrigger("Lift");
  Step(1.0F);
  ExpectAt({30, 60});

  // Played again, the clip lifts from where the object rests, not from the held top.
  animator->SetTrigger("Lift");
  Step(0.25F);
  // Halfway through the clip the easing gives 10, so y is 50; starting from the held top would
  // give 70.
  EXPECT_NEAR(rt().anchoredPosition.y, 40 + Eased(0, 20, 0.5F), 1e-3);
  // Interrupted halfway and restarted: still no drift.
  animator->SetTrigger("Lift");
  Step(1.0F);
  ExpectAt({30, 60});

  // Moves made by the game meanwhile are kept.
  animator->SetTrigger("Lift");
  Step(0.25F);
  // At this point y is 50. The game's move makes it 150 and the rest of the clip adds its last 10,
  // giving 160, so the animator must not write back a remembered position.
  rt().anchoredPosition.y += 100;
  rt().anchoredPosition.x = 5;
  Step(1.0F);
  ExpectAt({5, 160});
}

TEST_F(AnimatorTest, LoopingClipWrapsAndKeepsPlaying) {
  animator->SetTrigger("Spin");
  Step(1.25F);
  EXPECT_TRUE(animator->IsPlaying());
  // 1.25 s wraps to 0.25 s of the one-second clip, which eases to 0.15625 of a turn, or 56.25
  // degrees.
  EXPECT_NEAR(label->transform().localEulerAngles.z, Eased(0, 360, 0.25F), 0.05);
}

TEST_F(AnimatorTest, ClipsRunOnScaledTime) {
  Time::SetTimeScale(0.5F);
  animator->SetTrigger("Land");
  // At half speed, 0.25 s advances the clip by 0.125 s, a quarter of its length.
  Step(0.25F);
  EXPECT_NEAR(rt().localScale.x, Eased(0, 1, 0.25F), 1e-4);
  Time::SetTimeScale(0);
  Step(2.0F);
  EXPECT_TRUE(animator->IsPlaying());
  EXPECT_NEAR(rt().localScale.x, Eased(0, 1, 0.25F), 1e-4);
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value()) << "a frozen clip lets the loop sleep";
}

TEST_F(AnimatorTest, PlayingKeepsTheFrameLoopAwakeUntilTheClipEnds) {
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value());
  animator->SetTrigger("Land");
  // Zero asks for a frame at once, while an empty value means that no work is scheduled.
  EXPECT_EQ(world.SecondsUntilNextWork(), 0.0) << "a pending trigger needs a frame";
  Frame();
  EXPECT_EQ(world.SecondsUntilNextWork(), 0.0);
  Step(1.0F);
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value());
}

TEST_F(AnimatorTest, MissingOrDestroyedTargetsAreSkipped) {
  // The track with a living target comes last, so it shows that skipping the other two does not
  // end the clip early.
  animator->AddClip("Ghost", {0.5F,
                              false,
                              {Track("Nobody", AnimProperty::Scale, {{0, 3}}),
                               Track("Label", AnimProperty::Scale, {{0, 0}, {0.5F, 2}}),
                               Track("", AnimProperty::RotationZ, {{0, 0}, {0.5F, 90}})}});
  animator->SetTrigger("Ghost");
  Frame();
  // Destroying the parent takes the label with it while the clip is already running.
  DestroyImmediate(label->parent());
  Step(1.0F);
  EXPECT_FALSE(animator->IsPlaying());
  EXPECT_FLOAT_EQ(rt().localEulerAngles.z, 90);
  // The key of 3 for the missing target must not land on the brick instead.
  EXPECT_FLOAT_EQ(rt().localScale.x, 1);
}

}  // namespace
}  // namespace quarrow
