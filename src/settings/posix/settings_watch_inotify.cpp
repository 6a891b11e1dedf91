// The watch on Linux: inotify on the directories that hold the file's names.
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "path/path.h"
#include "posix/unique_fd.h"
#include "settings/posix/settings_watch.h"

namespace chvox {
namespace {

// What a writer does to the file: renames a new copy over it, makes it anew
// under its name, or writes it in place (seen once the writer closes it, so
// that a read does not come halfway through the write). Its removal is no
// news: a file that is gone changes nothing on the screens.
constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;

struct WatchedName {
  int watch;  // the directory's watch descriptor
  std::string name;
};

class InotifyWatch final : public FileWatch {
 public:
  InotifyWatch(UniqueFd<> fd, std::vector<WatchedName> names) : fd_(std::move(fd)), names_(std::move(names)) {}

  intptr_t Handle() const override { return fd_.get(); }

  // Reads every event queued (the descriptor is non-blocking): one wake for
  // a burst of them. A queue that overflowed may have dropped the file's.
  bool Take() override {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool changed = false;
    for (;;) {
      const ssize_t got = read(fd_.get(), buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return changed;
      for (size_t at = 0; at + sizeof(inotify_event) <= static_cast<size_t>(got);) {
        inotify_event event{};
        std::memcpy(&event, buffer.data() + at, sizeof event);
        const char* name = buffer.data() + at + sizeof event;
        if ((event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && Names(event.wd, name))) changed = true;
        at += sizeof event + event.len;
      }
    }
  }

 private:
  bool Names(int watch, const char* name) const {
    for (const WatchedName& watched : names_) {
      if (watched.watch == watch && watched.name == name) return true;
    }
    return false;
  }

  UniqueFd<> fd_;
  std::vector<WatchedName> names_;
};

struct Free {
  void operator()(char* text) const { std::free(text); }
};

// The file's name as given and, through its links, the file it leads to
// (for a plain file, the same directory again: it gets the same watch).
std::vector<PathSplit> PlacesOf(const std::string& path) {
  std::vector<PathSplit> places{SplitPath(path)};
  if (const std::unique_ptr<char, Free> resolved(realpath(path.c_str(), nullptr)); resolved)
    places.push_back(SplitPath(resolved.get()));
  return places;
}

}  // namespace

std::unique_ptr<FileWatch> WatchSettingsFile(const std::string& path) {
  UniqueFd<> fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (fd.get() < 0) return nullptr;
  std::vector<WatchedName> names;
  for (const PathSplit& place : PlacesOf(path)) {
    const int watch = inotify_add_watch(fd.get(), place.Directory().c_str(), kChanges);
    if (watch >= 0) names.push_back({watch, place.name});
  }
  if (names.empty()) return nullptr;
  return std::make_unique<InotifyWatch>(std::move(fd), std::move(names));
}

}  // namespace chvox
