/*
 * Serves sign-in and saved games out of a folder on disk. A request is checked on the calling
 * thread and queued as a job; the job works on the files and posts its answer, which
 * DispatchCallbacks hands over later. An open records a snapshot under a numbered handle, which
 * reads and commits look up again. The table of opens is used by the jobs alone, the request
 * counters by the calling side alone, and the queued commits by both under a mutex. Until
 * Initialize and a successful Authenticate, requests are answered with AuthenticationError.
 */
#include "platform/CloudFolderServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FolderFiles.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace quarrow {

namespace fs = std::filesystem;

namespace {

// Beyond this many opens the oldest is forgotten, and a later read or commit through its handle
// gets BadInputError.
constexpr std::size_t kMaxOpenFiles = 64;

// An empty file leaves h at its start value, which is not 0, so it stays distinct from an absent
// one.
std::uint64_t Digest(const SavedGameBytes& bytes) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (const std::uint8_t b : bytes) {
    h = (h ^ b) * 1099511628211ULL;
  }
  return h == 0 ? 1 : h;  // 0 means "absent"
}

}  // namespace

CloudFolderServices::CloudFolderServices(std::string folder, FolderWorker::Executor executor)
    : folder_(std::move(folder)), worker_(executor) {}

CloudFolderServices::~CloudFolderServices() { worker_.Flush(); }

std::string CloudFolderServices::SavesFolder() const { return (fs::path(folder_) / "saves").string(); }

void CloudFolderServices::Initialize(const GameServicesConfig& config) {
  config_ = config;
  initialized_ = true;
}

