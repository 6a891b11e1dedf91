#pragma once
// Runs chvoxctl's commands in-process on a scratch directory, through the
// real file system and lock, and reads back what they left.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "posix/file_system.h"
#include "settings/store/settings_record.h"
#include "support/scratch_directory.h"

namespace chvox::test {

// The local time of every run in-process: a backup is named by it, so that
// two runs make two names of one second.
inline constexpr LocalTime kCtlTime{2025, 3, 14, 9, 30, 5};

struct CtlRun {
  ctl::Status status;
  std::string out;
  std::string err;
};

// What a file is, for telling whether a command left it alone: its bytes and
// the inode, which the atomic save replaces.
struct FileState {
  std::optional<std::vector<uint8_t>> bytes;
  ino_t inode = 0;
  bool operator==(const FileState&) const = default;
};

class CtlFixture {
 public:
  // Runs `chvoxctl -C <scratch> ARGS...` with `input` as standard input, and
  // standard output a terminal `terminalWidth` wide (0: a pipe).
  CtlRun Run(std::vector<std::string> arguments, const std::string& input = "", size_t terminalWidth = 0);
  // The same over `files`, pausing with `pause` while the file's lock is held.
  CtlRun Run(FileSystem& files, const std::function<void(std::chrono::milliseconds)>& pause,
             std::vector<std::string> arguments, const std::string& input = "", size_t terminalWidth = 0);
  // `chvoxctl ARGS...` over `files` from inside the scratch directory, with no
  // -C: the store then walks no directory on the way to CHVOX.CFG, so a
  // fault's count of calls is the save's own.
  CtlRun RunInside(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input = "");
  // The same in whatever directory the test is in.
  static CtlRun RunHere(FileSystem& files, const std::vector<std::string>& arguments, const std::string& input = "");
  std::string File() const { return (directory_ / "CHVOX.CFG").string(); }
  FileState State() const;
  std::optional<std::vector<uint8_t>> Bytes() const { return State().bytes; }
  void Write(const std::vector<uint8_t>& bytes) const;
  void Write(const RecordBytes& bytes) const { Write(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
  const std::filesystem::path& Directory() const { return directory_.path(); }

 private:
  static CtlRun Execute(FileSystem& files, const std::function<void(std::chrono::milliseconds)>& pause,
                        const std::vector<std::string>& arguments, const std::string& input, size_t terminalWidth);

  ScratchDirectory directory_;
};

std::vector<uint8_t> AsBytes(const RecordBytes& bytes);

}  // namespace chvox::test
