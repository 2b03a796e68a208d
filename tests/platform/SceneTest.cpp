// The object model: lifecycle order, references, destruction, routines, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"

namespace quarrow {
namespace {

// One log shared by all recorders, so that the order of calls across different components and
// objects can be compared as a single list.
std::vector<std::string> gCalls;

// Appends its id and the callback's name to gCalls on each lifecycle call. A subclass that
// overrides a callback must call the Recorder version to stay in the log.
class Recorder : public Component {
 public:
  explicit Recorder(std::string id) : id_(std::move(id)) {}
  void Awake() override { gCalls.push_back(id_ + ".Awake"); }
  void OnEnable() override { gCalls.push_back(id_ + ".OnEnable"); }
  void Start() override { gCalls.push_back(id_ + ".Start"); }
  void Update() override { gCalls.push_back(id_ + ".Update"); }
  void OnDisable() override { gCalls.push_back(id_ + ".OnDisable"); }
  void OnDestroy() override { gCalls.push_back(id_ + ".OnDestroy"); }
  int field = 0;

 private:
  std::string id_;
};

// Gives each test its own World and an empty log. Frame advances that world by one tick, by
// default 1/60 s, and delays in the tests are worked out in such frames.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  void Frame(float dt = 1.0F / 60) { world.Tick(dt); }
  World world;
};

TEST_F(SceneTest, LifecycleRunsInEngineOrder) {
  GameObject* obj = GameObject::Create("a");
  obj->AddComponent<Recorder>("r");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Frame();
  Frame();
  obj->SetActive(false);
  obj->SetActive(true);
  Destroy(obj);
  EXPECT_TRUE(Object::IsAlive(obj->Handle())) << "a plain destroy waits for the end of the frame";
  Frame();
  // Start appears once although the object was enabled twice. The object still gets one Update in
  // the frame that destroys it, and OnDisable comes before OnDestroy.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update", "r.OnDisable",
                                              "r.OnEnable", "r.Update", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(SceneTest, InactiveObjectAwakesButWaitsForActivation) {
  GameObject* parent = GameObject::Create("p");
  // Only the parent is switched off; the child's own flag stays on, so the test covers inactivity
  // that is inherited.
  parent->SetActive(false);
  GameObject* child = GameObject::Create("c", parent);
  child->AddComponent<Recorder>("r");
  Frame();
  // Awake does not depend on activity, while OnEnable and Start do, and even a full frame does not
  // bring them.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake"}));
  parent->SetActive(true);
  Frame();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(SceneTest, DisabledComponentGetsNoStartOrUpdate) {
  auto* r = GameObject::Create("a")->AddComponent<Recorder>("r");
  // AddComponent has already run Awake and OnEnable here, which is why the expected log has an
  // OnDisable before the first frame.
  r->SetEnabled(false);
  Frame();
  r->SetEnabled(true);
  Frame();
  EXPECT_EQ(gCalls,
            (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(SceneTest, TemplateBuildDefersAwakeUntilFieldsAreSet) {
  int seenField = -1;
  class Reader : public Component {
   public:
    explicit Reader(int* out) : out_(out) {}
    // Copies the field out at the moment Awake runs, so the test sees what the component saw and
    // not what was assigned later.
    void Awake() override { *out_ = value; }
    int value = 0;

   private:
    int* out_;
  };
  Template t = [&](GameObject* parent) {
    GameObject* root = GameObject::Create("root", parent);
    // The value is set on the pointer AddComponent returns. An immediate Awake would have stored 0
    // in seenField.
    root->AddComponent<Reader>(&seenField)->value = 42;
    return root;
  };
  GameObject* holder = GameObject::Create("holder");
  GameObject* a = Instantiate(t, holder);
  GameObject* b = Instantiate(t, holder);
  EXPECT_EQ(seenField, 42);
  EXPECT_NE(a, b);
  EXPECT_EQ(holder->childCount(), 2);
}

TEST_F(SceneTest, AnAwakeThatBuildsATemplateLeavesTheRestOfItsBuildAwakeAndEnabled) {
  // The builder's Awake instantiates two templates (two nested builds, each ending before
  // the outer pass has reached the components queued after the builder).
  class Builder : public Recorder {
   public:
    Builder() : Recorder("builder") {}
    void Awake() override {
      Recorder::Awake();
      // Two nested builds are used so that the second one also starts while the outer pass is
      // still waking components.
      for (const char* id : {"n1", "n2"}) {
        Instantiate(
            [id](GameObject* parent) {
              GameObject* o = GameObject::Create(id, parent);
              o->AddComponent<Recorder>(id);
              return o;
            },
            gameObject());
      }
    }
  };
  Instantiate(
      [](GameObject* parent) {
        GameObject* root = GameObject::Create("root", parent);
        root->AddComponent<Builder>();
        // Queued behind the builder, this component shows whether the outer pass carries on after
        // the nested builds have ended.
        root->AddComponent<Recorder>("after");
        return root;
      },
      nullptr);
  // Both nested recorders get Awake and OnEnable inside the builder's Awake, so they come before
  // builder.OnEnable. The last two entries would be missing if a nested build dropped the rest of
  // the outer queue.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"builder.Awake", "n1.Awake", "n1.OnEnable", "n2.Awake", "n2.OnEnable",
                                              "builder.OnEnable", "after.Awake", "after.OnEnable"}));
}

TEST_F(SceneTest, RefsTurnNullWhenTargetIsDestroyed) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", parent);
  Ref<GameObject> childRef(child);
  Ref<Recorder> compRef(child->AddComponent<Recorder>("r"));
  // Destroying the parent takes the child and its component along, so both references must turn
  // null although neither target was named.
  DestroyImmediate(parent);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(compRef.Get(), nullptr);
  // A new object may reuse the slot; the old reference must not see it.
  GameObject* fresh = GameObject::Create("fresh");
  // Checked again after the new object exists, because a reference that compared only slots could
  // now point at it.
  EXPECT_FALSE(childRef);
  EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(SceneTest, DestroyedComponentLeavesAtTheEndOfTheFrame) {
  // The component's own OnDestroy may take its object along at once.
  class Leaver : public Recorder {
   public:
    Leaver(std::string id, bool takesObject) : Recorder(std::move(id)), takesObject_(takesObject) {}
    void OnDestroy() override {
      // Logged first, because destroying the object below also adds the other recorder's calls to
      // the log.
      Recorder::OnDestroy();
      if (takesObject_) {
        DestroyImmediate(gameObject());
      }
    }

   private:
    bool takesObject_;
  };
  for (const bool takesObject : {false, true}) {
    SCOPED_TRACE(takesObject ? "OnDestroy destroys the object" : "the object stays");
    gCalls.clear();
    GameObject* obj = GameObject::Create("a");
    Ref<GameObject> objRef(obj);
    Ref<Leaver> leaver(obj->AddComponent<Leaver>("l", takesObject));
    Ref<Recorder> other(obj->AddComponent<Recorder>("o"));
    Frame();
    // Drops the Awake, OnEnable and Start entries, so the expected list covers just the frame of
    // the destroy.
    gCalls.clear();
    Destroy(leaver.Get());
    EXPECT_TRUE(leaver) << "a plain destroy waits for the end of the frame";
    Frame();
    EXPECT_FALSE(leaver);
    // The other recorder shares the fate of the object: both stay when takesObject is false and
    // both go when it is true.
    EXPECT_EQ(objRef.Get() != nullptr, !takesObject);
    EXPECT_EQ(other.Get() != nullptr, !takesObject);
    std::vector<std::string> want{"l.Update", "o.Update", "l.OnDisable", "l.OnDestroy"};
    if (takesObject) {
      // The second recorder is torn down only after the first has logged its OnDestroy, since that
      // call is what destroys the object.
      want.insert(want.end(), {"o.OnDisable", "o.OnDestroy"});
    }
    EXPECT_EQ(gCalls, want);
    if (!takesObject) {
      // The raw pointer obj may be used only in this branch; in the other case the object is
      // already gone.
      EXPECT_EQ(obj->GetComponent<Leaver>(), nullptr);
      EXPECT_EQ(obj->components().size(), 1U);
      // Left alive, the recorder "o" would add its own Update to the log of the next pass.
      DestroyImmediate(obj);
    }
  }
}

TEST_F(SceneTest, DelayedDestroyUsesScaledTime) {
  GameObject* obj = GameObject::Create("a");
  Ref<GameObject> ref(obj);
  Destroy(obj, 0.5F);
  // The delay of 0.5 s is 30 frames of 1/60 s, so after 29 of them one frame is still to go.
  for (int i = 0; i < 29; ++i) {
    Frame();
  }
  EXPECT_TRUE(ref);
  Time::SetTimeScale(0);
  for (int i = 0; i < 100; ++i) {
    Frame();
  }
  EXPECT_TRUE(ref) << "a paused game does not count towards the delay";
  Time::SetTimeScale(1);
  // The 30th frame that counts. The 100 paused ones would have covered the delay three times over
  // had they counted.
  Frame();
  EXPECT_FALSE(ref);
}

TEST_F(SceneTest, FindsByNameTagAndTypeInHierarchyOrder) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a);
  b->tag = "Square";
  GameObject* c = GameObject::Create("b");
  // This object is also named "b" but is a root created after a. A walk that goes down into
  // children first meets the child b before it, so Find must return that one.
  c->tag = "Square";
  c->AddComponent<Recorder>("rc");
  GameObject* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  EXPECT_EQ(GameObject::Find("b"), b);
  EXPECT_EQ(GameObject::Find("hidden"), nullptr);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Square"), (std::vector<GameObject*>{b, c}));
  EXPECT_EQ(FindObjectOfType<Recorder>(), c->GetComponent<Recorder>());

  // While an object is torn down, its components already destroyed are not found, whether
  // they were enabled or not.
  class Looker : public Component {
   public:
    explicit Looker(std::vector<Recorder*>* out) : out_(out) {}
    // Runs the search in the middle of the teardown, when some components of the object are
    // already destroyed and the object itself is not yet gone.
    void OnDestroy() override { *out_ = FindObjectsOfType<Recorder>(); }

   private:
    std::vector<Recorder*>* out_;
  };
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    GameObject* d = GameObject::Create("d");
    // Added before the Looker, so it has already been destroyed when the Looker's OnDestroy
    // searches.
    d->AddComponent<Recorder>("rd")->SetEnabled(enabled);
    std::vector<Recorder*> seen;
    d->AddComponent<Looker>(&seen);
    DestroyImmediate(d);
    // Only the recorder on c may be found. The disabled case is tried as well, because a component
    // that is off could be left out of the cleanup that an enabled one gets.
    EXPECT_EQ(seen, (std::vector<Recorder*>{c->GetComponent<Recorder>()}));
  }
}

