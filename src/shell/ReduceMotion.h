#pragma once
// The player's reduce-motion setting: no squash, no pulse and no flashing while it is on.
// Stored under its own key, "REDUCE_MOTION_SAVE_KEY": "1" on, "0" off.
namespace quarrow::ReduceMotion {

inline constexpr const char* kSaveKey = "REDUCE_MOTION_SAVE_KEY";

// The stored choice; without one, the desktop's preference. A stored text that is neither
// "0" nor "1" is kept aside under "<key>.damaged" with one warning and then ignored.
[[nodiscard]] bool IsOn();
// Stores the choice; false when the store refused it.
[[nodiscard]] bool SetIsOn(bool value);

}  // namespace quarrow::ReduceMotion
