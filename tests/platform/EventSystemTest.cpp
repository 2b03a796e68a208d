// Pointer delivery: topmost hit by drawing order, bubbling to handlers, drag versus click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/UI.h"
#include "platform/World.h"

namespace quarrow {
namespace {

// Writes each event it hears as "name.event" into a log owned by the test. Probes on different
// objects can share one log, so a test compares a single list to check who heard what and in which
// order.
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IDragHandler {
 public:
  explicit Probe(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(const PointerEventData&) override { Add("down"); }
  void OnPointerUp(const PointerEventData& e) override {
    // Names the object under the pointer at release, which may differ from the one hearing the
    // event: "a.up:b" means a was pressed and the pointer let go over b.
    Add(std::string("up") + (e.pointerCurrentRaycast ? ":" + e.pointerCurrentRaycast->name : ":none"));
  }
  void OnPointerClick(const PointerEventData&) override { Add("click"); }
  void OnDrag(const PointerEventData& e) override { Add("drag" + std::to_string(static_cast<int>(e.position.x))); }

 private:
  void Add(const std::string& s) { log_->push_back(gameObject()->name + "." + s); }
  std::vector<std::string>* log_;
};

// Builds a 540 × 960 screen with one canvas that can be hit, and drives it with real pointer and
// key posts. Box makes the targets, and Press, MoveTo and Release each post one event and run one
// frame.
class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::Set(540, 960);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    // Runs a frame before any test acts, so the canvas is set up when the first raycast comes.
    world.Tick(1.0F / 60);
  }
  // The centre is measured from the parent's {0, 0} corner, not from the screen's, which matters
  // for nested boxes. The Image is what a raycast can hit.
  GameObject* Box(const std::string& name, GameObject* parent, Vector2 centre, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().Anchor({0, 0}, size, centre);
    o->AddComponent<Image>();
    return o;
  }
  // Posting only queues the event and the tick delivers it, so the log is complete when the helper
  // returns.
  void Press(Vector2 at) {
    world.PostPointer(PointerAction::Down, at);
    world.Tick(1.0F / 60);
  }
  void MoveTo(Vector2 at) {
    world.PostPointer(PointerAction::Move, at);
    world.Tick(1.0F / 60);
  }
  void Release(Vector2 at) {
    world.PostPointer(PointerAction::Up, at);
    world.Tick(1.0F / 60);
  }