class Owner : public Component {};

TEST_F(SceneTest, RoutinesStepEachFrameAndStopWithTheirOwner) {
  auto* owner = GameObject::Create("o")->AddComponent<Owner>();
  int steps = 0;
  // A routine goes on while its function returns true. The limit of 100 is far beyond the frames
  // run here, so the routine does not end by itself.
  owner->StartRoutine([&] { return ++steps < 100; });
  EXPECT_EQ(steps, 1) << "the first step runs at once";
  Frame();
  Frame();
  // One step at the start and one for each of the two frames.
  EXPECT_EQ(steps, 3);
  owner->gameObject()->SetActive(false);
  // Reactivating must not resume the routine, so the count has to stay at 3 in the next frame.
  owner->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(steps, 3) << "deactivating the object ends its routines";

  bool fired = false;
  owner->StartDelay(0.1F, [&] { fired = true; });
  Destroy(owner->gameObject());
  // The delay of 0.1 s is 6 frames; 20 frames would give the call ample time to fire if it had
  // survived.
  for (int i = 0; i < 20; ++i) {
    Frame();
  }
  EXPECT_FALSE(fired) << "destroying the owner cancels its delayed calls";
}

TEST_F(SceneTest, WorkStartedInsideAFrameCountsFromTheNextOne) {
  // Whether a routine, a delayed call or a timed destroy is asked for between frames or
  // by an Update, the time of the frame already under way does not count towards it.
  class Starter : public Component {
   public:
    void Update() override {
      // The flag lets the test choose the frame in which Update starts the work, and clearing it
      // below keeps the work from starting again in later frames.
      if (go) {
        Begin();
      }
      go = false;
    }
    // Starts all three kinds of timed work at the same moment. Both waits last three frames, so
    // the delayed call and the destroy are expected in the same frame.
    void Begin() {
      StartRoutine([this] {
        ++steps;
        return true;
      });
      StartDelay(3.0F / 60, [this] { ++fired; });
      Destroy(doomed, 3.0F / 60);
    }
    bool go = false;
    int steps = 0;
    int fired = 0;
    GameObject* doomed = nullptr;
  };
  for (const bool fromUpdate : {false, true}) {
    SCOPED_TRACE(fromUpdate ? "asked in Update" : "asked between frames");
    auto* s = GameObject::Create("s")->AddComponent<Starter>();
    s->doomed = GameObject::Create("doomed");
    Ref<GameObject> doomed(s->doomed);
    // Lets the new component get its Start and a first Update before the frames that are measured.
    Frame();
    if (fromUpdate) {
      s->go = true;
    } else {
      s->Begin();
    }
    Frame();
    // Asked between frames, the frame just run is the first one of the wait.
    const int first = fromUpdate ? 1 : 2;
    // Asked between frames, the routine has stepped at once and again in the frame just run, which
    // makes 2. Asked in Update, it has stepped just once.
    EXPECT_EQ(s->steps, first) << "one step at once and none more in the same frame";
    Frame();
    EXPECT_EQ(s->steps, first + 1);
    EXPECT_EQ(s->fired, 0);
    EXPECT_TRUE(doomed);
    if (fromUpdate) {
      // The frame in which Update asked does not count, so this case needs one more frame to reach
      // two thirds of its wait.
      Frame();
    }
    EXPECT_EQ(s->fired, 0);
    EXPECT_TRUE(doomed);
    Frame();
    EXPECT_EQ(s->fired, 1) << "three frames of 1/60 s";
    EXPECT_FALSE(doomed);
    // The routine returns true without end, so destroying its owner is what stops it before the
    // next case.
    DestroyImmediate(s->gameObject());
  }
}

