/*
 * Models a settings store in memory, with one name that stands for one file or none, and lets a
 * script decide how its steps turn out. Find hands out a place, the place opens files, and they
 * all share one Model holding the script, the named file and the log. A scripted step logs its
 * entry, takes the next answer from its own list, and then changes the model or reports a failure.
 * Tests compare the order of steps through Log and the outcome through Named.
 */
#include "settings/scripted_storage.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "settings/store/store_steps.h"

namespace chvox::test {

namespace {

// A file as the model knows it: its record, kept while the name or an open
// handle stands for it.
struct File {
  // Shared by the name and the open handles: an in-place write shows through all of them, while a
  // replacement is a new File and leaves older handles on the old record.
  RecordBytes bytes;
};
using FilePtr = std::shared_ptr<File>;

constexpr std::string_view kName = kSettingsFileName;

// The next of a script's answers, `otherwise` once it has run out.
template <class T>
T Take(std::vector<T>& answers, T otherwise) {
  // Answers are used up from the front: after {kNo, kYes} the first call gets kNo, the second kYes
  // and later ones `otherwise`. A test scripts only the steps that should go differently.
  if (answers.empty()) return otherwise;
  const T next = answers.front();
  answers.erase(answers.begin());
  return next;
}

// Scripted failures carry EIO; the step alone tells them apart.
StoreFailure Failed(const IoStep& step) { return FailureOf(step, EIO, kName); }

// The model holds whole records only, so both sizes are kRecordSize.
SettingsFile Holding(const File& file) {
  return {.exists = true,
          .created = false,
          .bytes = file.bytes,
          .length = kRecordSize,
          .size = kRecordSize,
          .readReason = {}};
}

class ScriptedWait final : public LockWait {
 public:
  // Only the reference is stored here, since the Model that owns this object is still being
  // constructed. Pause is defined further down, where Model is complete.
  explicit ScriptedWait(ScriptedStorage::Model& model) : model_(model) {}
  Next Pause(const LockWaitReason& why, std::chrono::milliseconds waited) override;

 private:
  ScriptedStorage::Model& model_;
};

}  // namespace

struct ScriptedStorage::Model {
  StorageScript script;
  FilePtr named;  // the file the name stands for; null: none
  std::vector<std::string> log;
  ScriptedWait wait{*this};

  // Logged before the answer is taken, so a step that fails appears in the log too. An unscripted
  // step answers kYes.
  Answer Step(std::string entry, std::vector<Answer>& answers) {
    log.push_back(std::move(entry));
    return Take(answers, Answer::kYes);
  }
  // Another writer's file takes the name.
  void TheirsNamed() { named = std::make_shared<File>(File{script.theirs}); }
  // A new file holding `bytes` takes the name; with kLate, `lateStep` failed after.
  RecordWritten Written(const RecordBytes& bytes, Answer answer, const IoStep& lateStep) {
    // A new File, not new bytes in the old one: a handle opened earlier then finds in StillNamed
    // that the name has moved on. With kLate the new record stays in place although a failure is
    // reported.
    named = std::make_shared<File>(File{bytes});
    if (answer == Answer::kLate) return FailedLate(lateStep, EIO, kName);
    return {};
  }
};

LockWait::Next ScriptedWait::Pause(const LockWaitReason&, std::chrono::milliseconds waited) {
  // A wait of 250 ms so far is logged as Pause(250).
  model_.log.push_back("Pause(" + std::to_string(waited.count()) + ")");
  return Take(model_.script.pauses, Next::kGoOn);
}

namespace {

class ScriptedReadFile final : public FileForReading {
 public:
  ScriptedReadFile(ScriptedStorage::Model& model, FilePtr file) : model_(model), file_(std::move(file)) {}

  SettingsFile Read() override {
    // A failed read on load is no StoreFailure: the file is reported as existing, with the reason
    // in readReason.
    if (model_.Step("Read", model_.script.read) == Answer::kFail)
      return {.exists = true, .readReason = std::strerror(EIO)};
    return Holding(*file_);
  }
  std::optional<StoreFailure> Close() override {
    if (model_.Step("Close", model_.script.close) == Answer::kFail) return Failed(steps::kLoadClose);
    return std::nullopt;
  }

 private:
  ScriptedStorage::Model& model_;
  FilePtr file_;
};

class ScriptedChangeFile final : public FileForChange {
 public:
  ScriptedChangeFile(ScriptedStorage::Model& model, FilePtr file) : model_(model), file_(std::move(file)) {}

