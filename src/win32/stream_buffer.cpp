#include "win32/stream_buffer.h"

#include <algorithm>
#include <ios>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "text/utf16.h"
#include "win32/error_text.h"

namespace chvox::win32 {
namespace {

constexpr char16_t kEndOfInput = 0x1A;  // ^Z

// How many of the last bytes of `text` begin a UTF-8 character that is not
// complete yet; 0 when it ends on a whole one (or on bytes no character
// could take, which go out as they are).
size_t UnfinishedTail(std::string_view text) {
  for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back) {
    const auto byte = static_cast<uint8_t>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

[[noreturn]] void ReadFailed(Error error) {
  throw std::ios_base::failure("cannot read", std::error_code(static_cast<int>(error), ErrorCategory()));
}

}  // namespace

bool StreamBuffer::Send(const char* bytes, size_t count) {
  if (console_) return SendToConsole(bytes, count);
  auto left = std::span(reinterpret_cast<const uint8_t*>(bytes), count);
  while (!left.empty()) {
    size_t written = 0;
    if (files_.Write(handle_, left, written) != kNoError || written == 0) return false;
    left = left.subspan(written);
  }
  return true;
}

bool StreamBuffer::SendToConsole(const char* bytes, size_t count) {
  pendingBytes_.append(bytes, count);
  const size_t whole = pendingBytes_.size() - UnfinishedTail(pendingBytes_);
  const std::u16string text = Utf16FromUtf8(std::string_view(pendingBytes_).substr(0, whole));
  pendingBytes_.erase(0, whole);
  for (std::u16string_view left = text; !left.empty();) {
    size_t written = 0;
    if (files_.ConsoleWrite(handle_, left, written) != kNoError || written == 0) return false;
    left.remove_prefix(written);
  }
  return true;
}

size_t StreamBuffer::Receive(char* into, size_t room) {
  if (console_) {
    for (;;) {
      const size_t got = ReceiveFromConsole(into, room);
      if (got > 0 || pendingUnit_ == 0) return got;  // else a read of one lone high surrogate
    }
  }
  size_t got = 0;
  if (const Error error = files_.Read(handle_, std::span(reinterpret_cast<uint8_t*>(into), room), got))
    ReadFailed(error);
  return got;
}

size_t StreamBuffer::ReceiveFromConsole(char* into, size_t room) {
  // Each UTF-16 unit is at most three bytes of UTF-8 (a pair, four for two).
  std::vector<char16_t> units(std::max<size_t>(room / 3, 2));
  size_t count = 0;
  if (pendingUnit_ != 0) units[count++] = std::exchange(pendingUnit_, 0);
  size_t got = 0;
  if (const Error error = files_.ConsoleRead(handle_, std::span(units).subspan(count), got)) ReadFailed(error);
  count += got;
  if (count == 0 || units[0] == kEndOfInput) return 0;
  // A high surrogate last waits for its pair from the next read.
  if (got > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) pendingUnit_ = units[--count];
  const std::string text = Utf8FromUtf16(std::u16string_view(units.data(), count));
  std::copy(text.begin(), text.end(), into);
  return text.size();
}

}  // namespace chvox::win32
