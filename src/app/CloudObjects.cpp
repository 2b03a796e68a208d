#include "app/CloudObjects.h"

#include "platform/GameObject.h"
#include "platform/UI.h"
#include "progress/CloudVariables.h"
#include "progress/DataLoadingFromCloud.h"
#include "progress/SavedGameManager.h"
#include "services/GameServicesController.h"
#include "services/UIController.h"

namespace quarrow {

namespace {

namespace N = CloudObjectNames;

// Above the menu and every notice: while the save loads, nothing else takes input.
constexpr int kOverlaySortingOrder = 1000;

GameObject* Stretched(const char* name, GameObject* parent) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().StretchToParent();
  return obj;
}

}  // namespace

void BuildCloudObjects(GameObject* canvas) {
  // The manager claims the run on its first creation; on a scene reload the new object
  // destroys itself, and the services front with it.
  GameObject* manager = GameObject::Create(N::SavedGameManager);
  manager->AddComponent<SavedGameManager>();
  manager->AddComponent<GameServicesController>();
  manager->AddComponent<CloudVariables>();

  GameObject::Create(N::UIController)->AddComponent<UIController>();

  GameObject* holder = Stretched(N::DataLoadingFromCloud, canvas);
  auto* loading = holder->AddComponent<DataLoadingFromCloud>();
  GameObject* overlay = Stretched(N::LoadingData, holder);
  auto* layer = overlay->AddComponent<Canvas>();
  layer->overrideSorting = true;
  layer->sortingOrder = kOverlaySortingOrder;
  overlay->AddComponent<GraphicRaycaster>();
  overlay->AddComponent<Image>()->color = Color{0.06F, 0.07F, 0.10F, 0.92F};

  GameObject* title = Stretched("Title", overlay);
  title->transform().sizeDelta = {-80, 0};
  title->transform().anchoredPosition = {0, 24};
  auto* text = title->AddComponent<Text>();
  text->text = "Loading your save…";
  text->fontSize = 34;
  text->bold = true;
  text->raycastTarget = false;

  GameObject* hint = Stretched("Hint", overlay);
  hint->transform().sizeDelta = {-80, 0};
  hint->transform().anchoredPosition = {0, -30};
  auto* detail = hint->AddComponent<Text>();
  detail->text = "from your cloud folder";
  detail->fontSize = 22;
  detail->color.a = 0.7F;
  detail->raycastTarget = false;

  overlay->SetActive(false);
  loading->loadingData = overlay;
}

}  // namespace quarrow
