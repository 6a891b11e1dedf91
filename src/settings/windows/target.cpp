#include "settings/windows/target.h"

#include "path/path.h"
#include "settings/windows/windows_failure.h"

namespace chvox {
namespace {

bool IsDirectory(uint32_t attributes) { return (attributes & win32::kAttributeDirectory) != 0; }

// Whether the name, a link, leads to a file the system can open.
bool LeadsNowhere(win32::Files& files, const std::string& full) {
  win32::Handle handle = win32::kInvalidHandle;
  const win32::Error error =
      files.Open(full, 0, win32::kShareAll, win32::Disposition::kOpenExisting, win32::kFlagBackupSemantics, handle);
  if (error == win32::kNoError) files.Close(handle);
  return error == win32::kFileNotFound || error == win32::kPathNotFound;
}

// A directory's name without the separator that ends it, where it is not a
// root (C:\a\ is asked for as C:\a, C:\ stays as it is): a file's name with
// a separator after it is no name of the file's.
std::string WithoutEndSeparator(const std::string& leading) {
  if (leading.size() < 2) return leading;
  std::string bare = leading.substr(0, leading.size() - 1);
  return SplitPath(bare, PathForm::kWindows).name.empty() ? leading : bare;
}

}  // namespace

bool FileOnTheWay(win32::Files& files, const std::string& full) {
  std::string directory = WithoutEndSeparator(SplitPath(full, PathForm::kWindows).leading);
  for (;;) {
    uint32_t attributes = 0;
    const win32::Error error = files.Attributes(directory, attributes);
    if (error == win32::kNoError) return !IsDirectory(attributes);
    if (error != win32::kFileNotFound && error != win32::kPathNotFound) return false;
    const PathSplit split = SplitPath(directory, PathForm::kWindows);
    if (split.name.empty()) return false;  // a root, or nothing left to climb
    directory = WithoutEndSeparator(split.leading);
  }
}

WindowsTarget TargetAsNamed(win32::Files& files, const std::string& path) {
  std::string full;
  if (files.FullPath(path, full) != win32::kNoError) full = path;  // for the open to refuse
  PathSplit split = SplitPath(full, PathForm::kWindows);
  return {full, std::move(split.leading), std::move(split.name), path, path};
}

StoreResult<WindowsTarget> FindTarget(win32::Files& files, const std::string& path, const FindSteps& steps) {
  std::string full;
  if (const win32::Error error = files.FullPath(path, full)) return Win32Failure(steps.resolve, error, path);
  PathSplit split = SplitPath(full, PathForm::kWindows);
  if (split.name.empty()) return Refusal(steps.check, kADirectory, path);
  // The directory must be there, as POSIX's walk finds it: missing (at any
  // depth) is 2 there, a file on the way 3.
  uint32_t attributes = 0;
  if (const win32::Error error = files.Attributes(split.leading, attributes)) {
    const bool missing = error == win32::kFileNotFound || (error == win32::kPathNotFound && !FileOnTheWay(files, full));
    return Win32Failure(steps.resolve, missing ? win32::kFileNotFound : error, path);
  }
  if (!IsDirectory(attributes)) return Win32Failure(steps.resolve, win32::kPathNotFound, path);
  WindowsTarget target{full, std::move(split.leading), std::move(split.name), path, path};
  const win32::Error error = files.Attributes(full, attributes);
  if (error == win32::kFileNotFound) return target;  // a file to make
  if (error != win32::kNoError) return Win32Failure(steps.resolve, error, path);
  if ((attributes & win32::kAttributeReparsePoint) != 0 && LeadsNowhere(files, full))
    return Refusal(steps.dangling, kDanglingLink, path);
  // A link to a directory reads as a directory, as it should.
  if (IsDirectory(attributes)) return Refusal(steps.check, kADirectory, path);
  return target;
}

std::string InDirectory(const WindowsTarget& target, const std::string& name) {
  return JoinPath(target.directory, name, PathForm::kWindows);
}

std::string Beside(const WindowsTarget& target, const std::string& name) {
  return JoinPath(SplitPath(target.where, PathForm::kWindows).leading, name, PathForm::kWindows);
}

}  // namespace chvox
