#pragma once
// A descriptor opened through the file seam and closed through it too, so
// that a test's file system sees every close.
#include "posix/file_system.h"
#include "posix/unique_fd.h"

namespace chvox {

struct SeamClose {
  FileSystem* files = nullptr;
  int operator()(int fd) const { return files->Close(fd); }
};
using SeamDescriptor = UniqueFd<SeamClose>;

inline SeamDescriptor OwnThrough(FileSystem& files, int fd) { return SeamDescriptor(fd, SeamClose{&files}); }

}  // namespace chvox
