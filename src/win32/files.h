#pragma once
// The Win32 calls under the Windows storage and chvoxctl's standard streams,
// each giving 0 or the error it failed with (GetLastError's code), so tests
// can make any step fail (tests/win32/faulty_win32_files.h). Paths are
// UTF-8, as the program holds them; the real calls (system_files.h) give
// them to the system in UTF-16, made full (GetFullPathNameW) and in the
// extended form that passes MAX_PATH. The flags are Win32's own values, so
// no user of the seam needs a system header.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chvox::win32 {

// GetLastError's code; kNoError (ERROR_SUCCESS) where a call succeeded.
using Error = uint32_t;
inline constexpr Error kNoError = 0;
// The codes the program tells apart (winerror.h).
inline constexpr Error kFileNotFound = 2;
inline constexpr Error kPathNotFound = 3;
inline constexpr Error kTooManyOpenFiles = 4;
inline constexpr Error kAccessDenied = 5;
inline constexpr Error kNotEnoughMemory = 8;
inline constexpr Error kOutOfMemory = 14;
inline constexpr Error kWriteProtect = 19;
inline constexpr Error kNotReady = 21;
inline constexpr Error kCrc = 23;
inline constexpr Error kSharingViolation = 32;
inline constexpr Error kLockViolation = 33;
inline constexpr Error kHandleEof = 38;
inline constexpr Error kHandleDiskFull = 39;
inline constexpr Error kNotSupported = 50;
inline constexpr Error kFileExists = 80;
inline constexpr Error kInvalidParameter = 87;
inline constexpr Error kBrokenPipe = 109;
inline constexpr Error kDiskFull = 112;
inline constexpr Error kInvalidName = 123;
inline constexpr Error kAlreadyExists = 183;
inline constexpr Error kFilenameTooLong = 206;
inline constexpr Error kFileTooLarge = 223;
inline constexpr Error kDirectory = 267;  // ERROR_DIRECTORY: the directory name is invalid
inline constexpr Error kUnableToRemoveReplaced = 1175;
inline constexpr Error kUnableToMoveReplacement = 1176;
inline constexpr Error kUnableToMoveReplacement2 = 1177;
inline constexpr Error kIoDevice = 1117;
inline constexpr Error kDiskQuotaExceeded = 1295;

// A HANDLE's value; kInvalidHandle is INVALID_HANDLE_VALUE.
enum class Handle : intptr_t {};
inline constexpr Handle kInvalidHandle{-1};

// CreateFileW's access rights, sharing, dispositions and flags.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kDeleteAccess = 0x00010000;
inline constexpr uint32_t kShareRead = 0x1;
inline constexpr uint32_t kShareWrite = 0x2;
inline constexpr uint32_t kShareDelete = 0x4;
inline constexpr uint32_t kShareAll = kShareRead | kShareWrite | kShareDelete;
enum class Disposition : uint32_t { kCreateNew = 1, kOpenExisting = 3 };
inline constexpr uint32_t kAttributeReadOnly = 0x1;
inline constexpr uint32_t kAttributeHidden = 0x2;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
// A directory opens only with this; a file opens with it as without.
inline constexpr uint32_t kFlagBackupSemantics = 0x02000000;

// GetFileInformationByHandle's answer: which file it is (the volume and the
// file's index on it), its attributes, links and size.
struct FileInformation {
  uint32_t attributes = 0;
  uint32_t volume = 0;
  uint64_t index = 0;
  uint32_t links = 0;
  uint64_t size = 0;
  bool SameFile(const FileInformation& other) const { return volume == other.volume && index == other.index; }
};

enum class StandardStream : uint8_t { kInput, kOutput, kError };

class Files {
 public:
  virtual ~Files() = default;

