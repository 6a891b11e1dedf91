/*
 * Each operation turns its arguments into what Win32 takes, makes the call and returns the
 * system's own error code, with kNoError for success. Paths arrive as UTF-8 and go through
 * SystemPath, which makes them full and wide; handles cross through Native and Ours. A read or
 * write may move fewer bytes or units than it was given, so callers loop on the count handed back.
 * The object keeps nothing between calls: what lasts is in the handles, which the caller opens and
 * must close.
 */
#include "win32/system_files.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <random>

#include "path/path.h"
#include "text/utf16.h"

namespace chvox::win32 {
namespace {

// Narrow reads wchar_t storage as char16_t, and the console calls take char16_t buffers as they
// are; both need the two types to be the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
// These values go to CreateFileW unconverted, so one that differed would quietly ask for another
// access or sharing mode. Here it stops the build instead.
static_assert(kGenericRead == GENERIC_READ && kGenericWrite == GENERIC_WRITE && kDeleteAccess == DELETE);
static_assert(kShareRead == FILE_SHARE_READ && kShareWrite == FILE_SHARE_WRITE && kShareDelete == FILE_SHARE_DELETE);
static_assert(static_cast<DWORD>(Disposition::kCreateNew) == CREATE_NEW &&
              static_cast<DWORD>(Disposition::kOpenExisting) == OPEN_EXISTING);
static_assert(kAttributeReadOnly == FILE_ATTRIBUTE_READONLY && kAttributeHidden == FILE_ATTRIBUTE_HIDDEN &&
              kAttributeDirectory == FILE_ATTRIBUTE_DIRECTORY && kAttributeNormal == FILE_ATTRIBUTE_NORMAL &&
              kAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT &&
              kFlagBackupSemantics == FILE_FLAG_BACKUP_SEMANTICS);
// Errors are returned as raw system codes, so a caller's comparison with one of these names works
// only while the numbers agree.
static_assert(kSharingViolation == ERROR_SHARING_VIOLATION && kLockViolation == ERROR_LOCK_VIOLATION &&
              kAlreadyExists == ERROR_ALREADY_EXISTS && kUnableToRemoveReplaced == ERROR_UNABLE_TO_REMOVE_REPLACED &&
              kUnableToMoveReplacement == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
              kUnableToMoveReplacement2 == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && kBrokenPipe == ERROR_BROKEN_PIPE &&
              kDirectory == ERROR_DIRECTORY);

// A full path at least this long goes to the system in the extended form:
// MAX_PATH less the room a directory's name must leave for an 8.3 name.
constexpr size_t kLongPath = MAX_PATH - 12;

// A handle is the system's pointer, kept as its value.
HANDLE Native(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));  // NOLINT(performance-no-int-to-ptr)
}
Handle Ours(HANDLE handle) { return Handle{reinterpret_cast<intptr_t>(handle)}; }

