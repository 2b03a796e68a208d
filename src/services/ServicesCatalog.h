#pragma once
// The game-services project as the game configures it: the four leaderboards and the
// thirteen achievements, each by its role (the name the game's code uses), its identifier
// on the services, and the title and one-line description the player reads; and the
// game's page that the review dialog offers to open.
#include <string>
#include <vector>

namespace quarrow {

inline constexpr const char* kServicesCatalogAsset = "Services/GameServices.json";

struct ServicesCatalog {
  struct Entry {
    std::string role;
    std::string id;
    std::string title;
    std::string description;  // empty for leaderboards
  };
  std::string gamePage;
  std::vector<Entry> leaderboards;  // in the order of the screen's tabs
  std::vector<Entry> achievements;  // in the order of the screen

  // The catalog the game runs with: set at start-up, empty before.
  [[nodiscard]] static const ServicesCatalog& Current();
  static void Set(ServicesCatalog catalog);

  // The entry of an identifier, or null.
  [[nodiscard]] const Entry* Achievement(const std::string& id) const;
  [[nodiscard]] const Entry* Leaderboard(const std::string& id) const;
  [[nodiscard]] const Entry* ByRole(const std::string& role) const;
};

// The roles the game uses: every one must be in the asset, exactly once.
inline constexpr const char* kLeaderboardRoles[] = {"LeaderboardTopScoreSimple", "LeaderboardTopScoreInfinite",
                                                    "LeaderboardHighestBrickSimple", "LeaderboardHighestBrickInfinite"};
inline constexpr const char* kAchievementRoles[] = {"AchievementSimpleLevel",
                                                    "AchievementUndoBooster",
                                                    "AchievementClearBrickBooster",
                                                    "AchievementClearNumberBooster",
                                                    "AchievementClearVerticalLineBooster",
                                                    "AchievementOpenLink",
                                                    "AchievementTheme1",
                                                    "AchievementTheme2",
                                                    "AchievementTheme3",
                                                    "AchievementTheme4",
                                                    "AchievementTheme5",
                                                    "AchievementTheme6",
                                                    "AchievementTheme7"};

// Throws AssetError naming the file and field when text is malformed: a role missing, twice
// or unknown, an identifier that is not a valid name or is used twice, an empty or over-long
// title or description, a game page that is not an http(s) link.
[[nodiscard]] ServicesCatalog ParseServicesCatalog(const std::string& text, const std::string& file);
[[nodiscard]] ServicesCatalog LoadServicesCatalog();

}  // namespace quarrow
