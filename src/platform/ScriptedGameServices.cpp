#include "platform/ScriptedGameServices.h"

#include <algorithm>

#include "platform/World.h"

namespace quarrow {

void ScriptedGameServices::Queue(std::string what, std::function<void()> deliver) {
  pending_.push_back({std::move(what), std::move(deliver)});
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

void ScriptedGameServices::Authenticate(SignInInteractivity interactivity, SignInCallback done) {
  signIns.push_back(interactivity);
  const SignInStatus status = initialized ? signInStatus : SignInStatus::DeveloperError;
  authenticated_ = status == SignInStatus::Success;
  Queue("sign-in", [done = std::move(done), status] {
    if (done) {
      done(status);
    }
  });
}

void ScriptedGameServices::OpenWithAutomaticConflictResolution(const std::string& name, DataSource /*source*/,
                                                               ConflictResolutionStrategy /*strategy*/,
                                                               OpenCallback done) {
  ++opens;
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameHandle handle;
  if (!authenticated_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (failOpen.contains(name) || !IsValidSavedGameName(name)) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    handle = {name, ++nextOpen_};
    opens_[handle.openId] = name;
  }
  Queue("open " + name, [done = std::move(done), status, handle] {
    if (done) {
      done(status, handle);
    }
  });
}

void ScriptedGameServices::ReadBinaryData(const SavedGameHandle& file, ReadCallback done) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameBytes bytes;
  const auto it = opens_.find(file.openId);
  if (it == opens_.end() || failRead.contains(file.name)) {
    status = SavedGameRequestStatus::InternalError;
  } else if (const auto s = saved.find(file.name); s != saved.end()) {
    bytes.assign(s->second.begin(), s->second.end());
  }
  Queue("read " + file.name, [done = std::move(done), status, bytes = std::move(bytes)] {
    if (done) {
      done(status, bytes);
    }
  });
}

void ScriptedGameServices::CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& /*update*/,
                                        SavedGameBytes bytes, CommitCallback done) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  if (!opens_.contains(file.openId) || failCommit.contains(file.name)) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    saved[file.name] = std::string(bytes.begin(), bytes.end());
    committed.push_back(file.name);
  }
  Queue("commit " + file.name, [done = std::move(done), status, file] {
    if (done) {
      done(status, file);
    }
  });
}

int ScriptedGameServices::DispatchCallbacks() {
  if (holdAnswers) {
    return 0;
  }
  std::vector<Answer> due;
  due.swap(pending_);
  if (order == Order::NewestFirst) {
    std::reverse(due.begin(), due.end());
  }
  for (Answer& a : due) {
    a.deliver();
  }
  return static_cast<int>(due.size());
}

std::vector<std::string> ScriptedGameServices::Pending() const {
  std::vector<std::string> out;
  for (const Answer& a : pending_) {
    out.push_back(a.what);
  }
  return out;
}

bool ScriptedGameServices::Deliver(std::size_t index) {
  if (index >= pending_.size()) {
    return false;
  }
  Answer a = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  a.deliver();
  return true;
}

}  // namespace quarrow
