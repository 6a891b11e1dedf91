// The watch on Windows: the directory's changes read as they come
// (ReadDirectoryChangesW, overlapped), its event the handle the host waits on.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "path/path.h"
#include "settings/windows/settings_watch.h"
#include "text/utf16.h"
#include "win32/system_files.h"

namespace chvox {
namespace {

// What a writer does to the file: swaps a new copy in (ReplaceFileW, a
// rename over it), makes it anew under its name, or writes it in place.
// Its removal is no news: a file that is gone changes nothing on the screens.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// Room for a burst of news; where it overflows, the system says so and the
// news may have been the file's.
constexpr size_t kNewsBytes = size_t{16} * 1024;

bool ChangesTheFile(DWORD action) {
  return action == FILE_ACTION_ADDED || action == FILE_ACTION_MODIFIED || action == FILE_ACTION_RENAMED_NEW_NAME;
}

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return {wide.begin(), wide.end()};
}

// The directory as the system opens it: full, in the extended form that
// passes MAX_PATH. Empty where the system cannot make it full.
std::wstring FullDirectory(const std::string& directory) {
  win32::SystemFiles files;
  std::string full;
  if (files.FullPath(directory, full) != win32::kNoError) return {};
  return Wide(ExtendedLengthPath(full));
}

class DirectoryWatch final : public FileWatch {
 public:
  DirectoryWatch(HANDLE directory, HANDLE event, std::wstring name)
      : directory_(directory), event_(event), name_(std::move(name)), news_(kNewsBytes / sizeof(DWORD)) {}
  ~DirectoryWatch() override;
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Asks for the next news: false where the system refuses.
  bool Ask();

  intptr_t Handle() const override { return reinterpret_cast<intptr_t>(event_); }

  // Each answer that has come, and the next asked for: an answer that
  // comes at once (news that waited meanwhile) is taken too, so that one
  // wake takes a burst of them.
  bool Take() override;

 private:
  bool NamesTheFile(DWORD bytes) const;

  HANDLE directory_;
  HANDLE event_;  // manual reset: set with an answer, reset with each ask
  std::wstring name_;
  std::vector<DWORD> news_;  // FILE_NOTIFY_INFORMATION records, DWORD-aligned
  OVERLAPPED asked_{};
  bool asking_ = false;
};

DirectoryWatch::~DirectoryWatch() {
  // The system writes into news_ until the cancel is through.
  if (asking_ && CancelIoEx(directory_, &asked_)) {
    DWORD bytes = 0;
    GetOverlappedResult(directory_, &asked_, &bytes, TRUE);
  }
  CloseHandle(directory_);
  CloseHandle(event_);
}

bool DirectoryWatch::Ask() {
  asked_ = OVERLAPPED{};
  asked_.hEvent = event_;
  ResetEvent(event_);
  asking_ = ReadDirectoryChangesW(directory_, news_.data(), static_cast<DWORD>(news_.size() * sizeof(DWORD)), FALSE,
                                  kChanges, nullptr, &asked_, nullptr) != 0;
  return asking_;
}

bool DirectoryWatch::Take() {
  bool changed = false;
  while (asking_) {
    DWORD bytes = 0;
    if (GetOverlappedResult(directory_, &asked_, &bytes, FALSE)) {
      // No bytes: more news than the room for it.
      changed = changed || bytes == 0 || NamesTheFile(bytes);
    } else if (const DWORD error = GetLastError(); error == ERROR_IO_INCOMPLETE) {
      return changed;
    } else if (error == ERROR_NOTIFY_ENUM_DIR) {
      changed = true;  // the news overflowed, as above
    } else {
      // The watch has ended (its directory gone): it stays quiet from now on.
      asking_ = false;
      ResetEvent(event_);
      return changed;
    }
    if (!Ask()) ResetEvent(event_);
  }
  return changed;
}

bool DirectoryWatch::NamesTheFile(DWORD bytes) const {
  const auto* news = reinterpret_cast<const std::byte*>(news_.data());
  const size_t end = std::min<size_t>(bytes, news_.size() * sizeof(DWORD));
  for (size_t at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= end;) {
    FILE_NOTIFY_INFORMATION record{};
    std::memcpy(&record, news + at, sizeof record);
    const size_t nameAt = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
    if (nameAt + record.FileNameLength > end) return false;
    std::wstring name(record.FileNameLength / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), news + nameAt, name.size() * sizeof(wchar_t));
    // Windows' names match whatever their case.
    if (ChangesTheFile(record.Action) && CompareStringOrdinal(name.data(), static_cast<int>(name.size()), name_.data(),
                                                              static_cast<int>(name_.size()), TRUE) == CSTR_EQUAL)
      return true;
    if (record.NextEntryOffset == 0) return false;
    at += record.NextEntryOffset;
  }
  return false;
}

}  // namespace

std::unique_ptr<FileWatch> WatchSettingsFile(const std::string& path) {
  const PathSplit place = SplitPath(path);
  const std::wstring directory = FullDirectory(place.Directory());
  if (directory.empty() || place.name.empty()) return nullptr;
  const HANDLE opened =
      CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    CloseHandle(opened);
    return nullptr;
  }
  auto watch = std::make_unique<DirectoryWatch>(opened, event, Wide(place.name));
  if (!watch->Ask()) return nullptr;
  return watch;
}

}  // namespace chvox