TEST_F(SceneTest, ScaledWaitsPauseAtTimeScaleZero) {
  auto* owner = GameObject::Create("o")->AddComponent<Owner>();
  int scaledFired = 0;
  int realFired = 0;
  owner->StartDelay(0.25F, [&] { ++scaledFired; });
  owner->StartDelay(
      0.25F, [&] { ++realFired; }, /*scaled=*/false);
  Time::SetTimeScale(0);
  // These 30 frames are 0.5 s of unscaled time, enough for the real delay of 0.25 s, while the
  // scaled one does not move.
  for (int i = 0; i < 30; ++i) {
    Frame();
  }
  EXPECT_EQ(scaledFired, 0);
  EXPECT_EQ(realFired, 1);
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value()) << "nothing can wake a paused wait";
  Time::SetTimeScale(1);
  ASSERT_TRUE(world.SecondsUntilNextWork().has_value());
  // The full 0.25 s is still left, which shows that the paused frames took nothing off the wait.
  EXPECT_NEAR(*world.SecondsUntilNextWork(), 0.25, 1e-6);
  // 14 frames make about 0.233 s, just short of the delay; the next frame completes it.
  for (int i = 0; i < 14; ++i) {
    Frame();
  }
  EXPECT_EQ(scaledFired, 0);
  Frame();
  EXPECT_EQ(scaledFired, 1) << "0.25 s is 15 frames of 1/60 s";
}

