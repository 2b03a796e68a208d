/*
 * Answers whether a game id is registered, and judges ids by their spelling alone while the
 * registry is empty.
 */
#include "progress/GameIds.h"

#include <algorithm>
#include <set>

namespace quarrow::GameIds {

namespace {

std::set<std::string>& Registered() {
  // Built on first use, so registration does not depend on the order in which static objects are
  // initialised.
  static std::set<std::string> ids;
  return ids;
}

// An id such as "../a" fails on its dots and slash.
bool IsPlainName(const std::string& id) {
  constexpr std::size_t kMaxLength = 64;
  return !id.empty() && id.size() <= kMaxLength && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

void Register(const std::string& id) { Registered().insert(id); }

void ClearForTests() { Registered().clear(); }

bool IsKnown(const std::string& id) {
  const std::set<std::string>& ids = Registered();
  return ids.empty() ? IsPlainName(id) : ids.contains(id);
}

}  // namespace quarrow::GameIds
