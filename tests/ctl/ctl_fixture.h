#pragma once
// Runs chvoxctl's commands in-process on a scratch directory, through the
// platform's storage over the real file system and lock, and reads back
// what they left. The platform's part is ctl_platform.h.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/commands.h"
#include "ctl/ctl_platform.h"
#include "settings/store/settings_record.h"
#include "settings/store/storage.h"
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
// which file the name stands for, which the atomic save replaces.
struct FileState {
  std::optional<std::vector<uint8_t>> bytes;
  FileIdentity identity;
  bool operator==(const FileState&) const = default;
};

using Pause = std::function<void(std::chrono::milliseconds)>;

class CtlFixture {
 public:
  // Runs `chvoxctl -C <scratch> ARGS...` with `input` as standard input, and
  // standard output a terminal `terminalWidth` wide (0: a pipe).
  CtlRun Run(std::vector<std::string> arguments, const std::string& input = "", size_t terminalWidth = 0);
  // The same over `storage`, pausing with `pause` while the file's lock is held.
  CtlRun Run(Storage& storage, const Pause& pause, std::vector<std::string> arguments, const std::string& input = "",
             size_t terminalWidth = 0);
  // `chvoxctl ARGS...` over `storage` in whatever directory the test is in.
  static CtlRun RunHere(Storage& storage, const std::vector<std::string>& arguments, const std::string& input = "");
  std::string File() const { return (directory_ / "CHVOX.CFG").string(); }
  FileState State() const;
  std::optional<std::vector<uint8_t>> Bytes() const { return State().bytes; }
  void Write(const std::vector<uint8_t>& bytes) const;
  void Write(const RecordBytes& bytes) const { Write(std::vector<uint8_t>(bytes.begin(), bytes.end())); }
  const std::filesystem::path& Directory() const { return directory_.path(); }

 protected:
  static CtlRun Execute(Storage& storage, const Pause& pause, const std::vector<std::string>& arguments,
                        const std::string& input, size_t terminalWidth);

 private:
  ScratchDirectory directory_;
};

std::vector<uint8_t> AsBytes(const RecordBytes& bytes);

// UTF-8 without a control character but the line feed: what a terminal shows
// as it is.
bool Inert(const std::string& text);

}  // namespace chvox::test
