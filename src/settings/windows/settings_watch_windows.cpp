// The watch on Windows: the directory's changes read as they come
// (ReadDirectoryChangesW, overlapped), its event the handle the host waits on.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// Where the name leads, through links: the file's final path, as the system
// opens it. Empty where it cannot be opened (not there yet, a dangling link).
std::wstring FinalPath(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::wstring final(MAX_PATH, L'\0');
  DWORD got = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (got >= final.size()) {
    final.resize(got);
    got = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(file);
  final.resize(got < final.size() ? got : 0);
  return final;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  // Windows' names match whatever their case.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// One directory's changes, for one name in it, an answer asked for at a time.
class DirectoryChanges {
 public:
  DirectoryChanges(HANDLE directory, std::wstring name)
      : directory_(directory), name_(std::move(name)), news_(kNewsBytes / sizeof(DWORD)) {}
  ~DirectoryChanges();
  DirectoryChanges(const DirectoryChanges&) = delete;
  DirectoryChanges& operator=(const DirectoryChanges&) = delete;

  // Asks for the next news, `event` set when it comes: false where the
  // system refuses (this directory is then quiet from now on).
  bool Ask(HANDLE event);
  // The answer, once it has come: whether its news may be the file's. None
  // while it has not, and once the watch has ended (its directory gone).
  std::optional<bool> Answer();

 private:
  bool NamesTheFile(DWORD bytes) const;

  HANDLE directory_;
  std::wstring name_;
  std::vector<DWORD> news_;  // FILE_NOTIFY_INFORMATION records, DWORD-aligned
  OVERLAPPED asked_{};
  bool asking_ = false;
};

DirectoryChanges::~DirectoryChanges() {
  // The system writes into news_ until the cancel is through.
  if (asking_ && CancelIoEx(directory_, &asked_)) {
    DWORD bytes = 0;
    GetOverlappedResult(directory_, &asked_, &bytes, TRUE);
  }
  CloseHandle(directory_);
}

bool DirectoryChanges::Ask(HANDLE event) {
  asked_ = OVERLAPPED{};
  asked_.hEvent = event;
  asking_ = ReadDirectoryChangesW(directory_, news_.data(), static_cast<DWORD>(news_.size() * sizeof(DWORD)), FALSE,
                                  kChanges, nullptr, &asked_, nullptr) != 0;
  return asking_;
}

std::optional<bool> DirectoryChanges::Answer() {
  if (!asking_) return std::nullopt;
  DWORD bytes = 0;
  if (GetOverlappedResult(directory_, &asked_, &bytes, FALSE)) {
    asking_ = false;
    // No bytes: more news than the room for it.
    return bytes == 0 || NamesTheFile(bytes);
  }
  const DWORD error = GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return std::nullopt;
  asking_ = false;
  if (error == ERROR_NOTIFY_ENUM_DIR) return true;  // the news overflowed, as above
  return std::nullopt;
}

bool DirectoryChanges::NamesTheFile(DWORD bytes) const {
  const auto* news = reinterpret_cast<const std::byte*>(news_.data());
  const size_t end = std::min<size_t>(bytes, news_.size() * sizeof(DWORD));
  for (size_t at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= end;) {
    FILE_NOTIFY_INFORMATION record{};
    std::memcpy(&record, news + at, sizeof record);
    const size_t nameAt = at + offsetof(FILE_NOTIFY_INFORMATION, FileName);
    if (nameAt + record.FileNameLength > end) return false;
    std::wstring name(record.FileNameLength / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), news + nameAt, name.size() * sizeof(wchar_t));
    if (ChangesTheFile(record.Action) && SameName(name, name_)) return true;
    if (record.NextEntryOffset == 0) return false;
    at += record.NextEntryOffset;
  }
  return false;
}

// The watch on the directories that hold the file's names, their answers
// all setting one event (manual reset), the handle the host waits on.
class SettingsWatch final : public FileWatch {
 public:
  explicit SettingsWatch(HANDLE event) : event_(event) {}
  ~SettingsWatch() override {
    places_.clear();  // their asks cancelled before the event goes
    CloseHandle(event_);
  }
  SettingsWatch(const SettingsWatch&) = delete;
  SettingsWatch& operator=(const SettingsWatch&) = delete;

  // A watch on `name` in `directory` (full, as the system opens it).
  void Add(const std::wstring& directory, std::wstring name);
  bool Empty() const { return places_.empty(); }

  intptr_t Handle() const override { return reinterpret_cast<intptr_t>(event_); }

  // Every answer that has come, and the next asked for. An answer that
  // comes at once (news that waited meanwhile) is taken too, so that one
  // wake takes a burst of them; an ask resets the event, so the look goes
  // round until no answer is left, and one that comes after it sets the
  // event again.
  bool Take() override;

 private:
  HANDLE event_;
  std::vector<std::unique_ptr<DirectoryChanges>> places_;
};

void SettingsWatch::Add(const std::wstring& directory, std::wstring name) {
  const HANDLE opened =
      CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return;
  auto place = std::make_unique<DirectoryChanges>(opened, std::move(name));
  if (place->Ask(event_)) places_.push_back(std::move(place));
}

bool SettingsWatch::Take() {
  ResetEvent(event_);
  bool changed = false;
  for (bool answered = true; answered;) {
    answered = false;
    for (const std::unique_ptr<DirectoryChanges>& place : places_) {
      const std::optional<bool> answer = place->Answer();
      if (!answer) continue;
      changed = changed || *answer;
      answered = true;
      place->Ask(event_);
    }
  }
  return changed;
}

}  // namespace

std::unique_ptr<FileWatch> WatchSettingsFile(const std::string& path) {
  const PathSplit place = SplitPath(path);
  const std::wstring directory = FullDirectory(place.Directory());
  if (directory.empty() || place.name.empty()) return nullptr;
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return nullptr;
  auto watch = std::make_unique<SettingsWatch>(event);
  const std::wstring name = Wide(place.name);
  watch->Add(directory, name);
  // Through a link, the file it leads to: its own directory's changes too.
  const std::wstring given = directory + (directory.ends_with(L'\\') ? L"" : L"\\") + name;
  if (const std::wstring final = FinalPath(given); !final.empty() && !SameName(final, given)) {
    const PathSplit leadsTo = SplitPath(Utf8FromUtf16(std::u16string(final.begin(), final.end())));
    const std::wstring finalDirectory = FullDirectory(leadsTo.Directory());
    if (!finalDirectory.empty()) watch->Add(finalDirectory, Wide(leadsTo.name));
  }
  if (watch->Empty()) return nullptr;
  return watch;
}

}  // namespace chvox