  std::optional<LockWaitReason> TryLock() override {
    // Only kNo means that the lock is held, by whatever `script.held` describes; other answers
    // grant it.
    if (model_.Step("TryLock", model_.script.tryLock) == Answer::kNo) return model_.script.held;
    return std::nullopt;
  }
  StoreResult<bool> StillNamed() override {
    switch (model_.Step("StillNamed", model_.script.stillNamed)) {
      case Answer::kFail:
        return Failed(steps::kSaveStat);
      case Answer::kNo:
        // The other writer's file takes the name at this very step, so the comparison below turns
        // false and a later open finds that file.
        model_.TheirsNamed();
        break;
      case Answer::kYes:
      case Answer::kLate:
        break;
    }
    // Compares identity, not content: another file with an equal record is still a different one.
    // A kYes does not force true either, if the name moved at an earlier step.
    return model_.named == file_;
  }
  StoreResult<SettingsFile> Read() override {
    if (model_.Step("Read", model_.script.read) == Answer::kFail) return Failed(steps::kSaveRead);
    return Holding(*file_);
  }
  bool OnlyName() const override { return model_.Step("OnlyName", model_.script.onlyName) != Answer::kNo; }
  StoreResult<std::optional<RecordWritten>> SwapIn(const RecordBytes& bytes) override {
    const Answer answer = model_.Step("SwapIn", model_.script.swapIn);
    if (answer == Answer::kFail) return Failed(steps::kSaveCreate);
    // Nothing is swapped in, and the name keeps its file.
    if (answer == Answer::kNo) return std::nullopt;
    return model_.Written(bytes, answer, steps::kSaveSyncDir);
  }
  StoreResult<RecordWritten> WriteInPlace(const RecordBytes& bytes) override {
    const Answer answer = model_.Step("WriteInPlace", model_.script.writeInPlace);
    if (answer == Answer::kFail) return Failed(steps::kSaveOverwrite);
    // Changes the File itself, so the name shows the new record only if it still stands for this
    // file. kFail returned before this and left the old bytes; kLate reports its failure after the
    // change.
    file_->bytes = bytes;
    if (answer == Answer::kLate) return FailedLate(steps::kSaveTruncate, EIO, kName);
    return RecordWritten{};
  }
  // Logged with the first and the last name offered.
  StoreResult<std::optional<std::string>> KeepBackup(const SettingsFile&, std::span<const std::string> names) override {
    // Offering a, b and c logs KeepBackup(a..c); a single name appears twice, as a..a.
    const std::string offered = names.empty() ? "" : names.front() + ".." + names.back();
    switch (model_.Step("KeepBackup(" + offered + ")", model_.script.keepBackup)) {
      case Answer::kFail:
        return Failed(steps::kSaveBackup);
      case Answer::kNo:
        return std::optional<std::string>();
      case Answer::kYes:
      case Answer::kLate:
        break;
    }
    if (names.empty()) return std::optional<std::string>();
    // The first name offered counts as free. Only the name is returned; the model stores no copy.
    return std::optional<std::string>(names.front());
  }

 private:
  ScriptedStorage::Model& model_;
  FilePtr file_;
};

// Label and Name give the same fixed name, whatever path Find was asked for.
class ScriptedPlace final : public StoragePlace {
 public:
  explicit ScriptedPlace(ScriptedStorage::Model& model) : model_(model) {}

  const std::string& Label() const override { return name_; }
  const std::string& Name() const override { return name_; }

  StoreResult<std::unique_ptr<FileForChange>> OpenForChange() override {
    const StoreResult<FilePtr> opened = Open("OpenForChange", model_.script.openForChange, steps::kSaveStat);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    // A null FilePtr means that the name stands for nothing, which is passed on as a null handle
    // and not as a failure.
    if (const FilePtr& file = std::get<FilePtr>(opened)) return std::make_unique<ScriptedChangeFile>(model_, file);
    return std::unique_ptr<FileForChange>();
  }
  std::optional<StoreFailure> MayCreate() override {
    if (model_.Step("MayCreate", model_.script.mayCreate) == Answer::kFail) return Failed(steps::kSaveCheck);
    return std::nullopt;
  }
  std::optional<StoreFailure> MayKeepBackup() override {
    if (model_.Step("MayKeepBackup", model_.script.mayKeepBackup) == Answer::kFail) return Failed(steps::kSaveBackup);
    return std::nullopt;
  }
  void RemoveLeftovers() override { model_.log.emplace_back("RemoveLeftovers"); }
  // Named only while the name is free.
  StoreResult<std::optional<RecordWritten>> SaveAsNew(const RecordBytes& bytes) override {
    const Answer answer = model_.Step("SaveAsNew", model_.script.saveAsNew);
    if (answer == Answer::kFail) return Failed(steps::kSaveCreate);
    // Another writer is first here, so the check below finds the name taken. It gives the same
    // answer when a file was there from the start.
    if (answer == Answer::kNo) model_.TheirsNamed();
    if (model_.named) return std::nullopt;
    return model_.Written(bytes, answer, steps::kSaveSyncDir);
  }

