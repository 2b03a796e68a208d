#pragma once
// The in-app review SDK as the game sees it: a review manager that requests the review
// flow (an operation that completes later with review information or an error) and
// launches it with that information (an operation that completes later with an error code
// only). Whether the player is shown anything, and what they did, the game never learns.
//
// An operation is shared by the SDK, which completes it, and the caller, which polls it
// frame by frame; either may let go of it first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Event.h"

namespace quarrow {

enum class ReviewErrorCode {
  NoError = 0,
  PlayStoreNotFound,
  NetworkError,
  PlayServicesNotFound,
  ReviewFlowNotRequested,
  InternalError,
};
[[nodiscard]] const char* ReviewErrorCodeName(ReviewErrorCode code);

// What a successful request hands to the launch; valid for one launch.
struct PlayReviewInfo {
  std::uint64_t id = 0;
};

struct ReviewOperation {
  bool isDone = false;
  ReviewErrorCode error = ReviewErrorCode::NoError;
};
struct RequestReviewOperation : ReviewOperation {
  std::optional<PlayReviewInfo> result;
};
using LaunchReviewOperation = ReviewOperation;

class ReviewManager {
 public:
  ReviewManager() = default;
  virtual ~ReviewManager() = default;
  ReviewManager(const ReviewManager&) = delete;
  ReviewManager& operator=(const ReviewManager&) = delete;

  // The review SDK of this process, or null when there is none.
  [[nodiscard]] static ReviewManager* Current();
  static void Use(ReviewManager* manager);

  [[nodiscard]] virtual std::shared_ptr<RequestReviewOperation> RequestReviewFlow() = 0;
  [[nodiscard]] virtual std::shared_ptr<LaunchReviewOperation> LaunchReviewFlow(const PlayReviewInfo& info) = 0;
};

// The desktop's review flow: a request is done when it returns; a launch with the
// information of the latest request raises ShowDialog, for the game to draw its own small
// dialog, and completes. A launch with other information fails with ReviewFlowNotRequested.
class DesktopReviewManager final : public ReviewManager {
 public:
  std::shared_ptr<RequestReviewOperation> RequestReviewFlow() override;
  std::shared_ptr<LaunchReviewOperation> LaunchReviewFlow(const PlayReviewInfo& info) override;
  Event<> ShowDialog;

 private:
  std::uint64_t issued_ = 0;  // the id of the latest request's information
};

// Review SDK whose answers a test scripts: the error of each request and launch, and when
// they complete (at once in the next Complete(), or only when the test says).
class ScriptedReviewManager final : public ReviewManager {
 public:
  ReviewErrorCode requestError = ReviewErrorCode::NoError;
  ReviewErrorCode launchError = ReviewErrorCode::NoError;
  int requests = 0;
  int launches = 0;
  std::optional<PlayReviewInfo> lastLaunched;

  std::shared_ptr<RequestReviewOperation> RequestReviewFlow() override;
  std::shared_ptr<LaunchReviewOperation> LaunchReviewFlow(const PlayReviewInfo& info) override;
  // Completes every operation asked so far with the scripted errors.
  void Complete();

 private:
  std::shared_ptr<RequestReviewOperation> request_;
  std::shared_ptr<LaunchReviewOperation> launch_;
  std::uint64_t next_ = 0;
};

}  // namespace quarrow
