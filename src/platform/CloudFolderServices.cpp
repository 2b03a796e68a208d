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

namespace quarrow {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxOpenFiles = 64;

std::uint64_t Digest(const SavedGameBytes& bytes) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (const std::uint8_t b : bytes) {
    h = (h ^ b) * 1099511628211ULL;
  }
  return h == 0 ? 1 : h;  // 0 means "absent"
}

}  // namespace

CloudFolderServices::CloudFolderServices(std::string folder) : folder_(std::move(folder)) {}

std::string CloudFolderServices::SavesFolder() const { return (fs::path(folder_) / "saves").string(); }

void CloudFolderServices::Initialize(const GameServicesConfig& config) {
  config_ = config;
  initialized_ = true;
}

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

CloudFolderServices::Open* CloudFolderServices::FindOpen(const SavedGameHandle& file) {
  const auto it = opens_.find(file.openId);
  return it != opens_.end() && it->second.name == file.name ? &it->second : nullptr;
}

void CloudFolderServices::OpenWithAutomaticConflictResolution(const std::string& name, DataSource /*source*/,
                                                              ConflictResolutionStrategy strategy, OpenCallback done) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameHandle handle;
  if (!authenticated_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!IsValidSavedGameName(name)) {
    Debug::LogWarning("Cloud saved game name refused: \"" + name + "\"");
    status = SavedGameRequestStatus::BadInputError;
  } else if (std::optional<Snapshot> base = ReadSaved(name); !base) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    handle = {name, ++nextOpen_};
    opens_[handle.openId] = Open{name, strategy, std::move(*base)};
    while (opens_.size() > kMaxOpenFiles) {
      opens_.erase(opens_.begin());
    }
  }
  Post([done = std::move(done), status, handle] {
    if (done) {
      done(status, handle);
    }
  });
}

void CloudFolderServices::ReadBinaryData(const SavedGameHandle& file, ReadCallback done) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameBytes bytes;
  Open* open = authenticated_ ? FindOpen(file) : nullptr;
  if (!authenticated_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (open == nullptr) {
    status = SavedGameRequestStatus::BadInputError;
  } else {
    Snapshot kept = open->base;
    if (open->strategy == ConflictResolutionStrategy::UseUnmerged) {
      if (std::optional<Snapshot> now = ReadSaved(open->name); !now) {
        status = SavedGameRequestStatus::InternalError;
      } else {
        kept = std::move(*now);
      }
    }
    if (kept.tooLarge) {
      Debug::LogWarning("Cloud saved game \"" + open->name + "\" is larger than 1 MiB; refused");
      status = SavedGameRequestStatus::BadInputError;
    } else if (status == SavedGameRequestStatus::Success) {
      bytes = std::move(kept.bytes);
    }
  }
  Post([done = std::move(done), status, bytes = std::move(bytes)] {
    if (done) {
      done(status, bytes);
    }
  });
}

void CloudFolderServices::CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& /*update*/,
                                       SavedGameBytes bytes, CommitCallback done) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  Open* open = authenticated_ ? FindOpen(file) : nullptr;
  if (!authenticated_) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (open == nullptr || bytes.size() > kMaxSavedGameBytes) {
    status = SavedGameRequestStatus::BadInputError;
  } else {
    const std::optional<Snapshot> now = ReadSaved(open->name);
    if (now && now->version != open->base.version) {
      Debug::Log("Cloud saved game \"" + open->name + "\" changed on another device since it was opened; kept the " +
                 (open->strategy == ConflictResolutionStrategy::UseUnmerged ? "unmerged" : "base") +
                 " version and wrote this one over it");
    }
    if (!WriteSaved(open->name, bytes)) {
      status = SavedGameRequestStatus::InternalError;
    } else {
      open->base = Snapshot{true, false, bytes, Digest(bytes)};
    }
  }
  Post([done = std::move(done), status, file] {
    if (done) {
      done(status, file);
    }
  });
}

}  // namespace quarrow
