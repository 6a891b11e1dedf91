#pragma once
// The seam between a device's wait for input and a watch on the file the
// program edits: the host waits on the watch's handle beside the keyboard,
// so that a change on disk ends the wait as a key would, and nothing wakes
// the program while neither comes. The watch is made where the file is known
// (the editor's settings library) and handed to the host that waits.
#include <cstdint>

namespace chvox {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // What a wait includes beside the keyboard: on POSIX a descriptor that
  // turns readable (poll's POLLIN) when there is news; on Windows a handle
  // that is signalled (a change notification).
  virtual intptr_t Handle() const = 0;
  // Once the handle is ready: takes what made it so, without waiting, and
  // leaves it ready again only on new news. True when that news may be a
  // change of the file (written, replaced, made); false when it was of
  // something else beside it.
  virtual bool Take() = 0;
};

}  // namespace chvox