std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return {wide.begin(), wide.end()};
}
std::string Narrow(std::wstring_view text) {
  return Utf8FromUtf16({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

// Call it straight after the failed call: the next system call on this thread may overwrite the
// code.
Error LastError() {
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;  // a failure never reads as a success
}
// The system call is written as the argument, so its error is read before the temporary path
// strings of the same expression are freed.
Error Result(BOOL ok) { return ok ? kNoError : LastError(); }

// The chunk of a transfer one call takes: a DWORD's worth at the most.
DWORD Chunk(size_t size) { return static_cast<DWORD>(std::min<size_t>(size, UINT32_MAX)); }

// GetFullPathNameW, with the buffer it asks for.
Error FullWidePath(const std::wstring& path, std::wstring& full) {
  // With no buffer the call returns the size it needs, the terminating null included.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (;;) {
    if (size == 0) return LastError();
    full.assign(size, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (got == 0) return LastError();
    // On success the count leaves out the null, so it is below the size; a buffer too small gives
    // the needed size instead. "C:\a" asks for 5, then returns 4, and the string is cut to 4.
    if (got < size) {
      full.resize(got);
      return kNoError;
    }
    size = got;  // the working directory grew meanwhile
  }
}

// The path as the file calls take it: full, and extended where it is long.
// A path the system cannot make full goes as it is, for the call to refuse.
std::wstring SystemPath(const std::string& path) {
  std::wstring full;
  if (FullWidePath(Wide(path), full) != kNoError) return Wide(path);
  // The limit is 260 - 12 = 248 units: a full path of 247 goes as it is, one of 248 is extended.
  if (full.size() < kLongPath) return full;
  // The system does not resolve "." or relative parts in an extended path, so it has to be full
  // before this step.
  return Wide(ExtendedLengthPath(Narrow(full)));
}

}  // namespace

// The handle is set only on success. The null security attributes mean that child processes do not
// inherit it.
Error SystemFiles::Open(const std::string& path, uint32_t access, uint32_t share, Disposition disposition,
                        uint32_t flags, Handle& handle) {
  const HANDLE opened =
      CreateFileW(SystemPath(path).c_str(), access, share, nullptr, static_cast<DWORD>(disposition), flags, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null.
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  handle = Ours(opened);
  return kNoError;
}

Error SystemFiles::Read(Handle handle, std::span<uint8_t> buffer, size_t& got) {
  DWORD read = 0;
  // Zero bytes with kNoError is how the end of the input is told, for a file at its end as for a
  // closed pipe.
  got = 0;
  if (ReadFile(Native(handle), buffer.data(), Chunk(buffer.size()), &read, nullptr) == 0) {
    const Error error = LastError();
    return error == ERROR_BROKEN_PIPE ? kNoError : error;  // the writer's end closed: the end of the input
  }
  got = read;
  return kNoError;
}

Error SystemFiles::Write(Handle handle, std::span<const uint8_t> bytes, size_t& written) {
  DWORD wrote = 0;
  const Error error = Result(WriteFile(Native(handle), bytes.data(), Chunk(bytes.size()), &wrote, nullptr));
  // Set on failure too, so the caller has a count either way. A span over 4 GiB takes more than
  // one call.
  written = wrote;
  return error;
}

Error SystemFiles::WriteAt(Handle handle, std::span<const uint8_t> bytes, uint64_t offset, size_t& written) {
  // The position travels with the call, split in two halves: offset 0x100000005 gives OffsetHigh 1
  // and Offset 5.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD wrote = 0;
  const Error error = Result(WriteFile(Native(handle), bytes.data(), Chunk(bytes.size()), &wrote, &at));
  written = wrote;
  return error;
}

// Cuts or extends the file through its handle, without a seek to the new end first.
Error SystemFiles::SetSize(Handle handle, uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return Result(SetFileInformationByHandle(Native(handle), FileEndOfFileInfo, &end, sizeof end));
}

Error SystemFiles::Flush(Handle handle) { return Result(FlushFileBuffers(Native(handle))); }

Error SystemFiles::Close(Handle handle) { return Result(CloseHandle(Native(handle))); }

Error SystemFiles::Information(Handle handle, FileInformation& information) {
  BY_HANDLE_FILE_INFORMATION got{};
  if (GetFileInformationByHandle(Native(handle), &got) == 0) return LastError();
  information.attributes = got.dwFileAttributes;
  information.volume = got.dwVolumeSerialNumber;
  // The index and the volume's serial number together tell whether two handles are open on the
  // same file.
  information.index = (static_cast<uint64_t>(got.nFileIndexHigh) << 32) | got.nFileIndexLow;
  information.links = got.nNumberOfLinks;
  information.size = (static_cast<uint64_t>(got.nFileSizeHigh) << 32) | got.nFileSizeLow;
  return kNoError;
}

Error SystemFiles::Attributes(const std::string& path, uint32_t& attributes) {
  const DWORD got = GetFileAttributesW(SystemPath(path).c_str());
  // The failure value has all bits set, so it must be ruled out before any attribute is tested.
  if (got == INVALID_FILE_ATTRIBUTES) return LastError();
  attributes = got;
  return kNoError;
}

Error SystemFiles::Lock(Handle handle, uint64_t offset, uint64_t length) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  // A range already locked by another handle fails at once with kLockViolation rather than waiting
  // for it.
  return Result(LockFileEx(Native(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                           static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at));
}

// The range must be exactly one that was locked; the system does not release part of it.
Error SystemFiles::Unlock(Handle handle, uint64_t offset, uint64_t length) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return Result(UnlockFileEx(Native(handle), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &at));
}

// The replaced file must exist, and no backup of it is kept. The kUnableTo codes checked above
// come from this call and tell how far it got.
Error SystemFiles::Replace(const std::string& replaced, const std::string& replacement) {
  return Result(
      ReplaceFileW(SystemPath(replaced).c_str(), SystemPath(replacement).c_str(), nullptr, 0, nullptr, nullptr));
}

Error SystemFiles::Move(const std::string& from, const std::string& to) {
  // Without the replace flag an existing target makes the move fail, and without the copy flag so
  // does another volume. Write-through holds the return until the move is on the disk.
  return Result(MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

Error SystemFiles::Remove(const std::string& path) { return Result(DeleteFileW(SystemPath(path).c_str())); }

Error SystemFiles::List(const std::string& directory, std::vector<std::string>& names) {
  std::wstring pattern = SystemPath(directory);
  // A drive's root already ends in a backslash: "C:\" becomes "C:\*", while "C:\a" becomes
  // "C:\a\*".
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const Error error = LastError();
    return error == ERROR_FILE_NOT_FOUND ? kNoError : error;  // nothing in it, not even "." (a drive's root)
  }
  names.clear();
  Error error = kNoError;
  for (;;) {
    // The first search call has already filled in an entry, so it is taken before the next is
    // asked for.
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
    if (FindNextFileW(search, &found) == 0) {
      // Read before FindClose, which could change the last error.
      error = LastError();
      break;
    }
  }
  FindClose(search);
  // Running out of entries is the normal end; with another error, names holds what was found until
  // then.
  return error == ERROR_NO_MORE_FILES ? kNoError : error;
}

// Works on the text alone, so the path need not exist, and the result is never in the extended
// form.
Error SystemFiles::FullPath(const std::string& path, std::string& full) {
  std::wstring wide;
  if (const Error error = FullWidePath(Wide(path), wide)) return error;
  full = Narrow(wide);
  return kNoError;
}

uint32_t SystemFiles::ProcessId() { return GetCurrentProcessId(); }

bool SystemFiles::ProcessGone(uint32_t process) {
  const HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  // An id that no process has gives this error; a refusal of access shows that there is one.
  if (opened == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;  // another user's still runs
  DWORD status = 0;
  // An ended process can still be opened while someone holds a handle to it, so its exit status
  // decides. If that cannot be read, it counts as running.
  const bool gone = GetExitCodeProcess(opened, &status) != 0 && status != STILL_ACTIVE;
  CloseHandle(opened);
  return gone;
}

uint64_t SystemFiles::RandomBits() {
  std::random_device random;  // the system's own source (rand_s)
  // Each draw gives 32 bits, so two make up the 64.
  return (static_cast<uint64_t>(random()) << 32) | random();
}

std::string SystemFiles::HostName() {
  DWORD size = 0;
  // Asks only for the size, null included, so its failure is expected and not looked at.
  GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
  std::wstring name(size, L'\0');
  if (size == 0 || GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size) == 0) return {};
  // The second call sets the size without the null: "box" asks for 4 and ends with 3.
  name.resize(size);
  return Narrow(name);
}

Handle SystemFiles::StandardHandle(StandardStream stream) {
  // Indexed by the enumerator's value, so the order here must be that of StandardStream.
  constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  const HANDLE handle = GetStdHandle(kHandles[static_cast<size_t>(stream)]);
  // Null means that the process has no such stream.
  return handle == nullptr ? kInvalidHandle : Ours(handle);
}

bool SystemFiles::IsConsole(Handle handle) {
  DWORD mode = 0;
  // The mode can be read only from a console, so a file or a pipe answers false.
  return GetConsoleMode(Native(handle), &mode) != 0;
}

Error SystemFiles::ConsoleWidth(Handle handle, size_t& columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(Native(handle), &info) == 0) return LastError();
  // Both edges are inclusive, so 0 to 79 is 80 columns. It is the visible window that counts, not
  // the wider buffer behind it.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  columns = static_cast<size_t>(std::max(width, 0));
  return kNoError;
}

Error SystemFiles::ConsoleWrite(Handle handle, std::u16string_view text, size_t& written) {
  DWORD wrote = 0;
  const Error error = Result(WriteConsoleW(Native(handle), text.data(), Chunk(text.size()), &wrote, nullptr));
  // Counted in UTF-16 units, so a surrogate pair is two; StreamBuffer drops this many from what is
  // left.
  written = wrote;
  return error;
}

Error SystemFiles::ConsoleRead(Handle handle, std::span<char16_t> buffer, size_t& got) {
  DWORD read = 0;
  const Error error = Result(ReadConsoleW(Native(handle), buffer.data(), Chunk(buffer.size()), &read, nullptr));
  // Also in UTF-16 units. A full buffer can end between the halves of a pair, which StreamBuffer
  // carries over to its next read.
  got = read;
  return error;
}

}  // namespace chvox::win32
