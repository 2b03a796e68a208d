/*
 * Plays the game services in memory. Each request works out its answer at once from the script
 * fields and the stored state, applies its effects, and queues only the callback, which runs later
 * from DispatchCallbacks or Deliver. Changing the script after a request therefore does not alter
 * an answer already waiting. Opens, score reports and score loads succeed only while signed in,
 * and reads and commits need the handle of a successful open.
 */
#include "platform/ScriptedGameServices.h"

#include <algorithm>

#include "platform/World.h"

namespace quarrow {

void ScriptedGameServices::Queue(std::string what, std::function<void()> deliver) {
  pending_.push_back({std::move(what), std::move(deliver)});
  // A waiting answer needs further frames to be dispatched in, so the world is asked to stay
  // awake.
  if (World::Exists()) {
    World::Current().KeepAwake();
  }
}

void ScriptedGameServices::Authenticate(SignInInteractivity interactivity, SignInCallback done) {
  signIns.push_back(interactivity);
  const SignInStatus status = initialized ? signInStatus : SignInStatus::DeveloperError;
  // Takes effect now, before the callback is delivered, so an open asked straight after a
  // successful sign-in already works. A failed attempt also ends an earlier sign-in.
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
    // The id stays known after reads and commits, so one handle can serve several of them.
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
    // A name with nothing saved is no error: the read succeeds with empty bytes.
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
    // Stored at once, so a read asked while the commit's answer still waits already sees the new
    // bytes.
    saved[file.name] = std::string(bytes.begin(), bytes.end());
    committed.push_back(file.name);
  }
  Queue("commit " + file.name, [done = std::move(done), status, file] {
    if (done) {
      done(status, file);
    }
  });
}

void ScriptedGameServices::ReportScore(std::int64_t score, const std::string& leaderboardId, ReportCallback done) {
  // Logged before the checks, so rejected reports are listed too.
  reports.push_back({leaderboardId, score});
  const bool ok = authenticated_ && !failReport.contains(leaderboardId) && score >= 0;
  if (ok) {
    // emplace leaves an existing score alone and max then keeps the better one: after 50, a report
    // of 30 still answers true but the board stays at 50.
    auto [it, added] = playerScores.emplace(leaderboardId, score);
    it->second = std::max(it->second, score);
  }
  Queue("report " + leaderboardId, [done = std::move(done), ok] {
    if (done) {
      done(ok);
    }
  });
}

void ScriptedGameServices::LoadScores(const std::string& leaderboardId, LeaderboardStart /*start*/, int rowCount,
                                      LeaderboardCollection /*collection*/, LeaderboardTimeSpan /*timeSpan*/,
                                      ScoresCallback done) {
  scoreRequests.push_back(leaderboardId);
  LeaderboardScoreData data;
  data.leaderboardId = leaderboardId;
  data.valid = authenticated_ && !failLoadScores.contains(leaderboardId);
  if (data.valid) {
    if (const auto o = otherScores.find(leaderboardId); o != otherScores.end()) {
      data.scores = o->second;
    }
    if (const auto p = playerScores.find(leaderboardId); p != playerScores.end()) {
      data.scores.push_back({playerName, p->second, 0, 0, true});
    }
    // The player was added last and the sort is stable, so a tie puts the player below the others.
    // Others at 90 and 70 with the player at 70 get ranks 1, 2 and 3.
    std::stable_sort(data.scores.begin(), data.scores.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.value > b.value; });
    for (std::size_t i = 0; i < data.scores.size(); ++i) {
      data.scores[i].rank = static_cast<int>(i + 1);
      if (data.scores[i].own) {
        data.playerScore = data.scores[i];
      }
    }
    // Cut only after ranking, so playerScore is set even when the player's row is dropped: with
    // those three scores and a rowCount of 2, it still says rank 3. A negative rowCount gives no
    // rows.
    data.scores.resize(std::min(data.scores.size(), static_cast<std::size_t>(std::max(0, rowCount))));
  }
  Queue("scores " + leaderboardId, [done = std::move(done), data = std::move(data)] {
    if (done) {
      done(data);
    }
  });
}

void ScriptedGameServices::ReportProgress(const std::string& achievementId, double percent, ReportCallback done) {
  // The cast drops the fraction, so 33.9 is logged as 33.
  progressReports.push_back(achievementId + " " + std::to_string(static_cast<int>(percent)));
  AchievementProgress& a = achievements[achievementId];
  a.id = achievementId;
  const bool was = a.unlocked;
  // Progress never falls: 60 followed by 40 stays at 60.
  a.percent = std::max(a.percent, percent);
  a.unlocked = a.percent >= 100;
  // True only for the report that crosses 100, so repeating a full report does not raise
  // AchievementUnlocked again.
  const bool unlocked = a.unlocked && !was;
  Queue("progress " + achievementId, [this, done = std::move(done), unlocked, achievementId] {
    if (done) {
      done(true);
    }
    if (unlocked) {
      AchievementUnlocked.Invoke(achievementId);
    }
  });
}

void ScriptedGameServices::IncrementAchievement(const std::string& achievementId, std::int32_t steps,
                                                ReportCallback done) {
  increments.push_back(achievementId + " " + std::to_string(steps));
  achievements[achievementId].id = achievementId;
  // Steps add up on their own; percent and unlocked are left as they were.
  achievements[achievementId].steps += steps;
  Queue("increment " + achievementId, [done = std::move(done)] {
    if (done) {
      done(true);
    }
  });
}

void ScriptedGameServices::LoadAchievements(AchievementsCallback done) {
  // Copied now, so progress made before delivery does not show in this answer.
  std::vector<AchievementProgress> list;
  for (const auto& [id, a] : achievements) {
    list.push_back(a);
  }
  Queue("achievements", [done = std::move(done), list = std::move(list), ok = authenticated_] {
    if (done) {
      done(ok, list);
    }
  });
}

int ScriptedGameServices::DispatchCallbacks() {
  if (holdAnswers) {
    return 0;
  }
  std::vector<Answer> due;
  // Taking the whole queue first lets a callback ask for more without disturbing the loop; those
  // new answers wait for the next dispatch and are not in the returned count.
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
  // Moved out and erased before the call, because the callback may queue another answer and so
  // reallocate pending_.
  Answer a = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  a.deliver();
  return true;
}

}  // namespace quarrow
