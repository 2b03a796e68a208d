/*
 * Reads and replaces whole files through POSIX calls, reporting failures as a warning plus an
 * empty or false result. Reading checks the opened descriptor and then collects bytes up to a
 * limit. Writing fills a temporary file beside the target, syncs it and renames it over the
 * target, in that order. Descriptors are held by Fd, so every early return closes them.
 */
#include "platform/FolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"

namespace quarrow::FolderFiles {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  // A copy would close the same descriptor twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// write may take fewer bytes than asked: of 10 bytes, if 4 go through, the next call starts at
// offset 4 and asks for 6. A signal that interrupts the call only causes a retry. Empty input
// succeeds without a write.
bool WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

}  // namespace

std::optional<ReadResult> ReadPlainFile(const std::string& path, std::size_t limit, const std::string& what) {
  ReadResult result;
  // A link could point anywhere; the file must be a plain file of the folder.
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.fd < 0) {
    // Absence is an ordinary answer, so it returns before the warning, with exists still false.
    if (errno == ENOENT) {
      return result;
    }
    Debug::LogWarning(what + " cannot be read: " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  // Asks the descriptor, not the path, so the file checked is the file read even if the name is
  // replaced meanwhile. O_NONBLOCK above keeps the open from hanging on a pipe, which is then
  // refused here.
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Debug::LogWarning(what + " is not a plain file");
    return std::nullopt;
  }
  result.exists = true;
  result.size = static_cast<std::int64_t>(info.st_size);
  // Read one byte past the limit, so that a file that grew since fstat still shows.
  std::uint8_t buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      Debug::LogWarning(what + " cannot be read: " + std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    // With limit 10 and 8 bytes held, room is 3: a read of 5 adds 3, giving 11, and sets tooLarge.
    // The loop ends there, so the subtraction cannot go below zero.
    const std::size_t room = limit + 1 - result.bytes.size();
    result.bytes.insert(result.bytes.end(), buffer, buffer + std::min(room, static_cast<std::size_t>(n)));
    if (result.bytes.size() > limit) {
      result.tooLarge = true;
      break;
    }
  }
  return result;
}

bool WriteAtomically(const std::string& folder, const std::string& name, const Bytes& bytes, const std::string& what) {
  const std::string target = (fs::path(folder) / name).string();
  static std::uint64_t counter = 0;
  // Process id and counter keep names apart: the first write of "save" in process 42 uses
  // ".save.tmp-42-1". It lies in the same folder because rename cannot cross file systems.
  const std::string temp =
      (fs::path(folder) / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
          .string();
  const auto fail = [&](const char* step) {
    // The message is built before unlink, which may overwrite errno.
    Debug::LogWarning(what + " not written (" + step + ": " + std::strerror(errno) + ")");
    ::unlink(temp.c_str());
    return false;
  };
  {
    const Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.fd < 0) {
      return fail("create");
    }
    if (!WriteAll(file.fd, bytes)) {
      return fail("write");
    }
    // Must precede the rename, or a crash could leave the new name on incomplete contents.
    if (::fsync(file.fd) != 0) {
      return fail("fsync");
    }
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return fail("rename");
  }
  if (!SyncFolder(folder)) {
    // The new name is in place; only its durability after a power cut is in doubt.
    Debug::LogWarning("Cloud folder " + folder + " could not be synced: " + std::strerror(errno));
  }
  return true;
}

bool KeepAside(const std::string& folder, const std::string& name, const std::string& what) {
  const std::string from = (fs::path(folder) / name).string();
  const std::string to = (fs::path(folder) / (name + ".damaged")).string();
  // A missing source fails here too, and so warns and returns false.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    Debug::LogWarning(what + " could not be kept aside: " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace quarrow::FolderFiles
