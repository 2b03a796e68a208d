/*
 * Keeps the process-wide services pointer and the queue that turns a back end's answers into later
 * callbacks. An answer goes in through Post or PostFromWorker and runs when DispatchCallbacks is
 * next called, on that caller's thread. The mutex guards the queue alone and is not held while an
 * answer runs.
 */
#include "platform/GameServices.h"

#include "platform/World.h"

namespace quarrow {

namespace {
// The function-local static starts as null, so Current() gives null until Use() has installed
// something. The pointer is plain and nothing here deletes the object.
GameServices*& Installed() {
  static GameServices* services = nullptr;
  return services;
}
}  // namespace

const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::Failed:
      return "Failed";
    case SignInStatus::UiSignInRequired:
      return "UiSignInRequired";
    case SignInStatus::DeveloperError:
      return "DeveloperError";
    case SignInStatus::NetworkError:
      return "NetworkError";
    case SignInStatus::InternalError:
      return "InternalError";
    case SignInStatus::Canceled:
      return "Canceled";
    case SignInStatus::AlreadyInProgress:
      return "AlreadyInProgress";
    case SignInStatus::NotAuthenticated:
      return "NotAuthenticated";
  }
  return "Unknown";
}

const char* SavedGameRequestStatusName(SavedGameRequestStatus status) {
  switch (status) {
    case SavedGameRequestStatus::Success:
      return "Success";
    case SavedGameRequestStatus::TimeoutError:
      return "TimeoutError";
    case SavedGameRequestStatus::InternalError:
      return "InternalError";
    case SavedGameRequestStatus::AuthenticationError:
      return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError:
      return "BadInputError";
  }
  return "Unknown";
}

bool IsValidSavedGameName(const std::string& name) {
  // The limit is inclusive: 100 characters pass, 101 are refused.
  if (name.empty() || name.size() > 100) {
    return false;
  }
  for (const char c : name) {
    // Explicit ranges keep the test independent of the locale, unlike std::isalnum. "save_1"
    // passes; "save.1" and "a/b" fail.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) {
      return false;
    }
  }
  return true;
}

GameServices* GameServices::Current() { return Installed(); }

void GameServices::Use(GameServices* services) { Installed() = services; }

int GameServices::DispatchCallbacks() {
  // Only what is queued now: answers posted by these callbacks wait for the next call.
  std::deque<std::function<void()>> due;
  {
    // The lock ends with this block, before any answer runs. An answer may call Post, which locks
    // the same non-recursive mutex.
    const std::lock_guard lock(queueMutex_);
    due.swap(queue_);
  }
  int delivered = 0;
  for (auto& answer : due) {
    answer();
    ++delivered;
  }
  return delivered;
}

bool GameServices::HasPendingCallbacks() const {
  const std::lock_guard lock(queueMutex_);
  return !queue_.empty();
}

void GameServices::Post(std::function<void()> answer) {
  // Queue first, then wake, so the requested frame finds the answer. Without a World the answer
  // simply stays queued.
  PostFromWorker(std::move(answer));
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

void GameServices::PostFromWorker(std::function<void()> answer) {
  const std::lock_guard lock(queueMutex_);
  queue_.push_back(std::move(answer));
}

}  // namespace quarrow
