/*
 * Makes a missing settings file through a NewCopy and opens it again under its real name. An empty
 * result means the name was taken between the load's open and the publish. RefuseTakenName then
 * tells a real obstacle from a file that can simply be opened, for which it returns nothing.
 */
#include "settings/windows/first_run.h"

#include "settings/store/store_steps.h"
#include "settings/windows/new_copy.h"
#include "settings/windows/opened_file.h"
#include "settings/windows/windows_failure.h"

namespace chvox {

StoreResult<std::optional<win32::OwnedHandle>> CreateWithFirstRunDefaults(win32::Files& files,
                                                                          const WindowsTarget& here,
                                                                          const RecordBytes& bytes) {
  NewCopy copy(files, here);
  if (const win32::Error error = copy.Make()) return Win32Failure(steps::kLoadCreate, error, here.label);
  if (const win32::Error error = copy.Write(bytes)) return Win32Failure(steps::kLoadWrite, error, here.label);
  if (const win32::Error error = copy.Close()) return Win32Failure(steps::kLoadCloseNew, error, here.label);
  // Losing the race is not a failure: the other file stays, and this copy is removed when `copy`
  // goes out of scope.
  if (const win32::Error error = copy.Publish(here.full); error == win32::kAlreadyExists || error == win32::kFileExists)
    return std::nullopt;
  else if (error != win32::kNoError)
    return Win32Failure(steps::kLoadCreate, error, here.label);
  win32::Handle handle = win32::kInvalidHandle;
  if (const win32::Error error = files.Open(here.full, win32::kGenericRead | win32::kGenericWrite, kOpenShared,
                                            win32::Disposition::kOpenExisting, 0, handle)) {
    // Publish has ended the copy's own clean-up, so the file must be removed here by its final
    // name.
    files.Remove(here.full);
    return Win32Failure(steps::kLoadReopen, error, here.label);
  }
  return win32::OwnedHandle(files, handle);
}

std::optional<StoreFailure> RefuseTakenName(win32::Files& files, const WindowsTarget& here, win32::Error openError) {
  if (openError != win32::kFileNotFound) return Win32Failure(steps::kLoadOpen, openError, here.label);
  // The name refused a new file, yet following it finds none: that is a link without a target.
  if (WhatTheNameHolds(files, here.full).missing) return Refusal(steps::kLoadCreate, kDanglingLink, here.label);
  return std::nullopt;
}

}  // namespace chvox