TEST_F(SceneTest, InvokeByNameCanBeCancelled) {
  auto* owner = GameObject::Create("o")->AddComponent<Owner>();
  int calls = 0;
  owner->Invoke("Hide", 0.1F, [&] { ++calls; });
  // Adds 10 where the other call adds 1, so the total tells which of them ran: 10 means this one
  // alone, 11 would mean both.
  owner->Invoke("Other", 0.1F, [&] { calls += 10; });
  EXPECT_TRUE(owner->IsInvoking("Hide"));
  owner->CancelInvoke("Hide");
  EXPECT_FALSE(owner->IsInvoking("Hide"));
  // Ten frames are about 0.167 s, past the delay of both calls.
  for (int i = 0; i < 10; ++i) {
    Frame();
  }
  EXPECT_EQ(calls, 10);
}

TEST_F(SceneTest, SceneReloadKeepsPersistentObjects) {
  int builds = 0;
  SceneManager::Register("Game", [&](Scene&) {
    ++builds;
    GameObject::Create("level")->AddComponent<Recorder>("level");
  });
  SceneManager::LoadScene("Game");
  GameObject* keeper = GameObject::Create("keeper");
  DontDestroyOnLoad(keeper);
  Ref<GameObject> keeperRef(keeper);
  // The level is found right after LoadScene returns: outside a frame, the load has already built
  // the scene.
  Ref<GameObject> levelRef(GameObject::Find("level"));
  Frame();
  SceneManager::LoadScene("Game");
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(keeperRef);
  EXPECT_FALSE(levelRef);
  // This is the level made by the second build, as the reference to the first one is already null.
  EXPECT_NE(GameObject::Find("level"), nullptr);
  EXPECT_EQ(GameObject::Find("keeper"), keeper);

  // A subtree moved under a kept object is kept with everything below it.
  GameObject* branch = GameObject::Create("branch");
  // The leaf sits two levels below the object being moved, so the check on its scene shows that
  // the change reaches the whole subtree and not just the direct children.
  GameObject* leaf = GameObject::Create("leaf", GameObject::Create("twig", branch));
  branch->SetParent(keeper);
  EXPECT_EQ(leaf->scene(), &world.PersistentScene());
  SceneManager::LoadScene("Game");
  ASSERT_TRUE(keeperRef);
  // Detaching a kept object makes it a root of the persistent scene, placed last, and does not
  // return it to the active scene.
  leaf->SetParent(nullptr);
  EXPECT_EQ(leaf->scene(), &world.PersistentScene());
  EXPECT_EQ(world.PersistentScene().roots().back().get(), leaf);
}

