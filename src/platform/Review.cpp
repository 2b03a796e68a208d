/*
 * Implements two review managers behind one process-wide pointer. The desktop one completes its
 * operations before returning them and checks each launch against the latest request's id; the
 * scripted one hands out unfinished operations that Complete fills in later.
 */
#include "platform/Review.h"

#include "platform/World.h"

namespace quarrow {

namespace {
// The pointer is not owned: whoever calls Use keeps the manager alive while it is installed, and
// passes null to remove it.
ReviewManager*& Installed() {
  static ReviewManager* manager = nullptr;
  return manager;
}

void KeepFramesComing() {
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}
}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError:
      return "NoError";
    case ReviewErrorCode::PlayStoreNotFound:
      return "PlayStoreNotFound";
    case ReviewErrorCode::NetworkError:
      return "NetworkError";
    case ReviewErrorCode::PlayServicesNotFound:
      return "PlayServicesNotFound";
    case ReviewErrorCode::ReviewFlowNotRequested:
      return "ReviewFlowNotRequested";
    case ReviewErrorCode::InternalError:
      return "InternalError";
  }
  return "Unknown";
}

ReviewManager* ReviewManager::Current() { return Installed(); }
void ReviewManager::Use(ReviewManager* manager) { Installed() = manager; }

// ---------------------------------------------------------------- desktop

std::shared_ptr<RequestReviewOperation> DesktopReviewManager::RequestReviewFlow() {
  auto op = std::make_shared<RequestReviewOperation>();
  // Counting up before use keeps 0 free to mean no request. Two requests in a row give ids 1 and
  // 2, and then only 2 can launch.
  op->result = PlayReviewInfo{++issued_};
  op->isDone = true;
  KeepFramesComing();
  return op;
}

std::shared_ptr<LaunchReviewOperation> DesktopReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
  auto op = std::make_shared<LaunchReviewOperation>();
  op->isDone = true;
  // The test for 0 is needed because issued_ is also 0 when no request is open, so a default
  // PlayReviewInfo would otherwise match.
  if (info.id == 0 || info.id != issued_) {
    op->error = ReviewErrorCode::ReviewFlowNotRequested;
    return op;
  }
  issued_ = 0;  // one launch per request
  ShowDialog.Invoke();
  return op;
}

// ---------------------------------------------------------------- scripted

std::shared_ptr<RequestReviewOperation> ScriptedReviewManager::RequestReviewFlow() {
  ++requests;
  request_ = std::make_shared<RequestReviewOperation>();
  return request_;
}

std::shared_ptr<LaunchReviewOperation> ScriptedReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
  ++launches;
  lastLaunched = info;
  launch_ = std::make_shared<LaunchReviewOperation>();
  return launch_;
}

void ScriptedReviewManager::Complete() {
  if (request_) {
    request_->error = requestError;
    if (requestError == ReviewErrorCode::NoError) {
      request_->result = PlayReviewInfo{++next_};
    }
    request_->isDone = true;
    // Letting go here keeps a later Complete from touching a finished operation; the caller's own
    // pointer still holds the answer.
    request_.reset();
  }
  if (launch_) {
    launch_->error = launchError;
    launch_->isDone = true;
    launch_.reset();
  }
}

}  // namespace quarrow
