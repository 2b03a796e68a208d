#pragma once
// Files of a folder that other programs may also write (a cloud folder): reads that refuse
// links, special files and oversized files, and writes that replace a file whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow::FolderFiles {

using Bytes = std::vector<std::uint8_t>;

struct ReadResult {
  bool exists = false;
  bool tooLarge = false;  // more than the limit; bytes then holds only the first limit + 1
  Bytes bytes;
  std::int64_t size = 0;  // as the file system told it when opened
};

// Reads a plain file; nullopt (with a warning naming what) when it cannot be read or is
// not a plain file (a link is never followed). An absent file reads as !exists.
[[nodiscard]] std::optional<ReadResult> ReadPlainFile(const std::string& path, std::size_t limit,
                                                      const std::string& what);

// Writes bytes as folder/name: a temporary file, fsync, rename, fsync of the folder, so
// that a crash leaves the old file or the new one. False (with a warning) when not written.
[[nodiscard]] bool WriteAtomically(const std::string& folder, const std::string& name, const Bytes& bytes,
                                   const std::string& what);

// Renames folder/name to folder/name.damaged (replacing an older one), so that a damaged
// file is kept for a look but no longer read. False when it could not be moved.
bool KeepAside(const std::string& folder, const std::string& name, const std::string& what);

}  // namespace quarrow::FolderFiles
