#pragma once
// Asks the in-app review SDK for its rating flow: first the review information, then, if
// that succeeded, the launch of the flow with it. The SDK decides what the player sees;
// the game gets no answer. RequestReviewInfo is the entry point (the menu's Rate control).
//
// The game also asks by itself once a game has ended with a new best score (when the game
// is still over kAskAfterGameOverSeconds later, past the last-chance offer), at most once
// in kAskAgainSeconds; the time of the last such ask is kept with the services' own data
// under kLastAskedKey.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Review.h"

namespace quarrow {

class ReviewPromptSystem : public Component {
 public:
  static constexpr std::int64_t kAskAgainSeconds = 30LL * 24 * 60 * 60;
  static constexpr const char* kLastAskedKey = "services_review_asked_at";
  static constexpr float kAskAfterGameOverSeconds = 12.0F;  // real seconds

  [[nodiscard]] static ReviewPromptSystem* Instance();

  // Starts the request routine.
  void RequestReviewInfo();
  // After a game that raised the best score: asks when the last ask is kAskAgainSeconds
  // past (or there was none), and stores the time; true when it asked.
  bool OfferAfterNewBest();

  // Seconds since 1970; tests set their own.
  std::function<std::int64_t()> clock;

  // NOLINTBEGIN(readability-identifier-naming)
  ReviewManager* _reviewManager = nullptr;
  std::optional<PlayReviewInfo> _playReviewInfo;
  std::shared_ptr<RequestReviewOperation> requestFlowOperation;
  // NOLINTEND(readability-identifier-naming)

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The routines: each returns the step the frame loop runs until it returns false.
  std::function<bool()> CRRequestReviewInfo();
  std::function<bool()> LaunchReviewFlow();
  void OnGameOver();
  [[nodiscard]] std::int64_t Now() const;

  ScopedConnection<> gameOver_;
  std::int64_t bestAtStart_ = 0;
};

}  // namespace quarrow
