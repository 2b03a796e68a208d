/*
 * Registers a copy of SQLite's default file system in which only opening is replaced. Each file
 * opened through it is a small wrapper followed in memory by the real file, and its methods
 * forward to that real file. Writes first consult the shared disk state, which SetFull and
 * FillAfter change while stores are open. Stores have to be closed before the disk is destroyed,
 * because their open files point back to it.
 */
#pragma once
// A disk that fills up on demand: an SQLite file system over the default one whose writes
// fail with SQLITE_FULL, as a full disk's do, while `Full` is set. Installed as the default
// file system for its lifetime, so every store opened meanwhile sits on it.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace quarrow::testing_support {

class FaultyDisk {
 public:
  FaultyDisk() {
    // Looked up before registering, as afterwards the default would be this object's own file
    // system.
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "quarrow-faulty-disk";
    // SQLite allocates this many bytes per file, so the size has to cover the wrapper and the real
    // file behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultyDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Makes the real file system the default again for stores opened later.
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite holds the address of vfs_, and open files hold the address of the disk, so the object
  // must stay where it is.
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  void SetFull(bool full) {
    // Cancels a countdown left by FillAfter, which could otherwise fill the disk again later. The
    // count of refused writes is kept.
    budget_ = -1;
    full_ = full;
  }
  // The disk fills after this many more writes.
  void FillAfter(int writes) {
    full_ = false;
    // With 2, two writes pass and the third is refused, as is every later one until the state is
    // changed. With 0 the very next write is refused.
    budget_ = writes;
  }
  [[nodiscard]] int RefusedWrites() const { return refused_; }

 private:
  // base has to come first: SQLite's sqlite3_file pointer is cast straight to File.
  struct File {
    sqlite3_file base;
    FaultyDisk* disk;
    // The real file starts right after this header, in the extra bytes requested through szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<FaultyDisk*>(vfs->pAppData);
    File* wrapper = Of(file);
    // Leaves pMethods null, so if the real open fails SQLite sees a file that needs no close.
    std::memset(wrapper, 0, sizeof(File));
    wrapper->disk = self;
    // Given real_ and not vfs, whose pAppData now points at this object.
    const int opened = self->real_->xOpen(self->real_, name, wrapper->real(), flags, outFlags);
    if (opened != SQLITE_OK) {
      return opened;
    }
    // Methods of the real file's version, each passed through to it.
    static const sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) {
          const int rc = Real(f)->pMethods->xClose(Real(f));
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); },
        [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
          FaultyDisk* disk = Of(f)->disk;
          // A negative budget means no countdown and is left untouched. Otherwise each write takes
          // one off, and the write that finds 0 fills the disk and is itself refused.
          if (disk->budget_ >= 0 && disk->budget_-- == 0) {
            disk->budget_ = -1;
            disk->full_ = true;
          }
          if (disk->full_) {
            ++Of(f)->disk->refused_;
            return SQLITE_FULL;
          }
          return Real(f)->pMethods->xWrite(Real(f), p, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); },
        [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); },
        [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
        [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
        [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
          return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, p);
        },
        [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
    };
    // Set only after the real open succeeded, since every method forwards to the real file.
    file->pMethods = &kMethods;
    return SQLITE_OK;
  }

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
  std::atomic<bool> full_{false};
  std::atomic<int> budget_{-1};
  std::atomic<int> refused_{0};
};

}  // namespace quarrow::testing_support
