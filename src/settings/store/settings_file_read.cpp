// The reads of the settings file: the editor's start, which makes the file
// on the first run, a reading command's, and a dry run's.
#include <memory>
#include <utility>

#include "settings/store/settings_file.h"

namespace chvox {
namespace {

// A file open for its one read, and whether this run made it.
struct Opened {
  std::unique_ptr<FileForReading> file;
  bool created = false;
};

RecordBytes FirstRunBytes() {
  SettingsRecord record;
  ApplyFirstRunDefaults(record);
  return EncodeRecord(record);
}

// The first run's race: where there is no file to open, it is made with the
// first-run defaults, named only while the name is free; where another
// writer's file took the name meanwhile, that file is opened instead.
StoreResult<Opened> OpenOrCreate(StoragePlace& place) {
  for (;;) {
    StoreResult<std::unique_ptr<FileForReading>> opened = place.OpenForLoad();
    if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
    if (auto& file = std::get<std::unique_ptr<FileForReading>>(opened)) return Opened{std::move(file), false};
    StoreResult<std::unique_ptr<FileForReading>> made = place.CreateForLoad(FirstRunBytes());
    if (const auto* failed = std::get_if<StoreFailure>(&made)) return *failed;
    if (auto& file = std::get<std::unique_ptr<FileForReading>>(made)) return Opened{std::move(file), true};
  }
}

StoreResult<SettingsFile> ReadAndClose(Opened opened) {
  SettingsFile file = opened.file->Read();
  file.created = opened.created;
  if (std::optional<StoreFailure> failed = opened.file->Close()) return *std::move(failed);
  return file;
}

// The editor's start may make the file, so it walks the path as a save does.
StoreResult<SettingsFile> ReadAtStart(Storage& storage, const std::string& path) {
  StoreResult<std::unique_ptr<StoragePlace>> found = storage.Find(path, FindFor::kLoad);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  StoreResult<Opened> opened = OpenOrCreate(*std::get<std::unique_ptr<StoragePlace>>(found));
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  return ReadAndClose(std::get<Opened>(std::move(opened)));
}

// A read only opens the name.
StoreResult<SettingsFile> ReadWithoutMaking(Storage& storage, const std::string& path) {
  StoreResult<std::unique_ptr<FileForReading>> opened = storage.OpenForReading(path);
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  std::unique_ptr<FileForReading>& file = std::get<std::unique_ptr<FileForReading>>(opened);
  if (!file) return SettingsFile{};
  return ReadAndClose({std::move(file), false});
}

}  // namespace

StoreResult<SettingsFile> ReadSettingsFile(Storage& storage, const std::string& path, bool create) {
  return create ? ReadAtStart(storage, path) : ReadWithoutMaking(storage, path);
}

// A change's first steps, with no lock; for a missing file, the place asked
// whether the change could make it.
StoreResult<SettingsFile> ReadSettingsFileForChange(Storage& storage, const std::string& path) {
  StoreResult<std::unique_ptr<StoragePlace>> found = storage.Find(path, FindFor::kDryRun);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  StoragePlace& place = *std::get<std::unique_ptr<StoragePlace>>(found);
  StoreResult<std::unique_ptr<FileForChange>> opened = place.OpenForChange();
  if (const auto* failed = std::get_if<StoreFailure>(&opened)) return *failed;
  if (const auto& file = std::get<std::unique_ptr<FileForChange>>(opened)) return file->Read();
  if (std::optional<StoreFailure> failed = place.MayCreate()) return *std::move(failed);
  return SettingsFile{};
}

std::optional<StoreFailure> MayKeepBackup(Storage& storage, const std::string& path) {
  StoreResult<std::unique_ptr<StoragePlace>> found = storage.Find(path, FindFor::kDryRun);
  if (const auto* failed = std::get_if<StoreFailure>(&found)) return *failed;
  return std::get<std::unique_ptr<StoragePlace>>(found)->MayKeepBackup();
}

}  // namespace chvox
