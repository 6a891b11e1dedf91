/*
 * Lets through to the wrapped Files only an open of a file already there, and answers both writes
 * with access denied without passing them on.
 */
#include "settings/windows/read_only_files.h"

namespace chvox {

win32::Error ReadOnlyWin32Files::Open(const std::string& path, uint32_t access, uint32_t share,
                                      win32::Disposition disposition, uint32_t flags, win32::Handle& handle) {
  // Refused before the system is asked, so `handle` stays as the caller set it.
  if (disposition != win32::Disposition::kOpenExisting) return win32::kAccessDenied;
  return files_.Open(path, access, share, disposition, flags, handle);
}

win32::Error ReadOnlyWin32Files::Write(win32::Handle, std::span<const uint8_t>, size_t& written) {
  written = 0;
  return win32::kAccessDenied;
}

win32::Error ReadOnlyWin32Files::WriteAt(win32::Handle, std::span<const uint8_t>, uint64_t, size_t& written) {
  written = 0;
  return win32::kAccessDenied;
}

}  // namespace chvox
