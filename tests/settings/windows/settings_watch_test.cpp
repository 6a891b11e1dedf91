// The editor's watch on its settings file on Windows (wine's here): what a
// writer does to the file is news, what happens beside it is not.
#include "settings/windows/settings_watch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/store/settings_file.h"
#include "settings/windows/storage_fixture.h"
#include "settings/windows/windows_storage.h"
#include "support/scratch_directory.h"
#include "win32/system_files.h"

namespace chvox {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Far beyond what the system takes to pass news on: only a fault waits it out.
constexpr auto kNewsBound = std::chrono::seconds(10);

HANDLE HandleOf(const FileWatch& watch) {
  return reinterpret_cast<HANDLE>(watch.Handle());  // NOLINT(performance-no-int-to-ptr)
}
bool Ready(const FileWatch& watch) { return WaitForSingleObject(HandleOf(watch), 0) == WAIT_OBJECT_0; }

void Write(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void WriteRecord(const fs::path& path, uint8_t value) {
  const RecordBytes bytes = test::Filled(value);
  Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// What `watch` made of its news up to the write of a file beside it, which
// `beside` (a watch on that file, in the same directory) sees: the system
// passes each change to every watch on the directory as it happens, so
// once `beside` has the write, `watch` has all that came before it. None
// where the news does not come within the bound.
std::optional<bool> NewsUpTo(FileWatch& watch, FileWatch& beside) {
  const Clock::time_point deadline = Clock::now() + kNewsBound;
  bool changed = false;
  for (bool seen = false; !seen;) {
    const std::array handles{HandleOf(watch), HandleOf(beside)};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || WaitForMultipleObjects(2, handles.data(), FALSE, static_cast<DWORD>(left)) == WAIT_TIMEOUT)
      return std::nullopt;
    if (Ready(watch)) changed = watch.Take() || changed;
    if (Ready(beside)) seen = beside.Take();
  }
  if (Ready(watch)) changed = watch.Take() || changed;
  return changed;
}

struct WatchCase {
  const char* name;
  std::function<void()> act;
  bool change;
  const char* watched = "CHVOX.CFG";  // the name the watch is given
  bool existing = true;               // the file there before the watch starts
};

TEST(WindowsSettingsWatch, ReportsWhatAWriterDoesToTheFileAndNothingElse) {
  const WatchCase cases[] = {
      {"ASwapOfANewCopy",
       [] {
         Write("new", "2");
         ASSERT_TRUE(
             ReplaceFileW(fs::absolute("CHVOX.CFG").c_str(), fs::absolute("new").c_str(), nullptr, 0, nullptr, nullptr))
             << GetLastError();
       },
       true},
      {"ARenameOverIt",
       [] {
         Write("new", "2");
         ASSERT_TRUE(MoveFileExW(L"new", L"CHVOX.CFG", MOVEFILE_REPLACE_EXISTING)) << GetLastError();
       },
       true},
      {"TheStoresOwnSave",
       [] {
         win32::SystemFiles files;
         WindowsStorage storage(files);
         test::GiveUpAtOnce wait;
         const StoreResult<SettingsUpdate> saved = UpdateSettingsFile(
             storage, "CHVOX.CFG", wait, [](const SettingsFile&) { return std::optional(test::Filled(2)); });
         EXPECT_TRUE(std::holds_alternative<SettingsUpdate>(saved));
       },
       true},
      {"AWriteInPlace", [] { Write("CHVOX.CFG", "2"); }, true},
      {"MadeWhereThereWasNone", [] { Write("CHVOX.CFG", "2"); }, true, "CHVOX.CFG", false},
      {"ItsNameInAnotherCase",
       [] {
         Write("new", "2");
         ASSERT_TRUE(MoveFileExW(L"new", L"CHVOX.CFG", MOVEFILE_REPLACE_EXISTING)) << GetLastError();
       },
       true, "chvox.cfg"},
      {"AnotherFileBesideIt", [] { Write("CHVOX.CFG.bak", "2"); }, false},
      {"AFileItsNameEndsIn", [] { Write("X.CFG", "2"); }, false, "X.CFG.NEW"},
      // The editor's own reads must not wake it again.
      {"TheStoresRead",
       [] {
         win32::SystemFiles files;
         WindowsStorage storage(files);
         const StoreResult<SettingsFile> read = ReadSettingsFile(storage, "CHVOX.CFG", false);
         ASSERT_TRUE(std::holds_alternative<SettingsFile>(read));
         EXPECT_EQ(std::get<SettingsFile>(read).bytes, test::Filled(1));
       },
       false},
      {"ItsRemoval", [] { fs::remove("CHVOX.CFG"); }, false},
      {"ItsRenameAway", [] { fs::rename("CHVOX.CFG", "gone"); }, false},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
    if (c.existing) WriteRecord("CHVOX.CFG", 1);
    const std::unique_ptr<FileWatch> watch = WatchSettingsFile(c.watched);
    const std::unique_ptr<FileWatch> beside = WatchSettingsFile("OTHER");
    ASSERT_NE(watch, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_FALSE(Ready(*watch));  // a watch with nothing to say wakes nobody
    c.act();
    Write("OTHER", "3");
    EXPECT_EQ(NewsUpTo(*watch, *beside), c.change);
    EXPECT_FALSE(Ready(*watch));  // all of it taken
  }
}

TEST(WindowsSettingsWatch, AWatchInADirectoryGivenByItsPathSeesTheFileThere) {
  const test::ScratchDirectory scratch;
  const std::string path = (scratch / "CHVOX.CFG").string();
  const std::unique_ptr<FileWatch> watch = WatchSettingsFile(path);
  const std::unique_ptr<FileWatch> beside = WatchSettingsFile((scratch / "OTHER").string());
  ASSERT_NE(watch, nullptr);
  ASSERT_NE(beside, nullptr);
  Write(scratch / "CHVOX.CFG", "2");
  Write(scratch / "OTHER", "3");
  EXPECT_EQ(NewsUpTo(*watch, *beside), true);
}

// The host's test in tmux follows a link made on the Unix side: wine's
// CreateSymbolicLinkW reports success and makes none.
TEST(WindowsSettingsWatch, ThroughALinkTheFileItLeadsTo) {
  const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
  fs::create_directory("boards");
  WriteRecord("boards/one.cfg", 1);
  if (CreateSymbolicLinkW(L"CHVOX.CFG", L"boards\\one.cfg", SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0 ||
      GetFileAttributesW(L"CHVOX.CFG") == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the system made no symbolic link (error " << GetLastError() << ")";
  const std::unique_ptr<FileWatch> watch = WatchSettingsFile("CHVOX.CFG");
  const std::unique_ptr<FileWatch> beside = WatchSettingsFile("boards\\OTHER");
  ASSERT_NE(watch, nullptr);
  ASSERT_NE(beside, nullptr);
  Write("boards/new", "2");
  ASSERT_TRUE(MoveFileExW(L"boards\\new", L"boards\\one.cfg", MOVEFILE_REPLACE_EXISTING)) << GetLastError();
  Write("boards/OTHER", "3");
  EXPECT_EQ(NewsUpTo(*watch, *beside), true);
}

TEST(WindowsSettingsWatch, AFileInADirectoryThatIsNotThereHasNoWatch) {
  const test::ScratchDirectory scratch{test::ScratchDirectory::Enter::Yes};
  EXPECT_EQ(WatchSettingsFile("missing\\CHVOX.CFG"), nullptr);
}

}  // namespace
}  // namespace chvox
