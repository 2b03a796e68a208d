#pragma once
// The scene's objects of the cloud saves: the save manager with the services front (kept
// across scene loads), the UI controller, and the loading overlay.

namespace quarrow {

class GameObject;

namespace CloudObjectNames {
inline constexpr const char* SavedGameManager = "SavedGameManager";
inline constexpr const char* UIController = "UIController";
inline constexpr const char* DataLoadingFromCloud = "DataLoadingFromCloud";
inline constexpr const char* LoadingData = "LoadingData";  // the overlay; active while it is shown
}  // namespace CloudObjectNames

// Builds them; the overlay goes over everything else in canvas. Call before the board is
// built, so that the manager hears the first saves.
void BuildCloudObjects(GameObject* canvas);

}  // namespace quarrow
