#pragma once
// A file mapped read-only into memory for as long as the object lives: only the pages that
// are read are brought in, straight from the page cache, with no copy.
#include <cstddef>

namespace quarrow {

class MappedFile {
 public:
  MappedFile() = default;
  // Maps the whole file at path; empty() when it cannot be opened, is empty or cannot be mapped.
  explicit MappedFile(const char* path);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  [[nodiscard]] const unsigned char* data() const { return data_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quarrow
