// Enter presses the default button of the dialog drawn on top; a consumed key reaches no
// later reader, press or release.
#include "platform/DefaultButton.h"

#include <gtest/gtest.h>

#include "common/WorldFixture.h"
#include "platform/UI.h"

namespace quarrow {
namespace {

class DefaultButtonTest : public test::WorldFixture {
 protected:
  struct Dialog {
    GameObject* root;
    Button* button;
    int presses = 0;
  };
  // A dialog on a canvas of its own drawing order, with one default button.
  void AddDialog(Dialog& d, int sortingOrder) {
    d.root = GameObject::Create("Dialog", canvas_);
    auto* c = d.root->AddComponent<Canvas>();
    c->overrideSorting = true;
    c->sortingOrder = sortingOrder;
    GameObject* obj = GameObject::Create("Ok", d.root);
    obj->AddComponent<Image>();
    d.button = obj->AddComponent<Button>();
    d.button->onClick.Add([&d] { ++d.presses; });
    obj->AddComponent<DefaultButton>();
  }
  void Enter() {
    world.PostKey(KeyCode::Return, true);
    Frame();
    world.PostKey(KeyCode::Return, false);
    Frame();
  }
  GameObject* canvas_ = CreateCanvas();
};

TEST_F(DefaultButtonTest, EnterPressesOnlyTheTopDialogsButton) {
  Dialog low;
  Dialog high;
  AddDialog(high, 50);  // first in the hierarchy, drawn on top
  AddDialog(low, 10);
  Frame();
  EXPECT_EQ(DefaultButton::Topmost()->button(), high.button);
  Enter();
  EXPECT_EQ(high.presses, 1);
  EXPECT_EQ(low.presses, 0);

  // The top dialog closes on its press: the same Enter does not go on to the one below.
  high.button->onClick.Add([&high] { high.root->SetActive(false); });
  Enter();
  EXPECT_EQ(high.presses, 2);
  EXPECT_EQ(low.presses, 0);
  Enter();
  EXPECT_EQ(low.presses, 1);

  low.button->interactable = false;
  EXPECT_EQ(DefaultButton::Topmost(), nullptr) << "a button that cannot be pressed is no default";
  Enter();
  EXPECT_EQ(low.presses, 1);
}

TEST_F(DefaultButtonTest, AConsumedKeyHidesItsPressAndItsReleaseFromLaterReaders) {
  struct Reader : Component {
    bool consume = false;
    int downs = 0;
    int ups = 0;
    void Update() override {
      downs += Input::GetKeyDown(KeyCode::Escape) ? 1 : 0;
      ups += Input::GetKeyUp(KeyCode::Escape) ? 1 : 0;
      if (consume && Input::GetKeyDown(KeyCode::Escape)) {
        Input::ConsumeKey(KeyCode::Escape);
      }
    }
  };
  auto* first = GameObject::Create("First")->AddComponent<Reader>();
  auto* later = GameObject::Create("Later")->AddComponent<Reader>();
  first->consume = true;
  Frame();
  world.PostKey(KeyCode::Escape, true);
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape)) << "the key is still held";
  world.PostKey(KeyCode::Escape, false);
  Frame();
  EXPECT_EQ(first->downs, 1);
  EXPECT_EQ(later->downs + later->ups, 0);
  EXPECT_EQ(first->ups, 0) << "the release is gone for everybody";

  first->consume = false;
  world.PostKey(KeyCode::Escape, true);
  Frame();
  world.PostKey(KeyCode::Escape, false);
  Frame();
  EXPECT_EQ(later->downs, 1) << "the next press is everybody's again";
  EXPECT_EQ(later->ups, 1);
}

}  // namespace
}  // namespace quarrow
