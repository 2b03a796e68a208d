/*
 * Turns queued key, text and pointer events into the state that Input reads and into handler calls
 * on objects, and works out the order in which graphics are drawn. DispatchInput updates the keys
 * before it dispatches pointer events, so pointer handlers already see the new key state. Render
 * walks DrawOrder forwards and RaycastTopmost walks it backwards, so what is drawn last is hit
 * first. Key state is one global record, while pointer state is reached through the World.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/UI.h"
#include "platform/World.h"
#include "platform/internal/ComponentSnapshot.h"
#include "platform/internal/WorldParts.h"

namespace quarrow {
namespace {

// Sizes the key arrays. The Input functions index them without a range check, so a key passed to
// them must lie below KeyCode::Count.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);
struct KeyState {
  std::array<bool, kKeyCount> down{};
  std::array<bool, kKeyCount> up{};
  std::array<bool, kKeyCount> held{};
  std::array<bool, kKeyCount> consumed{};  // held, and its release is reported to no one
  std::string typed;
};
KeyState gKeys;

// Climbs from start to the nearest object with an active, enabled component that implements Iface,
// so a hit on a child reaches a handler on its parent. A null start gives null.
template <class Iface>
GameObject* FindHandler(GameObject* start) {
  for (GameObject* o = start; o != nullptr; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (dynamic_cast<Iface*>(c.get()) != nullptr && c->isActiveAndEnabled()) {
        return o;
      }
    }
  }
  return nullptr;
}

// Calls fn on every active, enabled component of obj that implements Iface.
template <class Iface, class Fn>
void SendTo(GameObject* obj, Fn fn) {
  if (obj == nullptr) {
    return;
  }
  ComponentSnapshot targets;
  targets.Add(*obj, [](const Component& c) { return dynamic_cast<const Iface*>(&c) != nullptr; });
  // Activity is tested just before each call, since an earlier handler may have disabled a later
  // target.
  targets.ForEachLive([&](Component& c) {
    if (c.isActiveAndEnabled()) {
      fn(*dynamic_cast<Iface*>(&c));
    }
  });
}

}  // namespace

void ResetKeyStates() { gKeys = KeyState{}; }

// ---------------------------------------------------------------- input

void World::PostPointer(PointerAction action, Vector2 position, int pointerId) {
  pointerQueue_.push_back({action, position, pointerId});
}

void World::PostKey(KeyCode key, bool pressed) { keyQueue_.push_back({key, pressed}); }

namespace Input {
bool GetKeyDown(KeyCode key) { return gKeys.down[static_cast<std::size_t>(key)]; }
bool GetKeyUp(KeyCode key) { return gKeys.up[static_cast<std::size_t>(key)]; }
bool GetKey(KeyCode key) { return gKeys.held[static_cast<std::size_t>(key)]; }
// Hides the key's changes from readers that come later in the frame. If the key is held, GetKey
// stays true, but its coming release sets no up flag; that release also clears the mark, so the
// next press counts as usual.
void ConsumeKey(KeyCode key) {
  const auto i = static_cast<std::size_t>(key);
  gKeys.down[i] = false;
  gKeys.up[i] = false;
  gKeys.consumed[i] = gKeys.held[i];
}
const std::string& inputString() { return gKeys.typed; }
}  // namespace Input

void World::DispatchInput() {
  gKeys.down.fill(false);
  gKeys.up.fill(false);
  for (const KeyEvent& k : keyQueue_) {
    const auto i = static_cast<std::size_t>(k.key);
    // A repeated press of a held key changes nothing. A press and a release in the same queue
    // leave both down and up true and held false, so a quick tap is not lost.
    if (k.pressed && !gKeys.held[i]) {
      // Only presses are dropped while keys are blocked. Releases still pass, or a key held when
      // the block began would stay held.
      if (keysBlocked_) {
        continue;
      }
      gKeys.down[i] = true;
      gKeys.held[i] = true;
    } else if (!k.pressed && gKeys.held[i]) {
      gKeys.up[i] = !gKeys.consumed[i];
      gKeys.held[i] = false;
      gKeys.consumed[i] = false;
    }
  }
  keyQueue_.clear();
  gKeys.typed = keysBlocked_ ? std::string() : std::move(textQueue_);
  textQueue_.clear();
  // The events are moved to a local first: a handler that posts a pointer event then adds to the
  // queue for the next dispatch, not to the vector being walked.
  auto events = std::move(pointerQueue_);
  pointerQueue_.clear();
  for (const PointerEvent& e : events) {
    DispatchPointer(e);
  }
}

void World::DispatchPointer(const PointerEvent& e) {
  PointerState& p = *pointer_;
  PointerEventData data;
  data.pointerId = e.pointerId;
  data.position = e.position;
  data.delta = e.position - p.lastPosition;
  // Tested anew for each event, as the handlers of the previous one may have moved or destroyed
  // objects.
  GameObject* hit = RaycastTopmost(e.position);
  data.pointerCurrentRaycast = Ref<GameObject>(hit);
  switch (e.action) {
    case PointerAction::Down: {
      // A new press discards whatever an unfinished one left behind, including its drag and click
      // targets.
      p = PointerState{};
      p.down = true;
      p.pressPosition = e.position;
      p.lastPosition = e.position;
      data.pressPosition = e.position;
      data.delta = {};
      GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
      p.click = Ref<GameObject>(FindHandler<IPointerClickHandler>(hit));
      // Without a down handler the click target counts as pressed, so it can still receive
      // OnPointerUp.
      p.press = Ref<GameObject>(downTarget != nullptr ? downTarget : p.click.Get());
      p.drag = Ref<GameObject>(FindHandler<IDragHandler>(hit));
      data.pointerPress = p.press;
      SendTo<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
      break;
    }
    case PointerAction::Move: {
      if (!p.down) {
        p.lastPosition = e.position;
        break;
      }
      data.pressPosition = p.pressPosition;
      data.pointerPress = p.press;
      p.lastPosition = e.position;
      GameObject* dragObj = p.drag.Get();
      if (dragObj == nullptr) {
        break;
      }
      if (!p.dragging) {
        const Vector2 d = e.position - p.pressPosition;
        // Distance is measured from the press, not from the last move. With a threshold of 10, an
        // offset of (6, 7) is about 9.2 and does nothing, while (6, 8) is exactly 10 and starts
        // the drag. That move sends both OnBeginDrag and OnDrag; later ones skip this test.
        if (std::hypot(d.x, d.y) < dragThreshold) {
          break;
        }
        p.dragging = true;
        data.dragging = true;
        SendTo<IBeginDragHandler>(dragObj, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      }
      data.dragging = true;
      // The Ref is read again because OnBeginDrag may have destroyed the object; SendTo ignores
      // null.
      SendTo<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
      break;
    }
    case PointerAction::Up: {
      if (!p.down) {
        break;
      }
      data.pressPosition = p.pressPosition;
      data.pointerPress = p.press;
      data.dragging = p.dragging;
      // The targets and the drag flag are kept as they were at the release, and down is cleared
      // before any handler runs.
      const PointerState was = p;
      p.down = false;
      p.lastPosition = e.position;
      SendTo<IPointerUpHandler>(was.press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      // A click needs a press that never became a drag and a release that resolves to the same
      // click handler. Pressing one child and releasing over its sibling still clicks a parent
      // that handles both.
      if (!was.dragging && was.click && FindHandler<IPointerClickHandler>(hit) == was.click.Get()) {
        SendTo<IPointerClickHandler>(was.click.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
      }
      if (was.dragging) {
        SendTo<IEndDragHandler>(was.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
      }
      break;
    }
  }
}

// ---------------------------------------------------------------- drawing and hit tests

// Which graphics are drawn, and under which canvases, changes only with the hierarchy, an
// object's activity or a component's enabled state: it is gathered again only then. The
// canvases' sorting fields are read every time.
std::vector<World::DrawItem> World::DrawOrder() {
  DrawCache& cache = *drawCache_;
  const std::uint64_t activation = GameObject::ActivationEpoch();
  // Each counter covers one kind of change, so a difference in any of them rebuilds the entries
  // and chains.
  if (cache.hierarchy != hierarchyVersion_ || cache.activation != activation || cache.state != componentStateVersion_) {
    cache.entries.clear();
    cache.chains.clear();
    struct Frame {
      GameObject* obj;
      std::uint32_t chainBegin;
      std::uint32_t chainEnd;
    };
    std::vector<Frame> stack;
    auto roleOf = [](Component& c) {
      // A component's type cannot change, so the casts run once and the role is kept in the
      // component.
      if (c.drawRole_ == Component::DrawRole::Unknown) {
        c.drawRole_ = dynamic_cast<Canvas*>(&c) != nullptr    ? Component::DrawRole::Canvas
                      : dynamic_cast<Graphic*>(&c) != nullptr ? Component::DrawRole::Graphic
                                                              : Component::DrawRole::Other;
      }
      return c.drawRole_;
    };
    // The object's first canvas, as GetComponent<Canvas> finds it.
    auto canvasOf = [&](const GameObject& obj) -> Canvas* {
      for (const auto& c : obj.components()) {
        if (roleOf(*c) == Component::DrawRole::Canvas && !GameObject::IsDetached(c.get())) {
          return static_cast<Canvas*>(c.get());
        }
      }
      return nullptr;
    };
    auto walk = [&](Scene& s) {
      for (auto it = s.roots().rbegin(); it != s.roots().rend(); ++it) {
        stack.push_back({it->get(), 0, 0});
      }
      while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        // Skipping an inactive object skips its subtree as well, since its children are never
        // pushed.
        if (!f.obj->activeSelf()) {
          continue;
        }
        if (Canvas* canvas = canvasOf(*f.obj); canvas != nullptr && canvas->enabled()) {
          // A chain of its own: the one above with this canvas appended.
          const auto begin = static_cast<std::uint32_t>(cache.chains.size());
          // Copied by index, because chains grows in the loop. With canvas A at range 0 to 1, a
          // nested canvas B appends A and B and gets range 1 to 3; A's own range stays valid for
          // B's siblings.
          for (std::uint32_t i = f.chainBegin; i < f.chainEnd; ++i) {
            cache.chains.push_back(cache.chains[i]);
          }
          cache.chains.push_back(canvas);
          f.chainBegin = begin;
          f.chainEnd = static_cast<std::uint32_t>(cache.chains.size());
        }
        // An empty chain means no enabled canvas at or above the object, and its graphics are left
        // out.
        if (f.chainEnd > f.chainBegin) {
          for (const auto& c : f.obj->components()) {
            if (roleOf(*c) == Component::DrawRole::Graphic && c->enabled()) {
              cache.entries.push_back({static_cast<Graphic*>(c.get()), f.chainBegin, f.chainEnd});
            }
          }
        }
        const auto& ch = f.obj->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) {
          stack.push_back({it->get(), f.chainBegin, f.chainEnd});
        }
      }
    };
    // The persistent scene comes second, so at equal sorting order its graphics are drawn over the
    // active scene's.
    walk(ActiveScene());
    walk(PersistentScene());
    cache.hierarchy = hierarchyVersion_;
    cache.activation = activation;
    cache.state = componentStateVersion_;
  }
  std::vector<DrawItem> items;
  items.reserve(cache.entries.size());
  for (const DrawCache::Entry& e : cache.entries) {
    int order = cache.chains[e.chainBegin]->sortingOrder;
    // Searches from the innermost canvas outwards, and the first that overrides sorting wins. For
    // orders 0, 5 and 9, outermost first, where only the middle one overrides, the result is 5;
    // with no override it is the outermost 0.
    for (std::uint32_t i = e.chainEnd; i-- > e.chainBegin + 1;) {
      if (cache.chains[i]->overrideSorting) {
        order = cache.chains[i]->sortingOrder;
        break;
      }
    }
    items.push_back({order, e.graphic});
  }
  // Must be stable: graphics of equal order keep their hierarchy order, so later siblings cover
  // earlier ones.
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.order < b.order; });
  return items;
}

void World::Render(RenderBackend& backend) {
  const RectTransform::FrozenScope frozen;  // drawing moves nothing
  Camera* cam = Camera::main();
  backend.Clear(cam != nullptr ? cam->backgroundColor : Color{0, 0, 0, 1});
  for (const DrawItem& item : DrawOrder()) {
    item.graphic->Draw(backend);
  }
}

GameObject* World::RaycastTopmost(Vector2 screen) {
  const auto items = DrawOrder();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Graphic* g = it->graphic;
    // A graphic that is no raycast target does not block the hit; the search goes on to those
    // beneath it.
    if (!g->raycastTarget) {
      continue;
    }
    Canvas* canvas = g->canvas();
    if (canvas == nullptr || canvas->GetComponent<GraphicRaycaster>() == nullptr) {
      continue;
    }
    if (g->transform().ContainsScreenPoint(screen)) {
      return g->gameObject();
    }
  }
  return nullptr;
}

}  // namespace quarrow