TEST_F(SceneTest, LoadRequestedDuringAFrameWaitsForItsEnd) {
  SceneManager::Register("Game", [](Scene&) { GameObject::Create("level"); });
  SceneManager::LoadScene("Game");
  class Reloader : public Component {
   public:
    void Update() override {
      SceneManager::LoadScene("Game");
      stillHere = GameObject::Find("level") != nullptr;
    }
    bool stillHere = false;
  };
  // The component sits on an object of the scene it reloads, so it goes away with that scene. The
  // builder does not add another one, so the next frame asks for no further load.
  auto* r = GameObject::Find("level")->AddComponent<Reloader>();
  // The raw pointer is stale once the frame has run, so the outcome is read through the reference.
  Ref<Reloader> ref(r);
  Frame();
  EXPECT_FALSE(ref) << "the old scene is gone after the frame";
  EXPECT_NE(GameObject::Find("level"), nullptr);
}

// The frame after a reload is drawn at once: everything the load built has had its Start
// when the frame that asked for the load ends, and its first Update comes with the next one.
TEST_F(SceneTest, WhatAReloadBuildsStartsBeforeTheFrameEnds) {
  SceneManager::Register("Game", [](Scene&) { GameObject::Create("level")->AddComponent<Recorder>("level"); });
  SceneManager::LoadScene("Game");
  class Reloader : public Component {
   public:
    void Update() override { SceneManager::LoadScene("Game"); }
  };
  GameObject::Find("level")->AddComponent<Reloader>();  // not part of the scene it reloads
  gCalls.clear();
  Frame();
  // The first two entries and the teardown belong to the old level, the last three to the new one.
  // The new level has its Start but no Update yet; that comes in the next frame.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"level.Start", "level.Update", "level.OnDisable", "level.OnDestroy",
                                              "level.Awake", "level.OnEnable", "level.Start"}));
  EXPECT_FALSE(world.SecondsUntilNextWork().has_value()) << "a started scene with nothing to do lets the loop sleep";
  gCalls.clear();
  Frame();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"level.Update"}));
}

