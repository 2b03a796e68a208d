#pragma once
// Game services kept in a folder: the player's account is the folder. Two data directories
// on one folder are two devices of one player; a folder shared by a sync tool works across
// machines.
//
// Layout (room for more kinds beside saves/):
//   <folder>/saves/<name>   one saved game: exactly its bytes, written atomically
//
// A saved game's version is a digest of its bytes, taken when it is opened. When another
// device has written the saved game since the open, the conflict is settled by the open's
// strategy: UseBase reads the bytes the open saw, UseUnmerged reads the other device's
// bytes; a commit lands on top of whichever version was kept.
//
// Sign-in needs no prompt when the folder exists. Creating it counts as the sign-in prompt:
// allowed with CanPromptAlways, and with CanPromptOnce only if the prompt was never shown
// before, which the SDK remembers in the key-value store under "prompt_sign_in".
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/GameServices.h"

namespace quarrow {

inline constexpr const char* kPromptSignInKey = "prompt_sign_in";

class CloudFolderServices final : public GameServices {
 public:
  explicit CloudFolderServices(std::string folder);

  [[nodiscard]] bool IsAuthenticated() const override { return authenticated_; }
  void Initialize(const GameServicesConfig& config) override;
  void Authenticate(SignInInteractivity interactivity, SignInCallback done) override;
  void OpenWithAutomaticConflictResolution(const std::string& name, DataSource source,
                                           ConflictResolutionStrategy strategy, OpenCallback done) override;
  void ReadBinaryData(const SavedGameHandle& file, ReadCallback done) override;
  void CommitUpdate(const SavedGameHandle& file, const SavedGameMetadataUpdate& update, SavedGameBytes bytes,
                    CommitCallback done) override;
  [[nodiscard]] std::string PlatformName() const override { return "Cloud folder"; }

  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] std::string SavesFolder() const;

 private:
  // What a saved game held when it was read: its bytes, or nothing when it does not exist.
  struct Snapshot {
    bool exists = false;
    bool tooLarge = false;
    SavedGameBytes bytes;
    std::uint64_t version = 0;  // 0: absent
  };
  struct Open {
    std::string name;
    ConflictResolutionStrategy strategy = ConflictResolutionStrategy::UseBase;
    Snapshot base;
  };

  // Reads the saved game; nullopt (after a warning) when the file cannot be read.
  [[nodiscard]] std::optional<Snapshot> ReadSaved(const std::string& name) const;
  // Writes bytes as the saved game: temporary file, fsync, rename, fsync of the folder.
  [[nodiscard]] bool WriteSaved(const std::string& name, const SavedGameBytes& bytes) const;
  [[nodiscard]] bool UsableFolder(std::string& problem) const;
  Open* FindOpen(const SavedGameHandle& file);

  std::string folder_;
  GameServicesConfig config_;
  bool initialized_ = false;
  bool authenticated_ = false;
  std::uint64_t nextOpen_ = 0;
  std::map<std::uint64_t, Open> opens_;
};

}  // namespace quarrow
