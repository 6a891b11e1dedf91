#pragma once
// A new copy beside the settings file, under the name the clean-up knows
// (settings/store/copy_name.h) from the moment it is made, as Windows has no
// unnamed file: written whole, flushed and closed before anything else gives
// it a name of its own or swaps it in; removed again when it goes out of
// scope unless it became the file (or a backup).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "settings/store/storage.h"
#include "settings/windows/target.h"
#include "win32/files.h"

namespace chvox {

class NewCopy {
 public:
  NewCopy(win32::Files& files, const WindowsTarget& target);
  NewCopy(const NewCopy&) = delete;
  NewCopy& operator=(const NewCopy&) = delete;
  ~NewCopy();

  // Each gives kNoError or the call's error. Made with `attributes`.
  win32::Error Make(uint32_t attributes = win32::kAttributeNormal);
  win32::Error Write(std::span<const uint8_t> bytes);
  win32::Error Flush() { return files_.Flush(handle_.get()); }
  win32::Error Close() { return handle_.Close(); }
  win32::Error Information(win32::FileInformation& info) { return files_.Information(handle_.get(), info); }
  // Named `full`, only while that name is free (kAlreadyExists or
  // kFileExists when another file has it); closed first.
  win32::Error Publish(const std::string& full);

  const std::string& path() const { return path_; }
  // It is the file now, or what is left of a save that must keep it: not
  // removed.
  void Keep() { made_ = false; }

 private:
  win32::Files& files_;
  std::string path_;
  win32::OwnedHandle handle_;
  bool made_ = false;
};

// kNoError or the error. A write that makes no progress means the disk is full.
win32::Error WriteAll(win32::Files& files, win32::Handle handle, std::span<const uint8_t> bytes);

// A file that did not exist: the record in a new copy, flushed, then given
// the file's name only while that is still free. Nothing when another
// writer made the file meanwhile: its file is never replaced unread.
StoreResult<std::optional<RecordWritten>> SaveAsNew(win32::Files& files, const WindowsTarget& target,
                                                    const RecordBytes& bytes);

}  // namespace chvox
