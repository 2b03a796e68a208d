/*
 * Runs the saved games of a cloud folder through sign-in, open, read and commit, with one or two
 * devices on the same temporary folder. A Device wraps the asynchronous requests: it sends one,
 * dispatches the callbacks and returns the answer, so tests read as straight-line code. Sign-in
 * has to succeed before saved games can be opened, and an open yields the handle that reads and
 * commits work on. Devices share state through the files alone, so tests also plant, inspect and
 * compare those files directly to check what a request did.
 */
#include "platform/CloudFolderServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;

SavedGameBytes Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A file that is missing or cannot be opened gives an empty text, the same as an empty file.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One device: its own store (for the SDK's prompt memory) and services on a folder. The
// store is installed only while the device acts, as each process has its own.
class Device {
 public:
  // Does not sign in, so a test can first prepare the store or look at the services as they are
  // before sign-in.
  explicit Device(const fs::path& folder) : services_(folder.string()) {
    std::string error;
    store_ = KeyValueStore::Open(":memory:", error);
  }
  CloudFolderServices& services() { return services_; }
  KeyValueStore& store() { return *store_; }

  // A fresh store has no memory of a prompt, so the default interactivity is enough for a device
  // to accept a new folder. The store has to be installed through the dispatch, as that memory is
  // kept there.
  SignInStatus SignIn(SignInInteractivity interactivity = SignInInteractivity::CanPromptOnce) {
    PlayerPrefs::Use(store_.get());
    services_.Initialize({.enableSavedGames = true});
    std::optional<SignInStatus> got;
    services_.Authenticate(interactivity, [&](SignInStatus s) { got = s; });
    // The answer must wait for DispatchCallbacks: callers may rely on a request returning before
    // its callback runs.
    EXPECT_FALSE(got.has_value()) << "answered inside the request";
    services_.DispatchCallbacks();
    PlayerPrefs::Use(nullptr);
    // A missing answer turns into InternalError, a status that no sign-in in these tests expects.
    return got.value_or(SignInStatus::InternalError);
  }
  // Works without an installed store, and gives the status together with the handle. After a
  // failure the handle is not to be used.
  std::pair<SavedGameRequestStatus, SavedGameHandle> Open(const std::string& name,
                                                          ConflictResolutionStrategy strategy) {
    std::pair<SavedGameRequestStatus, SavedGameHandle> got{SavedGameRequestStatus::InternalError, {}};
    services_.OpenWithAutomaticConflictResolution(name, DataSource::ReadCacheOrNetwork, strategy,
                                                  [&](SavedGameRequestStatus s, const SavedGameHandle& h) {
                                                    got = {s, h};
                                                  });
    services_.DispatchCallbacks();
    return got;
  }
  // Returns status and text as a pair, so one comparison covers both: an empty text with Success
  // means nothing was saved yet, which differs from a refused read.
  std::pair<SavedGameRequestStatus, std::string> Read(const SavedGameHandle& file) {
    std::pair<SavedGameRequestStatus, std::string> got{SavedGameRequestStatus::InternalError, ""};
    services_.ReadBinaryData(file, [&](SavedGameRequestStatus s, const SavedGameBytes& b) {
      got = {s, std::string(b.begin(), b.end())};
    });
    services_.DispatchCallbacks();
    return got;
  }
  // The handle that comes with the answer is dropped. The one passed in stays usable: a second
  // commit through it builds on the first, as the conflict tests check.
  SavedGameRequestStatus Commit(const SavedGameHandle& file, const std::string& text) {
    SavedGameRequestStatus got = SavedGameRequestStatus::InternalError;
    services_.CommitUpdate(file, {}, Bytes(text), [&](SavedGameRequestStatus s, const SavedGameHandle&) { got = s; });
    services_.DispatchCallbacks();
    return got;
  }
  // Opens for saving and commits, as the game saves.
  SavedGameRequestStatus Write(const std::string& name, const std::string& text) {
    // The commit follows the open at once, so another device's write can hardly count as a
    // conflict here; tests that want one call Open and Commit apart. If the open fails, its status
    // is returned and nothing is committed.
    const auto [status, file] = Open(name, ConflictResolutionStrategy::UseUnmerged);
    return status == SavedGameRequestStatus::Success ? Commit(file, text) : status;
  }

 private:
  // Declared before services_, so it outlives them on destruction.
  std::unique_ptr<KeyValueStore> store_;
  CloudFolderServices services_;
};

class CloudFolderServicesTest : public ::testing::Test {
 protected:
  // folder_ is named but not created, since some tests need it missing or replaced by a file.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quarrow-cloud-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer, and pattern
    // holds the real path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    folder_ = dir_ / "cloud";
  }
  void TearDown() override {
    PlayerPrefs::Use(nullptr);
    // Removes dir_ and not just folder_, as tests also put files beside the cloud folder.
    fs::remove_all(dir_);
  }
  [[nodiscard]] fs::path Saved(const std::string& name) const { return folder_ / "saves" / name; }

  fs::path dir_;
  fs::path folder_;
  LogCapture log;
};

