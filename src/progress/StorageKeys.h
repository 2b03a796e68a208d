#pragma once
#include <string>

namespace quarrow {

// The first-time flags: 1 while the next cloud load of that record takes the cloud copy.
inline constexpr const char* kIsFirstTimeGS = "IsFirstTimeGS";
inline constexpr const char* kIsFirstTimeUP = "IsFirstTimeUP";
inline constexpr const char* kIsFirstTimeLT = "IsFirstTimeLT";
inline constexpr const char* kIsFirstTimeSFX = "IsFirstTimeSFX";

// The storage key (and cloud name) of the current game's state record: the current game
// id at the holder's first use in this run; it does not follow later game changes.
class StorageKeys {
 public:
  [[nodiscard]] static const std::string& PPK_GAME_STATE();
  static void ResetForTests();
};

}  // namespace quarrow
