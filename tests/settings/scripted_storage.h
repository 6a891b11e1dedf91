#pragma once
// A storage for the store's logic alone: each step answers from a script and
// writes its call to a log, over a small model of the one name and the files
// it stands for. What a platform's storage does only in a race or a fault is
// a line of the script here: a lock busy N times, a name that stands for
// another writer's file again and again, a swap that cannot be here, a late
// failure. Free of any platform, so it runs wherever the store builds.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/store/file_record.h"
#include "settings/store/lock_wait.h"
#include "settings/store/settings_file.h"
#include "settings/store/storage.h"

namespace chvox::test {

// How a step answers.
enum class Answer : uint8_t {
  // As the files stand: an open finds what the name stands for, the lock is
  // free, the name is the file's own, the record goes in.
  kYes,
  // The other answer that is no failure, as another writer would bring it
  // about at that moment: an open finds the file removed; the lock is held;
  // the name stands for another writer's new file (StillNamed); the swap
  // cannot be here; a new file's name is taken by another writer's file;
  // every backup name is taken; the file has other names (OnlyName).
  kNo,
  // A write: the record is in, and a step after it failed.
  kLate,
  // The step fails, with EIO.
  kFail,
};

// Each step's answers, in the order of its calls; a step whose answers have
// run out answers kYes.
struct StorageScript {
  // Storage
  std::vector<Answer> find{};
  std::vector<Answer> openForReading{};
  // StoragePlace
  std::vector<Answer> openForChange{};
  std::vector<Answer> mayCreate{};
  std::vector<Answer> mayKeepBackup{};
  std::vector<Answer> saveAsNew{};
  std::vector<Answer> openForLoad{};
  std::vector<Answer> createForLoad{};
  // FileForChange
  std::vector<Answer> tryLock{};
  std::vector<Answer> stillNamed{};
  std::vector<Answer> onlyName{};
  std::vector<Answer> swapIn{};
  std::vector<Answer> writeInPlace{};
  std::vector<Answer> keepBackup{};
  // The read of either file, and FileForReading's close.
  std::vector<Answer> read{};
  std::vector<Answer> close{};

  LockWaitReason held{};                 // why the lock is not free (TryLock kNo)
  std::vector<LockWait::Next> pauses{};  // the wait's answers; kGoOn once they have run out
  RecordBytes theirs{};                  // what another writer's file holds
};

class ScriptedStorage final : public Storage {
 public:
  // The name stands for a file holding `named`, or for none.
  ScriptedStorage(StorageScript script, std::optional<RecordBytes> named);
  ~ScriptedStorage() override;

  StoreResult<std::unique_ptr<StoragePlace>> Find(const std::string& path, FindFor purpose) override;
  StoreResult<std::unique_ptr<FileForReading>> OpenForReading(const std::string& path) override;
  // Not the store's steps: no document is there, no directory either.
  StoreResult<std::string> ReadText(const std::string& path, size_t limit) override;
  bool NamesDirectory(const std::string& path) override;

  // A wait that answers from the script's pauses and logs each
  // ("Pause(50)": the time waited so far), and a backup clock that logs
  // each read ("Clock").
  LockWait& Wait();
  BackupClock Clock(LocalTime time);

  // Every call so far, in order, one word each ("TryLock", "Find(change)"),
  // and what the test's own callbacks noted among them.
  std::string Log() const;
  void Note(std::string_view entry);
  // What the file the name stands for holds now, if there is one.
  std::optional<RecordBytes> Named() const;

  struct Model;  // the name, the files, the script and the log

 private:
  std::unique_ptr<Model> model_;
};

}  // namespace chvox::test