// Also creates the account folder when it is missing, as the parent of the saves folder, so
// Authenticate must settle the prompt question before calling it.
bool CloudFolderServices::UsableFolder(std::string& problem) const {
  std::error_code ec;
  fs::create_directories(SavesFolder(), ec);
  if (ec || !fs::is_directory(SavesFolder(), ec)) {
    problem = "cannot create " + SavesFolder() + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  const std::string probe = (fs::path(SavesFolder()) / (".write-test-" + std::to_string(::getpid()))).string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = "cannot write in " + SavesFolder() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

void CloudFolderServices::Authenticate(SignInInteractivity interactivity, SignInCallback done) {
  SignInStatus status = SignInStatus::Success;
  std::error_code ec;
  if (!initialized_ || !config_.enableSavedGames) {
    status = SignInStatus::DeveloperError;
  } else if (!fs::exists(folder_, ec)) {
    // Creating the account folder is this SDK's sign-in prompt.
    const bool mayPrompt =
        interactivity == SignInInteractivity::CanPromptAlways || !PlayerPrefs::HasKey(kPromptSignInKey);
    // A missing folder with no prompt left ends here, before UsableFolder could create it.
    if (!mayPrompt) {
      status = SignInStatus::UiSignInRequired;
    } else {
      (void)PlayerPrefs::Persisted(PlayerPrefs::SetInt(kPromptSignInKey, 1));
    }
  }
  if (status == SignInStatus::Success) {
    std::string problem;
    if (!UsableFolder(problem)) {
      Debug::LogWarning("Cloud folder " + folder_ + " cannot be used (" + problem + ")");
      status = SignInStatus::Failed;
    }
  }
  authenticated_ = status == SignInStatus::Success;
  Post([done = std::move(done), status] {
    if (done) {
      done(status);
    }
  });
}

// Keeps three outcomes apart: nullopt for a file that could not be read, a default Snapshot with
// version 0 for one that does not exist, and otherwise one with exists set and a version made from
// the content.
std::optional<CloudFolderServices::Snapshot> CloudFolderServices::ReadSaved(const std::string& name) const {
  const std::optional<FolderFiles::ReadResult> read = FolderFiles::ReadPlainFile(
      (fs::path(SavesFolder()) / name).string(), kMaxSavedGameBytes, "Cloud saved game \"" + name + "\"");
  if (!read) {
    return std::nullopt;
  }
  Snapshot snapshot;
  if (!read->exists) {
    return snapshot;
  }
  snapshot.exists = true;
  snapshot.tooLarge = read->tooLarge;
  // An oversized file's bytes are dropped, yet it needs a version for the conflict check, so its
  // size is mixed into the digest of what was read.
  snapshot.version =
      snapshot.tooLarge ? static_cast<std::uint64_t>(read->size) ^ Digest(read->bytes) : Digest(read->bytes);
  if (!snapshot.tooLarge) {
    snapshot.bytes = read->bytes;
  }
  return snapshot;
}

bool CloudFolderServices::WriteSaved(const std::string& name, const SavedGameBytes& bytes) const {
  return FolderFiles::WriteAtomically(SavesFolder(), name, bytes, "Cloud saved game \"" + name + "\"");
}

// Null for a handle that was dropped, never registered, or whose name does not match its number.
// The pointer goes into a map, so it holds until that entry is erased, which only a later open's
// job does.
CloudFolderServices::Open* CloudFolderServices::FindOpen(const SavedGameHandle& file) {
  const auto it = opens_.find(file.openId);
  return it != opens_.end() && it->second.name == file.name ? &it->second : nullptr;
}

void CloudFolderServices::Submit(std::function<void()> job, bool awaited) {
  worker_.Queue(std::move(job), awaited);
  if (World::Exists()) {
    World::Current().KeepAwake();  // frames until the answer is delivered
  }
}

// Numbers run across all names, and a commit may join a queued one only while that one's number is
// still the latest for the name. Say a commit of "a" takes 1; a second commit finds 1 and joins.
// Had a read of "a" taken 2 in between, the second would start afresh as 3.
std::uint64_t CloudFolderServices::Touch(const std::string& name) {
  const std::uint64_t request = ++nextRequest_;
  if (IsValidSavedGameName(name)) {
    lastRequest_[name] = request;
  }
  return request;
}

int CloudFolderServices::DispatchCallbacks() {
  // Waiting comes first, so that the answers of reads are posted in time for the delivery below.
  worker_.FlushAwaited();
  const int delivered = GameServices::DispatchCallbacks();
  if (HasPendingCallbacks() && World::Exists()) {
    World::Current().KeepAwake();
  }
  return delivered;
}

bool CloudFolderServices::HasPendingCallbacks() const {
  return GameServices::HasPendingCallbacks() || worker_.Pending() > 0;
}

void CloudFolderServices::OpenWithAutomaticConflictResolution(const std::string& name, DataSource /*source*/,
                                                              ConflictResolutionStrategy strategy, OpenCallback done) {
  const auto answer = [](OpenCallback reply, SavedGameRequestStatus status, SavedGameHandle handle) {
    return [reply = std::move(reply), status, handle = std::move(handle)] {
      if (reply) {
        reply(status, handle);
      }
    };
  };
  if (!authenticated_) {
    Post(answer(std::move(done), SavedGameRequestStatus::AuthenticationError, {}));
    return;
  }
  if (!IsValidSavedGameName(name)) {
    Debug::LogWarning("Cloud saved game name refused: \"" + name + "\"");
    Post(answer(std::move(done), SavedGameRequestStatus::BadInputError, {}));
    return;
  }
  Touch(name);
  SavedGameHandle handle{name, ++nextOpen_};
  Submit(
      [this, answer, strategy, handle = std::move(handle), done = std::move(done)]() mutable {
        std::optional<Snapshot> base = ReadSaved(handle.name);
        if (!base) {
          PostFromWorker(answer(std::move(done), SavedGameRequestStatus::InternalError, {}));
          return;
        }
        // Stored before the answer is posted, so the handle works as soon as the caller receives
        // it.
        opens_[handle.openId] = Open{handle.name, strategy, std::move(*base)};
        // The map is ordered by handle number, so begin() is the oldest open and the one just
        // added survives.
        while (opens_.size() > kMaxOpenFiles) {
          opens_.erase(opens_.begin());
        }
        PostFromWorker(answer(std::move(done), SavedGameRequestStatus::Success, std::move(handle)));
      },
      true);
}

void CloudFolderServices::ReadBinaryData(const SavedGameHandle& file, ReadCallback done) {
  const auto answer = [](ReadCallback reply, SavedGameRequestStatus status, SavedGameBytes bytes) {
    return [reply = std::move(reply), status, bytes = std::move(bytes)] {
      if (reply) {
        reply(status, bytes);
      }
    };
  };
  if (!authenticated_) {
    Post(answer(std::move(done), SavedGameRequestStatus::AuthenticationError, {}));
    return;
  }
  Touch(file.name);
  Submit(
      [this, answer, file, done = std::move(done)]() mutable {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameBytes bytes;
        if (Open* open = FindOpen(file); open == nullptr) {
          status = SavedGameRequestStatus::BadInputError;
        } else {
          Snapshot kept = open->base;
          if (open->strategy == ConflictResolutionStrategy::UseUnmerged) {
            if (std::optional<Snapshot> now = ReadSaved(open->name); !now) {
              status = SavedGameRequestStatus::InternalError;
            } else {
              // Not stored back into base, so a later commit still compares against the version
              // the open saw.
              kept = std::move(*now);
            }
          }
          if (kept.tooLarge) {
            Debug::LogWarning("Cloud saved game \"" + open->name + "\" is larger than 1 MiB; refused");
            status = SavedGameRequestStatus::BadInputError;
          } else if (status == SavedGameRequestStatus::Success) {
            // A saved game that does not exist succeeds with no bytes.
            bytes = std::move(kept.bytes);
          }
        }
        PostFromWorker(answer(std::move(done), status, std::move(bytes)));
      },
      true);
}

void CloudFolderServices::CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& /*update*/,
                                       SavedGameBytes bytes, CommitCallback done) {
  SavedGameRequestStatus refused = SavedGameRequestStatus::Success;
  if (!authenticated_) {
    refused = SavedGameRequestStatus::AuthenticationError;
  } else if (!IsValidSavedGameName(file.name) || file.openId == 0 || bytes.size() > kMaxSavedGameBytes) {
    // Handle numbers start at 1, so an openId of 0 came from no successful open.
    refused = SavedGameRequestStatus::BadInputError;
  }
  if (refused != SavedGameRequestStatus::Success) {
    Post([done = std::move(done), refused, file] {
      if (done) {
        done(refused, file);
      }
    });
    return;
  }
  PendingCommit::Item item{file, std::move(bytes), std::move(done)};
  {
    // RunCommit takes the items under this lock, so an item added here is part of its write; once
    // they are taken, the entry is gone and a new commit starts.
    const std::lock_guard lock(commitsMutex_);
    const auto queued = pendingCommits_.find(file.name);
    if (queued != pendingCommits_.end() && queued->second->request == lastRequest_[file.name]) {
      // Nothing of this saved game was asked between the two: only the newer bytes matter.
      queued->second->items.push_back(std::move(item));
      return;
    }
  }
  auto commit = std::make_shared<PendingCommit>();
  commit->name = file.name;
  // Touched only after the test above; taking a number earlier would make every commit look like
  // an interruption, and none would be joined.
  commit->request = Touch(file.name);
  commit->items.push_back(std::move(item));
  {
    const std::lock_guard lock(commitsMutex_);
    pendingCommits_[file.name] = commit;
  }
  // The lock is released by now, because an inline executor runs RunCommit inside this call and it
  // locks the same mutex.
  Submit([this, commit] { RunCommit(commit); }, false);
}

void CloudFolderServices::RunCommit(const std::shared_ptr<PendingCommit>& commit) {
  std::vector<PendingCommit::Item> items;
  {
    const std::lock_guard lock(commitsMutex_);
    // The entry may already belong to a newer commit of the same name, which must stay open to
    // joining.
    if (const auto it = pendingCommits_.find(commit->name); it != pendingCommits_.end() && it->second == commit) {
      pendingCommits_.erase(it);
    }
    items = std::move(commit->items);
  }
  // The newest commit of an opened saved game is written; one of an unknown handle is refused.
  std::vector<Open*> opens;
  const PendingCommit::Item* newest = nullptr;
  for (const PendingCommit::Item& item : items) {
    opens.push_back(FindOpen(item.file));
    if (opens.back() != nullptr) {
      newest = &item;
    }
  }
  SavedGameRequestStatus status = SavedGameRequestStatus::BadInputError;
  if (newest != nullptr) {
    Open& open = *opens[static_cast<std::size_t>(newest - items.data())];
    const std::optional<Snapshot> now = ReadSaved(open.name);
    // A difference is logged and does not stop the write. A file absent at the open has version 0,
    // so one created since counts as changed.
    if (now && now->version != open.base.version) {
      Debug::Log("Cloud saved game \"" + open.name + "\" changed on another device since it was opened; kept the " +
                 (open.strategy == ConflictResolutionStrategy::UseUnmerged ? "unmerged" : "base") +
                 " version and wrote this one over it");
    }
    // A version is its content, so a file that already holds these bytes is this version:
    // rewriting it would change nothing a later open or conflict check sees.
    const bool alreadyHeld = now && now->exists && !now->tooLarge && now->bytes == newest->bytes;
    status = alreadyHeld || WriteSaved(open.name, newest->bytes) ? SavedGameRequestStatus::Success
                                                                 : SavedGameRequestStatus::InternalError;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An unknown handle is refused even when the shared write succeeded.
    const SavedGameRequestStatus answered = opens[i] == nullptr ? SavedGameRequestStatus::BadInputError : status;
    if (opens[i] != nullptr && status == SavedGameRequestStatus::Success) {
      // Each joined handle now starts from the written bytes; otherwise its next commit would take
      // this write for another device's change.
      opens[i]->base = Snapshot{true, false, newest->bytes, Digest(newest->bytes)};
    }
    PostFromWorker([done = std::move(items[i].done), answered, file = items[i].file] {
      if (done) {
        done(answered, file);
      }
    });
  }
}

}  // namespace quarrow