// An existing folder needs no prompt, so having prompted before does not matter there. For a new
// one CanPromptOnce works a single time, and CanPromptAlways ignores the memory.
TEST_F(CloudFolderServicesTest, SignInNeedsAUsableFolderAndPromptsForANewOneOnlyAsAllowed) {
  struct Case {
    const char* name;
    bool folderExists;
    bool promptedBefore;
    SignInInteractivity interactivity;
    SignInStatus want;
  };
  const Case cases[] = {
      {"existing folder", true, true, SignInInteractivity::CanPromptOnce, SignInStatus::Success},
      {"new folder, first prompt", false, false, SignInInteractivity::CanPromptOnce, SignInStatus::Success},
      {"new folder, prompted before", false, true, SignInInteractivity::CanPromptOnce, SignInStatus::UiSignInRequired},
      {"new folder, prompt always", false, true, SignInInteractivity::CanPromptAlways, SignInStatus::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A successful case leaves the folder behind, which would turn the next "new folder" case into
    // an existing one.
    fs::remove_all(folder_);
    if (c.folderExists) {
      fs::create_directories(folder_);
    }
    Device device(folder_);
    if (c.promptedBefore) {
      // Set before SignIn, which reads it: this stands for a prompt in an earlier run.
      ASSERT_TRUE(device.store().SetInt(kPromptSignInKey, 1));
    }
    EXPECT_EQ(device.SignIn(c.interactivity), c.want);
    EXPECT_EQ(device.services().IsAuthenticated(), c.want == SignInStatus::Success);
    // A sign-in that is turned down must not create anything in the folder's place.
    EXPECT_EQ(fs::is_directory(folder_ / "saves"), c.want == SignInStatus::Success);
    // Tells most in the "first prompt" case, where the key was not set beforehand and must come
    // from the sign-in itself.
    EXPECT_TRUE(device.store().HasKey(kPromptSignInKey)) << "the SDK remembers that it prompted";
  }
}

TEST_F(CloudFolderServicesTest, AFolderThatCannotBeUsedFailsTheSignInWithAWarning) {
  // A plain file at the folder's path keeps any directory from being created there.
  std::ofstream(folder_) << "a file, not a folder";
  Device device(folder_);
  EXPECT_EQ(device.SignIn(), SignInStatus::Failed);
  EXPECT_FALSE(device.services().IsAuthenticated());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  // Without a sign-in the open is refused for that reason, before the name or the folder matters.
  EXPECT_EQ(device.Open("LEVEL_TYPE_SAVE_KEY", ConflictResolutionStrategy::UseBase).first,
            SavedGameRequestStatus::AuthenticationError);
}

TEST_F(CloudFolderServicesTest, ACommitWritesExactlyTheBytesAtomicallyAndAnotherDeviceReadsThem) {
  Device a(folder_);
  Device b(folder_);
  ASSERT_EQ(a.SignIn(), SignInStatus::Success);
  ASSERT_EQ(b.SignIn(), SignInStatus::Success);

  // Opening a name that has no file yet succeeds and reads as empty, so a first start needs no
  // special case.
  const auto [opened, empty] = b.Open("PPK_USER_PROGRESS_SAVE_KEY", ConflictResolutionStrategy::UseBase);
  ASSERT_EQ(opened, SavedGameRequestStatus::Success);
  EXPECT_EQ(b.Read(empty), std::make_pair(SavedGameRequestStatus::Success, std::string())) << "nothing saved yet";

  const std::string text = R"({"currentGameId":"Corvane","coins":250,"purchasedItems":[],"purchaseInProgress":[]})";
  ASSERT_EQ(a.Write("PPK_USER_PROGRESS_SAVE_KEY", text), SavedGameRequestStatus::Success);
  EXPECT_EQ(FileText(Saved("PPK_USER_PROGRESS_SAVE_KEY")), text) << "the bytes and nothing else";
  // The iterator also lists names that begin with a dot, so a leftover temporary file would be
  // found here.
  for (const auto& entry : fs::directory_iterator(folder_ / "saves")) {
    EXPECT_EQ(entry.path().filename(), "PPK_USER_PROGRESS_SAVE_KEY") << "a temporary file was left";
  }
  // Opened anew, because the handle from before the commit stands for the state without a file.
  const auto [status, file] = b.Open("PPK_USER_PROGRESS_SAVE_KEY", ConflictResolutionStrategy::UseBase);
  ASSERT_EQ(status, SavedGameRequestStatus::Success);
  EXPECT_EQ(b.Read(file), std::make_pair(SavedGameRequestStatus::Success, text));
}

// Device A opens; device B writes before A reads or commits. The open's strategy settles
// the conflict: a load keeps the version it opened, a save lands on top of B's version.
TEST_F(CloudFolderServicesTest, TwoDevicesWritingSinceAnOpenAreSettledByTheOpensStrategy) {
  Device a(folder_);
  Device b(folder_);
  ASSERT_EQ(a.SignIn(), SignInStatus::Success);
  ASSERT_EQ(b.SignIn(), SignInStatus::Success);
  ASSERT_EQ(a.Write("LEVEL_TYPE_SAVE_KEY", "SIMPLE"), SavedGameRequestStatus::Success);

  // All three opens see "SIMPLE" and come before B's write, so each handle is out of date
  // afterwards. The read and the commit under UseUnmerged get a handle of their own, so neither
  // can influence the other.
  const auto [loadStatus, forLoad] = a.Open("LEVEL_TYPE_SAVE_KEY", ConflictResolutionStrategy::UseBase);
  const auto [unmergedStatus, unmerged] = a.Open("LEVEL_TYPE_SAVE_KEY", ConflictResolutionStrategy::UseUnmerged);
  const auto [saveStatus, forSave] = a.Open("LEVEL_TYPE_SAVE_KEY", ConflictResolutionStrategy::UseUnmerged);
  ASSERT_EQ(loadStatus, SavedGameRequestStatus::Success);
  ASSERT_EQ(unmergedStatus, SavedGameRequestStatus::Success);
  ASSERT_EQ(saveStatus, SavedGameRequestStatus::Success);
  ASSERT_EQ(b.Write("LEVEL_TYPE_SAVE_KEY", "INFINITE"), SavedGameRequestStatus::Success);

  EXPECT_EQ(a.Read(forLoad).second, "SIMPLE") << "keep-base reads the version the open was based on";
  EXPECT_EQ(a.Read(unmerged).second, "INFINITE") << "keep-unmerged reads the other device's version";

  log.Clear();
  // Commits "SIMPLE" although A's open saw just that: the file holds B's "INFINITE" by now, so the
  // bytes differ from the current version and have to be written.
  EXPECT_EQ(a.Commit(forSave, "SIMPLE"), SavedGameRequestStatus::Success);
  EXPECT_EQ(FileText(Saved("LEVEL_TYPE_SAVE_KEY")), "SIMPLE") << "the save lands on top of the other version";
  EXPECT_TRUE(log.Contains("changed on another device since it was opened; kept the unmerged version"));
  // The handle now stands on its own commit: a further commit is no conflict.
  log.Clear();
  EXPECT_EQ(a.Commit(forSave, "INFINITE"), SavedGameRequestStatus::Success);
  EXPECT_FALSE(log.Contains("another device"));
}

// A write replaces the file by a new one (a temporary renamed over it), so the inode
// tells whether a commit wrote.
ino_t Inode(const fs::path& path) {
  struct stat st {};
  // 0 stands for a missing file. The test checks its first inode against 0, so that two missing
  // files cannot pass for one unchanged file.
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(CloudFolderServicesTest, ACommitOfTheBytesTheFileHoldsWritesNothingAndAChangedOneIsWritten) {
  Device a(folder_);
  Device b(folder_);
  ASSERT_EQ(a.SignIn(), SignInStatus::Success);
  ASSERT_EQ(b.SignIn(), SignInStatus::Success);
  const fs::path file = Saved("LEVEL_TYPE_SAVE_KEY");
  ASSERT_EQ(a.Write("LEVEL_TYPE_SAVE_KEY", "SIMPLE"), SavedGameRequestStatus::Success);
  const ino_t written = Inode(file);
  ASSERT_NE(written, 0U);

  EXPECT_EQ(a.Write("LEVEL_TYPE_SAVE_KEY", "SIMPLE"), SavedGameRequestStatus::Success);
  // Compare inodes across one write at most: the temporary exists beside the old file until the
  // rename, so their numbers differ, but after a second write the first number may be in use
  // again.
  EXPECT_EQ(Inode(file), written) << "the same bytes again are not rewritten";
  EXPECT_EQ(a.Write("LEVEL_TYPE_SAVE_KEY", "INFINITE"), SavedGameRequestStatus::Success);
  EXPECT_NE(Inode(file), written) << "changed bytes are written";
  EXPECT_EQ(FileText(file), "INFINITE");

  // The other device wrote, since this open, exactly what this device now commits: the
  // conflict is told as before and the file, already this version, stays as it is.
  const auto [status, forSave] = a.Open("LEVEL_TYPE_SAVE_KEY", ConflictResolutionStrategy::UseUnmerged);
  ASSERT_EQ(status, SavedGameRequestStatus::Success);
  // A's handle was opened on "INFINITE", so B's "SIMPLE" is a change A has not seen, even though A
  // is about to commit the same bytes.
  ASSERT_EQ(b.Write("LEVEL_TYPE_SAVE_KEY", "SIMPLE"), SavedGameRequestStatus::Success);
  const ino_t byOther = Inode(file);
  log.Clear();
  EXPECT_EQ(a.Commit(forSave, "SIMPLE"), SavedGameRequestStatus::Success);
  EXPECT_TRUE(log.Contains("changed on another device since it was opened; kept the unmerged version"));
  // Finding a conflict and writing are decided separately: the warning is logged, yet the file is
  // still the one B wrote.
  EXPECT_EQ(Inode(file), byOther);
  // The handle stands on that version now: a further commit is no conflict, and is written.
  log.Clear();
  EXPECT_EQ(a.Commit(forSave, "INFINITE"), SavedGameRequestStatus::Success);
  EXPECT_FALSE(log.Contains("another device"));
  EXPECT_EQ(FileText(file), "INFINITE");
}

// A file too large to be a saved game is read without its bytes; a commit replaces it,
// whatever it commits (here: nothing).
TEST_F(CloudFolderServicesTest, AnOversizedFileIsReplacedByACommit) {
  Device device(folder_);
  ASSERT_EQ(device.SignIn(), SignInStatus::Success);
  // One byte above the limit, written straight to disk because a commit would refuse it.
  std::ofstream(Saved("Corvane"), std::ios::binary) << std::string(kMaxSavedGameBytes + 1, 'x');
  // An empty commit is the tricky one: the oversized file is read without its bytes, so it could
  // be mistaken for an empty file that already holds what is committed.
  EXPECT_EQ(device.Write("Corvane", ""), SavedGameRequestStatus::Success);
  EXPECT_EQ(fs::file_size(Saved("Corvane")), 0U);
}

TEST_F(CloudFolderServicesTest, FolderContentIsUntrusted) {
  Device device(folder_);
  ASSERT_EQ(device.SignIn(), SignInStatus::Success);
  fs::create_directories(dir_ / "outside");

  // Names stay names.
  for (const std::string& name :
       std::vector<std::string>{"../outside/x", "a/b", "", ".", "..", "PPK SFX", std::string(101, 'a')}) {
    SCOPED_TRACE(name);
    // Write returns the status of whichever step refuses, so this holds whether the open or the
    // commit turns the name down.
    EXPECT_EQ(device.Write(name, "1"), SavedGameRequestStatus::BadInputError);
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));

  // Larger than 1 MiB: refused both ways.
  std::ofstream(Saved("Corvane"), std::ios::binary) << std::string(kMaxSavedGameBytes + 1, '{');
  // The open itself succeeds; the size counts when the bytes are asked for.
  const auto [opened, big] = device.Open("Corvane", ConflictResolutionStrategy::UseBase);
  ASSERT_EQ(opened, SavedGameRequestStatus::Success);
  EXPECT_EQ(device.Read(big).first, SavedGameRequestStatus::BadInputError);
  // The limit applies to the committed bytes too. A small commit over the same oversized file
  // would go through.
  EXPECT_EQ(device.Commit(big, std::string(kMaxSavedGameBytes + 1, '}')), SavedGameRequestStatus::BadInputError);
  std::ofstream(Saved("Corvane"), std::ios::binary) << std::string(kMaxSavedGameBytes, '{');
  // The file was truncated and rewritten at exactly the limit, so it takes a new open to see it.
  const auto [status, atLimit] = device.Open("Corvane", ConflictResolutionStrategy::UseBase);
  EXPECT_EQ(device.Read(atLimit).second.size(), kMaxSavedGameBytes) << "exactly 1 MiB is accepted";

  // A link could point anywhere.
  std::ofstream(dir_ / "outside" / "secret") << "secret";
  // The target exists and is small, so a refusal comes from the link and not from what it points
  // to. It is turned down at the open, before any byte is read.
  fs::create_symlink(dir_ / "outside" / "secret", Saved("PPK_SFX_SAVE_KEY"));
  EXPECT_EQ(device.Open("PPK_SFX_SAVE_KEY", ConflictResolutionStrategy::UseBase).first,
            SavedGameRequestStatus::InternalError);
}

// A device killed while writing leaves its temporary file beside the saved game: readers
// see the old copy whole, and the next write replaces it whole.
TEST_F(CloudFolderServicesTest, ATornWriteLeavesTheOldCopyWhole) {
  Device device(folder_);
  ASSERT_EQ(device.SignIn(), SignInStatus::Success);
  ASSERT_EQ(device.Write("PPK_SFX_SAVE_KEY", "1"), SavedGameRequestStatus::Success);
  // A half-written temporary under a name of its own, beside the saved game. Neither the open nor
  // the next write may take it for the game or stumble over it.
  std::ofstream(folder_ / "saves" / ".PPK_SFX_SAVE_KEY.tmp-99999-1") << "0 and then noth";

  const auto [status, file] = device.Open("PPK_SFX_SAVE_KEY", ConflictResolutionStrategy::UseBase);
  EXPECT_EQ(device.Read(file), std::make_pair(SavedGameRequestStatus::Success, std::string("1")));
  ASSERT_EQ(device.Write("PPK_SFX_SAVE_KEY", "0"), SavedGameRequestStatus::Success);
  // The new copy is "0" alone, with nothing of the torn "0 and then noth".
  EXPECT_EQ(FileText(Saved("PPK_SFX_SAVE_KEY")), "0");
}

}  // namespace
}  // namespace quarrow