  World world;
  GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

TEST_F(EventSystemTest, LaterSiblingIsHitFirstUnlessAnOverrideCanvasDrawsAbove) {
  // Both boxes fill the same square, so only the drawing order can decide the hit.
  GameObject* below = Box("below", canvas, {100, 100}, {80, 80});
  GameObject* above = Box("above", canvas, {100, 100}, {80, 80});
  EXPECT_EQ(world.RaycastTopmost({100, 100}), above);
  // Lifting the first one onto its own canvas with a higher order puts it on top...
  auto* lifted = below->AddComponent<Canvas>();
  lifted->overrideSorting = true;
  lifted->sortingOrder = 5;
  EXPECT_EQ(world.RaycastTopmost({100, 100}), above) << "a canvas without a raycaster cannot be hit";
  below->AddComponent<GraphicRaycaster>();
  EXPECT_EQ(world.RaycastTopmost({100, 100}), below);
  EXPECT_EQ(world.RaycastTopmost({300, 300}), nullptr);
  // The two boxes leave the raycast by different ways, one by its target flag and one by being
  // inactive. If either way failed, the result would not be null.
  above->GetComponent<Image>()->raycastTarget = false;
  below->SetActive(false);
  EXPECT_EQ(world.RaycastTopmost({100, 100}), nullptr);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlingParent) {
  GameObject* area = Box("area", canvas, {200, 200}, {200, 200});
  area->AddComponent<Probe>(&log);
  // Placed within area, which spans 100 to 300, so the strip covers x from 175 to 225 and is what
  // a press at 210 hits.
  Box("strip", area, {100, 100}, {50, 200});  // a child without handlers
  Press({210, 200});
  Release({212, 200});
  // The release names the strip, the object really hit, although its parent hears all three
  // events.
  EXPECT_EQ(log, (std::vector<std::string>{"area.down", "area.up:strip", "area.click"}));
}

TEST_F(EventSystemTest, ADragSuppressesTheClickAndUpComesFirst) {
  GameObject* area = Box("area", canvas, {270, 480}, {500, 500});
  area->AddComponent<Probe>(&log);
  Press({100, 400});
  MoveTo({105, 400});  // within the drag threshold: no drag yet
  MoveTo({150, 400});
  MoveTo({250, 400});
  Release({250, 400});
  // The move to 105 leaves no entry. The one to 150 is 50 units from the press and starts the
  // drag, and from then on no click can follow.
  EXPECT_EQ(log, (std::vector<std::string>{"area.down", "area.drag150", "area.drag250", "area.up:area"}));
  log.clear();
  Press({100, 400});
  // About 4.5 units from the press, below the drag threshold, so a slightly shaky click still
  // counts.
  MoveTo({104, 402});
  Release({104, 402});
  EXPECT_EQ(log, (std::vector<std::string>{"area.down", "area.up:area", "area.click"}));
}

TEST_F(EventSystemTest, ReleaseOverAnotherObjectIsNoClick) {
  GameObject* a = Box("a", canvas, {100, 100}, {80, 80});
  a->AddComponent<Probe>(&log);
  Box("b", canvas, {300, 100}, {80, 80});
  Press({100, 100});
  Release({300, 100});
  // The release goes to the object that was pressed, even though the pointer is over another one
  // by then.
  EXPECT_EQ(log, (std::vector<std::string>{"a.down", "a.up:b"}));
}

TEST_F(EventSystemTest, EveryHandlerOnTheObjectHearsTheEventInComponentOrder) {
  std::vector<std::string> second;
  GameObject* area = Box("area", canvas, {200, 200}, {100, 100});
  area->AddComponent<Probe>(&log);
  area->AddComponent<Probe>(&second);
  Press({200, 200});
  Release({200, 200});
  // Checked first, because two empty logs would also be equal.
  EXPECT_EQ(log.size(), 3U);
  EXPECT_EQ(second, log);
}

TEST_F(EventSystemTest, AHandlerHasStartedBeforeItsFirstEvent) {
  // A handler sets itself up in Start; a press in the very frame it first runs must find
  // it ready, whether it came with the scene or was added between frames.
  class Ready : public Probe {
   public:
    using Probe::Probe;
    void Start() override { started = true; }
    void OnPointerDown(const PointerEventData& e) override {
      // Remembers the state at the moment of the press. Looking at started afterwards would prove
      // nothing, since Start has run by then in either order.
      startedAtDown = started;
      Probe::OnPointerDown(e);
    }
    bool started = false;
    bool startedAtDown = false;
  };
  SceneManager::Register("Level", [this](Scene&) {
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<GraphicRaycaster>();
    Box("board", c, {200, 200}, {100, 100})->AddComponent<Ready>(&log);
  });
  // The scene load comes first: the second pass looks up "Canvas" by name and adds its box to it,
  // clear of the board, which ends at 250.
  for (const bool fromScene : {true, false}) {
    SCOPED_TRACE(fromScene ? "built by a scene load" : "added between frames");
    log.clear();
    Ready* r = nullptr;
    if (fromScene) {
      // Builds the scene before returning, so the board can be looked up on the next line with no
      // frame in between.
      SceneManager::LoadScene("Level");
      r = GameObject::Find("board")->GetComponent<Ready>();
    } else {
      r = Box("late", GameObject::Find("Canvas"), {400, 400}, {50, 50})->AddComponent<Ready>(&log);
    }
    const Vector2 at = fromScene ? Vector2{200, 200} : Vector2{400, 400};
    // This is the first tick since the handler was made, so its Start and its first event fall
    // into the same frame.
    Press(at);
    Release(at);
    ASSERT_EQ(log.size(), 3U);
    EXPECT_TRUE(r->startedAtDown);
  }
}

TEST_F(EventSystemTest, KeysCountOnlyInTheFrameOfThePress) {
  // Both keys are posted before one tick, so neither press may replace the other.
  world.PostKey(KeyCode::LeftArrow, true);
  world.PostKey(KeyCode::RightArrow, true);
  world.Tick(1.0F / 60);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::RightArrow));
  // A tick without new key events ends the press but not the hold.
  world.Tick(1.0F / 60);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftArrow));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
  world.PostKey(KeyCode::LeftArrow, false);
  world.Tick(1.0F / 60);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
}

}  // namespace
}  // namespace quarrow
