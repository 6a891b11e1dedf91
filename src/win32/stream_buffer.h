#pragma once
// The standard streams over their Win32 handles (stream/channel_buffer.h
// does the buffering), in binary, byte for byte: no C library in between to
// turn "\n" into "\r\n" or to stop at ^Z. A console is the exception, since
// its text is UTF-16: what goes to one is UTF-8 turned into UTF-16
// (WriteConsoleW), and what is typed at one comes as UTF-8 (ReadConsoleW),
// ^Z at a read's start its end. A failed read throws with the Win32 error in
// ErrorCategory().
#include <cstdint>
#include <string>

#include "stream/channel_buffer.h"
#include "win32/files.h"

namespace chvox::win32 {

class StreamBuffer final : public ChannelBuffer {
 public:
  StreamBuffer(Files& files, Handle handle, Flow flow)
      : ChannelBuffer(flow), files_(files), handle_(handle), console_(files.IsConsole(handle)) {}
  ~StreamBuffer() override { sync(); }
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

 protected:
  bool Send(const char* bytes, size_t count) override;
  size_t Receive(char* into, size_t room) override;

 private:
  bool SendToConsole(const char* bytes, size_t count);
  size_t ReceiveFromConsole(char* into, size_t room);

  Files& files_;
  Handle handle_;
  bool console_;
  // A console's UTF-8 cut between two writes (the rest of the character
  // comes with the next), and a surrogate cut between two reads.
  std::string pendingBytes_;
  char16_t pendingUnit_ = 0;
};

}  // namespace chvox::win32