// A component that has not started is work for the next frame wherever it came from; one
// that cannot start yet (inactive object, disabled) is not.
TEST_F(SceneTest, ComponentsWaitingForTheirStartKeepTheLoopAwake) {
  // Each row switches off at most one of the two conditions for a Start, so a failing row names
  // the condition that was missed.
  const struct {
    const char* name;
    bool activeObject;
    bool enabled;
    bool work;
  } cases[] = {
      {"active and enabled", true, true, true},
      {"inactive object", false, true, false},
      {"disabled component", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the world to rest first, so that work reported later can come only from the component
    // added in this pass.
    Frame();
    ASSERT_FALSE(world.SecondsUntilNextWork().has_value());
    GameObject* parent = GameObject::Create("parent");
    // The recorder goes on a child, so it is held back by an inactive parent and not by its own
    // object's flag.
    parent->SetActive(c.activeObject);
    auto* r = GameObject::Create("child", parent)->AddComponent<Recorder>("r");
    r->SetEnabled(c.enabled);
    EXPECT_EQ(world.SecondsUntilNextWork().has_value(), c.work);
    Frame();
    // The active component has now had its Start. The other two are still waiting, but asking for
    // frames on their behalf would keep the loop running for nothing.
    EXPECT_FALSE(world.SecondsUntilNextWork().has_value()) << "started, or still unable to";
    DestroyImmediate(parent);
  }
}

TEST_F(SceneTest, SiblingOrderIsKeptAndChangeable) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a", p);
  GameObject* b = GameObject::Create("b", p);
  GameObject* c = GameObject::Create("c", p);
  EXPECT_EQ(c->GetSiblingIndex(), 2);
  // The order changes from a, b, c to c, a, b; moving a to the end then gives c, b, a.
  c->SetSiblingIndex(0);
  EXPECT_EQ(p->GetChild(0), c);
  EXPECT_EQ(p->GetChild(1), a);
  a->SetAsLastSibling();
  EXPECT_EQ(p->GetChild(2), a);
  b->SetParent(nullptr);
  EXPECT_EQ(p->childCount(), 2);
  EXPECT_EQ(b->parent(), nullptr);
}

