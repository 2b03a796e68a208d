// Lifting an element above a full-screen blocker and letting it fall back.
#include "shell/SortingOrderApplier.h"

#include <gtest/gtest.h>

#include "ShellSceneFixture.h"
#include "platform/UI.h"

namespace quarrow {
namespace {

// Checks by raycast at the canvas centre that an element can be lifted above a later full-screen
// sibling and dropped back. Build makes the scene and Topmost names what the ray hits; the test
// runs once with a canvas already on the target and once without. Raising is checked at once,
// lowering after a frame has passed.
class SortingOrderApplierTest : public ShellSceneFixture {
 protected:
  static constexpr Vector2 kCentre{270, 480};

  // A target under a later, full-screen blocker on one canvas. authoredLayer gives the
  // target a canvas and hit tester of its own before the applier arrives.
  SortingOrderApplier* Build(bool authoredLayer) {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
    target = GameObject::Create("Target", root);
    target->transform().Anchor({0.5F, 0.5F}, {100, 100});
    target->AddComponent<Image>();
    if (authoredLayer) {
      target->AddComponent<Canvas>()->sortingOrder = 3;
      target->AddComponent<GraphicRaycaster>();
    }
    // Comes after the target under the same root, so it wins the raycast until the target is
    // raised.
    GameObject* blocker = GameObject::Create("Blocker", root);
    blocker->transform().StretchToParent();
    blocker->AddComponent<Image>();
    auto* applier = target->AddComponent<SortingOrderApplier>();
    Frame();
    return applier;
  }

  [[nodiscard]] std::string Topmost() {
    GameObject* hit = world.RaycastTopmost(kCentre);
    // A miss becomes an empty name, so the comparison fails with readable text instead of
    // dereferencing null.
    return hit != nullptr ? hit->name : "";
  }

  GameObject* target = nullptr;
};

TEST_F(SortingOrderApplierTest, RaisesAboveTheBlockerAndFallsBack) {
  for (const bool authoredLayer : {false, true}) {
    SCOPED_TRACE(authoredLayer ? "authored layer" : "no layer");
    SortingOrderApplier* applier = Build(authoredLayer);
    ASSERT_EQ(Topmost(), "Blocker");

    // The second call must reuse the canvas that is already there, and the later order, 12, wins.
    applier->SetSortingOrder(10);
    applier->SetSortingOrder(12);
    EXPECT_EQ(target->GetComponents<Canvas>().size(), 1U) << "raising twice keeps one layer";
    EXPECT_EQ(Topmost(), "Target");
    EXPECT_EQ(target->GetComponent<Canvas>()->EffectiveSortingOrder(), 12);

    applier->Hide();
    Frame();
    EXPECT_EQ(Topmost(), "Blocker");
    if (authoredLayer) {
      ASSERT_NE(target->GetComponent<Canvas>(), nullptr) << "an authored layer is kept";
      EXPECT_NE(target->GetComponent<GraphicRaycaster>(), nullptr);
      EXPECT_FALSE(target->GetComponent<Canvas>()->overrideSorting);
      EXPECT_EQ(target->GetComponent<Canvas>()->sortingOrder, 3);
    } else {
      EXPECT_EQ(target->GetComponent<Canvas>(), nullptr);
      EXPECT_EQ(target->GetComponent<GraphicRaycaster>(), nullptr);
    }

    applier->SetSortingOrder(10);
    EXPECT_EQ(Topmost(), "Target") << "it can be raised again";
    applier->Hide();
    // The new order has to cancel the pending lowering, or the next frame would still drop the
    // target.
    applier->SetSortingOrder(11);  // lowered and raised within one frame
    Frame();
    EXPECT_EQ(Topmost(), "Target");
    applier->Hide();
    Frame();
    EXPECT_EQ(Topmost(), "Blocker");
    // Takes the whole canvas away, so the second pass does not raycast against leftovers of the
    // first.
    DestroyImmediate(target->parent());
  }
}

}  // namespace
}  // namespace quarrow
