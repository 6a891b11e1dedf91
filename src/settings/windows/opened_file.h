#pragma once
// The settings file opened at its place: for a change, open for reading and
// writing, the lock taken on it and the record read through it; or for the
// one read of the editor's start or of a reading command.
#include <cstdint>
#include <optional>
#include <string>

#include "settings/store/file_record.h"
#include "settings/windows/target.h"
#include "win32/files.h"

namespace chvox {

inline constexpr std::string_view kNotRegular = "not a regular file";

// Every handle on the file lets the others read, write and delete, so that
// the swap may give the name a new file while the old one is open (the
// writer's own handle and the readers' alike).
inline constexpr uint32_t kOpenShared = win32::kShareAll;

// The file as it is before the change: the open asks the system whether this
// user may write it, the lock is taken on it, the record is read through it
// under the lock, and an in-place save writes through it.
struct Existing {
  win32::OwnedHandle handle;
  win32::FileInformation info;
};

// The file there, or nothing when there is none.
StoreResult<std::optional<Existing>> OpenExisting(win32::Files& files, const WindowsTarget& target);
// The record as the file holds it, read on from where the handle stands.
StoreResult<SettingsFile> ReadExisting(win32::Files& files, const WindowsTarget& target, const Existing& old);
// False when, once the lock is held, the name no longer leads to the file
// (volume and file index): another writer swapped its copy in, or removed it.
StoreResult<bool> StillNamed(win32::Files& files, const WindowsTarget& target, const Existing& old);
// Whether the name now leads to the file `info` describes; nothing when
// the name is free; the error when it cannot be told.
struct NameHolds {
  win32::Error error = win32::kNoError;
  bool missing = false;
  win32::FileInformation info;
};
NameHolds WhatTheNameHolds(win32::Files& files, const std::string& full);

// Whom the one read is for: the editor's start opens for reading and
// writing, as it will save the file; a reading command for reading only.
enum class ReadFor : uint8_t { kLoad, kLooking };

// The file open for its one read, and its size; nothing when there is none
// to open, with `openError` the open's error.
StoreResult<std::optional<Existing>> OpenForOneRead(win32::Files& files, const WindowsTarget& at, ReadFor reader,
                                                    win32::Error& openError);
// The record as far as it reads, the file `size` bytes long; a read that
// fails is the file's readReason.
SettingsFile ReadOnce(win32::Files& files, win32::Handle handle, uint64_t size);

}  // namespace chvox
