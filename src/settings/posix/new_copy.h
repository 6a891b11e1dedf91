#pragma once
// A new copy beside the settings file: unnamed (O_TMPFILE) until the instant
// it is needed, so that a kill leaves nothing, and given a name only while
// that name is free; and the saves that make a file from one.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "posix/file_system.h"
#include "posix/seam_descriptor.h"
#include "settings/posix/target.h"
#include "settings/store/storage.h"

namespace chvox {

// The new copy. A file system without O_TMPFILE gets a named one, of the
// name the clean-up knows (settings/posix/leftovers.h), removed again unless
// it is renamed over the file.
class Temporary {
 public:
  Temporary(FileSystem& files, const Target& target);
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary();

  // 0 or -errno, as each below.
  int Make(mode_t mode);
  int fd() const { return fd_.get(); }
  // The name the clean-up knows, where it has none yet.
  int Name();
  // Gives the copy the file's own name, or `name` beside it, only while that
  // is free (a link never replaces): -EEXIST when another writer made the
  // file meanwhile.
  int Publish() { return Publish(target_.name); }
  int Publish(const std::string& name);
  int Close() { return fd_.Close(); }
  // Over the file's name, from the one Name gave.
  int Rename();

 private:
  FileSystem& files_;
  const Target& target_;
  SeamDescriptor fd_;
  std::string copyName_;  // the name it gets, should it need one
  std::string name_;      // empty while unnamed, and once renamed
};

// 0 or -errno. A write that makes no progress on a disk file means it is full.
int WriteAll(FileSystem& files, int fd, std::span<const uint8_t> bytes);

// Flushes a rename or a new name: the record is in place, so it can only
// fail late.
RecordWritten SyncDirectory(FileSystem& files, const Target& target);

// A file that did not exist: the record in a new copy with what the umask or
// the directory's default ACL gives, flushed, then given the file's name only
// while that is still free. Nothing when another writer made the file
// meanwhile: its file is never replaced unread.
StoreResult<std::optional<RecordWritten>> SaveAsNew(FileSystem& files, const Target& target, const RecordBytes& bytes);

// A file `name` beside the target holding `bytes`, made as a new copy is:
// written and flushed before it has its name, so another host never reads
// it half made, and named only while the name is free. A kill before it is
// named leaves at most a copy the next save clears. 0, -EEXIST while
// another file has the name, or -errno.
int MakeBeside(FileSystem& files, const Target& target, const std::string& name, std::span<const uint8_t> bytes);

}  // namespace chvox