  StoreResult<std::unique_ptr<FileForReading>> OpenForLoad() override {
    const StoreResult<FilePtr> opened = Open("OpenForLoad", model_.script.openForLoad, steps::kLoadOpen);
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    if (const FilePtr& file = std::get<FilePtr>(opened)) return std::make_unique<ScriptedReadFile>(model_, file);
    return std::unique_ptr<FileForReading>();
  }
  StoreResult<std::unique_ptr<FileForReading>> CreateForLoad(const RecordBytes& bytes) override {
    const Answer answer = model_.Step("CreateForLoad", model_.script.createForLoad);
    if (answer == Answer::kFail) return Failed(steps::kLoadCreate);
    if (answer == Answer::kNo) model_.TheirsNamed();
    if (model_.named) return std::unique_ptr<FileForReading>();
    // Always kYes, so a scripted kLate acts as plain success here and the step named is not
    // reported.
    model_.Written(bytes, Answer::kYes, steps::kLoadCloseNew);
    return std::make_unique<ScriptedReadFile>(model_, model_.named);
  }

 private:
  // An open of what the name stands for; kNo: another writer removed it
  // just before.
  StoreResult<FilePtr> Open(std::string entry, std::vector<Answer>& answers, const IoStep& step) {
    const Answer answer = model_.Step(std::move(entry), answers);
    if (answer == Answer::kFail) return Failed(step);
    // Only the name lets go of the file; handles already open keep theirs and can still read it.
    if (answer == Answer::kNo) model_.named.reset();
    return model_.named;
  }

  ScriptedStorage::Model& model_;
  const std::string name_{kName};
};

constexpr std::string_view PurposeName(FindFor purpose) {
  switch (purpose) {
    case FindFor::kLoad:
      return "load";
    case FindFor::kChange:
      return "change";
    case FindFor::kDryRun:
      break;
  }
  return "dry run";
}

}  // namespace

ScriptedStorage::ScriptedStorage(StorageScript script, std::optional<RecordBytes> named)
    : model_(std::make_unique<Model>()) {
  // Without `named` the store starts with no file under the name.
  model_->script = std::move(script);
  if (named) model_->named = std::make_shared<File>(File{*named});
}

ScriptedStorage::~ScriptedStorage() = default;

StoreResult<std::unique_ptr<StoragePlace>> ScriptedStorage::Find(const std::string&, FindFor purpose) {
  const std::string entry = "Find(" + std::string(PurposeName(purpose)) + ")";
  if (model_->Step(entry, model_->script.find) == Answer::kFail)
    return Failed(purpose == FindFor::kLoad ? steps::kLoadResolve : steps::kSaveResolve);
  // The place refers to this storage's Model and must not outlive it; the same holds for the files
  // it opens.
  return std::make_unique<ScriptedPlace>(*model_);
}

StoreResult<std::unique_ptr<FileForReading>> ScriptedStorage::OpenForReading(const std::string&) {
  const Answer answer = model_->Step("OpenForReading", model_->script.openForReading);
  if (answer == Answer::kFail) return Failed(steps::kReadOpen);
  // The file vanishes just before the open, which then gives a null handle.
  if (answer == Answer::kNo) model_->named.reset();
  if (!model_->named) return std::unique_ptr<FileForReading>();
  return std::make_unique<ScriptedReadFile>(*model_, model_->named);
}

StoreResult<std::string> ScriptedStorage::ReadText(const std::string& path, size_t) {
  model_->log.emplace_back("ReadText");
  // Takes no answer from the script: each text file is reported as missing.
  return FailureOf(steps::kTextOpen, ENOENT, path);
}

bool ScriptedStorage::NamesDirectory(const std::string&) {
  model_->log.emplace_back("NamesDirectory");
  return false;
}

LockWait& ScriptedStorage::Wait() { return model_->wait; }

BackupClock ScriptedStorage::Clock(LocalTime time) {
  // The clock returns the same time at each reading and logs it, so a test sees when the time was
  // asked for. It captures `this`, so the storage must outlive it.
  return [this, time] {
    model_->log.emplace_back("Clock");
    return time;
  };
}

std::string ScriptedStorage::Log() const {
  std::string joined;
  // Joined by single spaces, as in "Find(load) OpenForLoad Read Close".
  for (const std::string& entry : model_->log) joined += (joined.empty() ? "" : " ") + entry;
  return joined;
}

// Lets a test put its own marks between the storage's steps; no answer is used up.
void ScriptedStorage::Note(std::string_view entry) { model_->log.emplace_back(entry); }

// Copies the record under the name now; a write into a file that has lost the name does not show
// here.
std::optional<RecordBytes> ScriptedStorage::Named() const {
  if (!model_->named) return std::nullopt;
  return model_->named->bytes;
}

}  // namespace chvox::test
