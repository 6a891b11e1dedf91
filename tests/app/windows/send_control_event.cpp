// send_control_event IMAGE break|close
// A console control event for the one running process whose program file is
// IMAGE (say chvoxcfg.exe), delivered as the system delivers it: a thread
// started in that process at kernel32's CtrlRoutine, which calls the
// process's handlers with the event. A terminal under wine cannot send
// Ctrl-Break, and no test can close a window there; this stands in for both.
// Exits 0 once the thread is started, 2 when not exactly one process has
// that image, 1 when the thread cannot be started.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

std::vector<DWORD> ProcessesOf(const wchar_t* image) {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, image) == 0) found.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const DWORD event = argc == 3 && std::wcscmp(argv[2], L"break") == 0   ? CTRL_BREAK_EVENT
                      : argc == 3 && std::wcscmp(argv[2], L"close") == 0 ? CTRL_CLOSE_EVENT
                                                                         : MAXDWORD;
  if (event == MAXDWORD) {
    std::fputs("usage: send_control_event IMAGE break|close\n", stderr);
    return 2;
  }
  const std::vector<DWORD> processes = ProcessesOf(argv[1]);
  if (processes.size() != 1) {
    std::fprintf(stderr, "send_control_event: %zu processes run %ls, not one\n", processes.size(), argv[1]);
    return 2;
  }
  // kernel32 lies at the same address in every process of the session, as
  // the system's own delivery counts on.
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
  const HANDLE process = OpenProcess(
      PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
      FALSE, processes.front());
  if (routine == nullptr || process == nullptr) {
    std::fprintf(stderr, "send_control_event: no way into process %lu: error %lu\n", processes.front(), GetLastError());
    return 1;
  }
  const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                           reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  if (thread == nullptr) {
    std::fprintf(stderr, "send_control_event: no thread in process %lu: error %lu\n", processes.front(),
                 GetLastError());
    return 1;
  }
  CloseHandle(thread);
  CloseHandle(process);
  return 0;
}
