/*
 * Turns the services' JSON asset into a checked catalog and answers lookups in it. Parsing reads
 * the game page, then the leaderboards, then the achievements, and stops with an AssetError at the
 * first problem, so a catalog that is returned has passed every check. One set of identifiers runs
 * through both lists. Set replaces the single stored catalog, which Current hands out by
 * reference.
 */
#include "services/ServicesCatalog.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "platform/Application.h"
#include "platform/GameServices.h"
#include "platform/JsonRecord.h"
#include "platform/Resources.h"

namespace quarrow {

namespace {

constexpr std::size_t kMaxTitle = 40;
constexpr std::size_t kMaxDescription = 80;

ServicesCatalog& Stored() {
  // Built on first use, so Current gives an empty catalog rather than failing when nothing has
  // been set.
  static ServicesCatalog catalog;
  return catalog;
}

// The field to compare is passed as a member pointer, so one search serves identifiers and roles.
// The result points into the list and is valid only while that list is unchanged; for the stored
// catalog, Set ends it.
const ServicesCatalog::Entry* Find(const std::vector<ServicesCatalog::Entry>& list,
                                   std::string ServicesCatalog::Entry::*field, const std::string& value) {
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const ServicesCatalog::Entry& e) { return e.*field == value; });
  return it != list.end() ? &*it : nullptr;
}

std::string Text(const Json& j, const char* key, std::size_t max, bool required, const std::string& where) {
  const auto it = j.find(key);
  if (it == j.end()) {
    if (required) {
      throw AssetError(where + key + ": missing");
    }
    // Only absence is forgiven for an optional text: a key that is present must still hold a
    // non-empty string within the limit.
    return {};
  }
  // The limit counts bytes, not characters, so a title with multi-byte letters reaches 40 sooner.
  if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > max) {
    throw AssetError(where + key + ": expected a non-empty string of at most " + std::to_string(max) + " bytes");
  }
  return it->get<std::string>();
}

std::vector<ServicesCatalog::Entry> Entries(const Json& root, const char* key, const auto& roles, bool described,
                                            const std::string& file, std::set<std::string>& ids) {
  const auto list = root.find(key);
  if (list == root.end() || !list->is_array()) {
    throw AssetError(file + ": " + key + ": expected an array");
  }
  std::vector<ServicesCatalog::Entry> out;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& e = (*list)[i];
    // The prefix for field errors, for example "x.json: leaderboards[2]." followed by "role:
    // missing". The error for a non-object entry cuts off the final dot.
    const std::string where = file + ": " + key + "[" + std::to_string(i) + "].";
    if (!e.is_object()) {
      throw AssetError(where.substr(0, where.size() - 1) + ": expected an object");
    }
    // Braced initialisers run from left to right, so with several bad fields the role is reported
    // before the identifier, title and description.
    ServicesCatalog::Entry entry{Text(e, "role", 100, true, where), Text(e, "id", 100, true, where),
                                 Text(e, "title", kMaxTitle, true, where),
                                 Text(e, "description", kMaxDescription, described, where)};
    if (std::find(std::begin(roles), std::end(roles), entry.role) == std::end(roles)) {
      throw AssetError(where + "role: \"" + entry.role + "\" is not a role of the game");
    }
    if (Find(out, &ServicesCatalog::Entry::role, entry.role) != nullptr) {
      throw AssetError(where + "role: \"" + entry.role + "\" is given twice");
    }
    if (!IsValidSavedGameName(entry.id)) {
      throw AssetError(where + "id: expected 1 to 100 of letters, digits, '_' and '-'");
    }
    // The set is shared by both calls, so an achievement cannot reuse the identifier of a
    // leaderboard either.
    if (!ids.insert(entry.id).second) {
      throw AssetError(where + "id: \"" + entry.id + "\" is used twice");
    }
    out.push_back(std::move(entry));
  }
  // Unknown and repeated roles were refused above; with this check the list holds each expected
  // role exactly once.
  for (const char* role : roles) {
    if (Find(out, &ServicesCatalog::Entry::role, role) == nullptr) {
      throw AssetError(file + ": " + key + ": the role " + role + " is missing");
    }
  }
  return out;
}

}  // namespace

const ServicesCatalog& ServicesCatalog::Current() { return Stored(); }
void ServicesCatalog::Set(ServicesCatalog catalog) { Stored() = std::move(catalog); }

const ServicesCatalog::Entry* ServicesCatalog::Achievement(const std::string& id) const {
  return Find(achievements, &Entry::id, id);
}
const ServicesCatalog::Entry* ServicesCatalog::Leaderboard(const std::string& id) const {
  return Find(leaderboards, &Entry::id, id);
}
const ServicesCatalog::Entry* ServicesCatalog::ByRole(const std::string& role) const {
  // Leaderboards are searched first; achievements are tried only when no leaderboard has the role.
  const Entry* e = Find(leaderboards, &Entry::role, role);
  return e != nullptr ? e : Find(achievements, &Entry::role, role);
}

ServicesCatalog ParseServicesCatalog(const std::string& text, const std::string& file) {
  std::string error;
  const std::optional<Json> root = ParseJsonObject(text, error);
  if (!root) {
    throw AssetError(file + ": " + error);
  }
  ServicesCatalog catalog;
  catalog.gamePage = Text(*root, "gamePage", 500, true, file + ": ");
  if (!Application::IsWebLink(catalog.gamePage)) {
    throw AssetError(file + ": gamePage: expected an http or https link");
  }
  std::set<std::string> ids;
  catalog.leaderboards = Entries(*root, "leaderboards", kLeaderboardRoles, false, file, ids);
  catalog.achievements = Entries(*root, "achievements", kAchievementRoles, true, file, ids);
  return catalog;
}

ServicesCatalog LoadServicesCatalog() {
  return ParseServicesCatalog(Resources::LoadText(kServicesCatalogAsset), kServicesCatalogAsset);
}

}  // namespace quarrow
