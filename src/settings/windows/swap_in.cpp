#include "settings/windows/swap_in.h"

#include "settings/store/store_steps.h"
#include "settings/windows/new_copy.h"
#include "settings/windows/windows_failure.h"

namespace chvox {
namespace {

using Saved = StoreResult<std::optional<RecordWritten>>;

// Whether this user may delete the file, which the replace does to it: the
// system answers an open for DELETE access. A link at the name is not
// swapped either. Any other trouble with the probe is the replace's to meet.
bool MaySwap(win32::Files& files, const WindowsTarget& target) {
  uint32_t attributes = 0;
  if (files.Attributes(target.full, attributes) == win32::kNoError && (attributes & win32::kAttributeReparsePoint) != 0)
    return false;
  win32::Handle handle = win32::kInvalidHandle;
  const win32::Error error =
      files.Open(target.full, win32::kDeleteAccess, kOpenShared, win32::Disposition::kOpenExisting, 0, handle);
  if (error == win32::kNoError) files.Close(handle);
  return error != win32::kAccessDenied && error != win32::kSharingViolation;
}

// The attributes a new file can be made with (hidden, system, archive, not
// indexed): the copy is made with the file's, so that it has them even
// where the replace would not give them. A read-only file never gets here.
constexpr uint32_t kCopiedAttributes = 0x2 | 0x4 | 0x20 | 0x2000;

uint32_t AttributesFor(const Existing& old) {
  const uint32_t attributes = old.info.attributes & kCopiedAttributes;
  return attributes == 0 ? win32::kAttributeNormal : attributes;
}

// The copy is the file: the old one's handle, and the lock with it, go.
RecordWritten Swapped(const WindowsTarget& target, Existing& old) {
  if (const win32::Error error = old.handle.Close()) return Win32FailedLate(steps::kSaveClose, error, target.label);
  return {};
}

// A replace that failed may have done part of its work: what the name
// holds now decides. The old file still there: nothing changed, so the
// record goes in place, unless the disk is in trouble. The name free (the
// replace moved the old file away, or removed it, and could not move the
// copy in: 1176, 1177): the copy is moved in now, and where even that
// fails it is kept, the only file that holds the record. The copy there:
// it is in, whatever the replace said. Another file there: the replace's
// failure.
Saved AfterRefusedReplace(win32::Files& files, const WindowsTarget& target, Existing& old, NewCopy& copy,
                          const win32::FileInformation& made, win32::Error refused) {
  const NameHolds holds = WhatTheNameHolds(files, target.full);
  if (holds.error != win32::kNoError) return Win32Failure(steps::kSaveRename, refused, target.label);
  if (holds.missing) {
    if (const win32::Error error = copy.Publish(target.full)) {
      copy.Keep();
      return Win32Failure(steps::kSaveRename, error, target.label);
    }
    return Swapped(target, old);
  }
  if (holds.info.SameFile(old.info)) {
    if (IsResourceError(refused)) return Win32Failure(steps::kSaveRename, refused, target.label);
    return std::nullopt;
  }
  if (!holds.info.SameFile(made)) return Win32Failure(steps::kSaveRename, refused, target.label);
  copy.Keep();
  return Swapped(target, old);
}

}  // namespace

Saved SaveByReplace(win32::Files& files, const WindowsTarget& target, Existing& old, const RecordBytes& bytes) {
  if (!MaySwap(files, target)) return std::nullopt;
  NewCopy copy(files, target);
  if (const win32::Error error = copy.Make(AttributesFor(old))) {
    if (IsResourceError(error)) return Win32Failure(steps::kSaveCreate, error, target.label);
    return std::nullopt;  // no new file may be made here: in place
  }
  // Every failure from here on removes the new copy; the old file is untouched.
  if (const win32::Error error = copy.Write(bytes)) return Win32Failure(steps::kSaveWrite, error, target.label);
  if (const win32::Error error = copy.Flush()) return Win32Failure(steps::kSaveSync, error, target.label);
  win32::FileInformation made;
  if (const win32::Error error = copy.Information(made)) return Win32Failure(steps::kSaveStat, error, target.label);
  // The replace needs the copy closed.
  if (const win32::Error error = copy.Close()) return Win32Failure(steps::kSaveClose, error, target.label);
  if (const win32::Error error = files.Replace(target.full, copy.path()))
    return AfterRefusedReplace(files, target, old, copy, made, error);
  copy.Keep();
  return Swapped(target, old);
}

}  // namespace chvox