// The frame keeps its walk of the hierarchy between frames and the activity of each object
// between changes; after every kind of change, the components updated in a frame and their
// order must be what a fresh walk of the tree gives, and activeInHierarchy what the parents
// say.
TEST_F(SceneTest, UpdatesFollowTheHierarchyAfterEveryKindOfChange) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a", p);
  GameObject* b = GameObject::Create("b", p);
  GameObject* q = GameObject::Create("q");
  GameObject* kept = GameObject::Create("kept");
  for (GameObject* o : {p, a, b, q, kept}) {
    // The id equals the object's name, which lets the walk below build the same strings from the
    // name alone.
    o->AddComponent<Recorder>(o->name);
  }
  // What a walk of the tree from scratch says: updated components in hierarchy order.
  auto expected = [&] {
    std::vector<std::string> order;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
      // An inactive object hides its whole subtree, so the walk turns back here without looking at
      // the children.
      if (!o.activeSelf()) {
        return;
      }
      for (const auto& c : o.components()) {
        if (c->enabled()) {
          order.push_back(o.name + ".Update");
        }
      }
      for (const auto& ch : o.children()) {
        walk(*ch);
      }
    };
    // The active scene comes before the persistent one, so a kept object is updated after the
    // objects of the active scene.
    for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()}) {
      for (const auto& root : scene->roots()) {
        walk(*root);
      }
    }
    return order;
  };
  auto activeByParents = [](const GameObject& o) {
    for (const GameObject* g = &o; g != nullptr; g = g->parent()) {
      if (!g->activeSelf()) {
        return false;
      }
    }
    return true;
  };
  // Filled in by the second change and used by a later one, so the changes depend on their order
  // and cannot be shuffled freely.
  GameObject* c = nullptr;
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"nothing", [] {}},
      {"a child is created", [&] { c = GameObject::Create("c", a), c->AddComponent<Recorder>("c"); }},
      {"siblings reordered", [&] { b->SetSiblingIndex(0); }},
      {"moved to another parent", [&] { a->SetParent(q); }},
      {"the new parent deactivated", [&] { q->SetActive(false); }},
      {"moved back under an active parent", [&] { a->SetParent(p); }},
      {"the other parent active again", [&] { q->SetActive(true); }},
      {"a component disabled", [&] { p->GetComponent<Recorder>()->SetEnabled(false); }},
      {"a component added", [&] { b->AddComponent<Recorder>("b"); }},
      {"enabled again", [&] { p->GetComponent<Recorder>()->SetEnabled(true); }},
      {"a component destroyed", [&] { Destroy(b->GetComponent<Recorder>()); }},
      {"kept across loads", [&] { DontDestroyOnLoad(kept); }},
      {"made a root", [&] { c->SetParent(nullptr); }},
      {"an object destroyed", [&] { Destroy(a); }},
  };
  // Gets the first Start of all recorders done before any change is made.
  Frame();
  for (const auto& step : changes) {
    SCOPED_TRACE(step.change);
    step.apply();
    // This frame also gives new components their Start, which the expected list does not contain,
    // so its log is thrown away and the next frame is the one compared.
    Frame();  // the change takes effect; destroys happen at the frame's end
    gCalls.clear();
    Frame();
    EXPECT_EQ(gCalls, expected());
    // Leaves out a, which the last change destroys, and c, which does not exist until the second
    // change.
    for (const GameObject* o : {p, b, q, kept}) {
      EXPECT_EQ(o->activeInHierarchy(), activeByParents(*o)) << o->name;
    }
  }
}

TEST_F(SceneTest, AComponentWaitingOnAnInactiveObjectStartsWhenItBecomesActive) {
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  // Both ways of being held back are covered: this component waits for its parent to become
  // active, the other one to be enabled itself.
  GameObject* child = GameObject::Create("child", off);
  child->AddComponent<Recorder>("child");
  GameObject* other = GameObject::Create("other");
  other->AddComponent<Recorder>("other")->SetEnabled(false);
  for (int i = 0; i < 3; ++i) {
    Frame();  // nothing left to start: the frames find no work
  }
  gCalls.clear();
  // If the idle frames had made the world forget components that could not start, switching them
  // on now would bring no Start.
  off->SetActive(true);
  other->GetComponent<Recorder>()->SetEnabled(true);
  Frame();
  // Looks for the Start entries alone, because the log also holds OnEnable and Update calls that
  // are not the subject here.
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "child.Start"), gCalls.end());
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "other.Start"), gCalls.end());
}

}  // namespace
}  // namespace quarrow