  // CreateFileW(path, access, share, no security, disposition, flags).
  virtual Error Open(const std::string& path, uint32_t access, uint32_t share, Disposition disposition, uint32_t flags,
                     Handle& handle) = 0;
  // ReadFile at the handle's position: `got` is 0 at the end (of a file, or
  // of a pipe whose writer closed it, ERROR_BROKEN_PIPE).
  virtual Error Read(Handle handle, std::span<uint8_t> buffer, size_t& got) = 0;
  // WriteFile at the handle's position, or at `offset` (an OVERLAPPED's).
  virtual Error Write(Handle handle, std::span<const uint8_t> bytes, size_t& written) = 0;
  virtual Error WriteAt(Handle handle, std::span<const uint8_t> bytes, uint64_t offset, size_t& written) = 0;
  // SetFileInformationByHandle(FileEndOfFileInfo): the file cut or grown to `size`.
  virtual Error SetSize(Handle handle, uint64_t size) = 0;
  virtual Error Flush(Handle handle) = 0;  // FlushFileBuffers
  virtual Error Close(Handle handle) = 0;  // CloseHandle
  virtual Error Information(Handle handle, FileInformation& information) = 0;
  // GetFileAttributesW.
  virtual Error Attributes(const std::string& path, uint32_t& attributes) = 0;

  // LockFileEx, exclusive and failing at once (ERROR_LOCK_VIOLATION while
  // another handle holds any of the range), and UnlockFileEx. Closing the
  // handle, or the process's end, lets go too.
  virtual Error Lock(Handle handle, uint64_t offset, uint64_t length) = 0;
  virtual Error Unlock(Handle handle, uint64_t offset, uint64_t length) = 0;

  // ReplaceFileW(replaced, replacement, no backup, no flags): the
  // replacement takes the replaced file's name, attributes and security
  // descriptor. Both full paths (a bare name fails).
  virtual Error Replace(const std::string& replaced, const std::string& replacement) = 0;
  // MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH): only to a name that is
  // free (ERROR_ALREADY_EXISTS else).
  virtual Error Move(const std::string& from, const std::string& to) = 0;
  virtual Error Remove(const std::string& path) = 0;  // DeleteFileW
  // FindFirstFileW and FindNextFileW over `directory`: the names in it, "."
  // and ".." left out.
  virtual Error List(const std::string& directory, std::vector<std::string>& names) = 0;
  // GetFullPathNameW: the path made full from the working directory (and
  // that of its drive), "." and ".." folded, separators made backslashes.
  virtual Error FullPath(const std::string& path, std::string& full) = 0;

  virtual uint32_t ProcessId() = 0;  // GetCurrentProcessId
  // No process of that id runs (OpenProcess fails with
  // ERROR_INVALID_PARAMETER, or it has exited).
  virtual bool ProcessGone(uint32_t process) = 0;
  // Bits no other process can foresee, for names of the program's own.
  virtual uint64_t RandomBits() = 0;
  virtual std::string HostName() = 0;  // GetComputerNameExW, the DNS host name

  // GetStdHandle: kInvalidHandle where the process has none.
  virtual Handle StandardHandle(StandardStream stream) = 0;
  // Whether the handle is a console (GetConsoleMode succeeds), and its
  // window's width (GetConsoleScreenBufferInfo).
  virtual bool IsConsole(Handle handle) = 0;
  virtual Error ConsoleWidth(Handle handle, size_t& columns) = 0;
  // WriteConsoleW and ReadConsoleW: a console's text is UTF-16, whatever
  // its code page.
  virtual Error ConsoleWrite(Handle handle, std::u16string_view text, size_t& written) = 0;
  virtual Error ConsoleRead(Handle handle, std::span<char16_t> buffer, size_t& got) = 0;
};

// A handle opened through the seam and closed through it, once.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  OwnedHandle(Files& files, Handle handle) : files_(&files), handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : files_(other.files_), handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      files_ = other.files_;
      handle_ = other.Release();
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != kInvalidHandle; }
  // The close's own result; the handle is given up either way.
  Error Close() {
    if (!valid()) return kNoError;
    return files_->Close(Release());
  }

 private:
  Handle Release() {
    const Handle handle = handle_;
    handle_ = kInvalidHandle;
    return handle;
  }

  Files* files_ = nullptr;
  Handle handle_ = kInvalidHandle;
};

}  // namespace chvox::win32
