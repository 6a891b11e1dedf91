#include "console/ansi/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace chvox {
namespace {

bool IsPasted(const Input& input) {
  const Key* key = std::get_if<Key>(&input);
  return key != nullptr && key->paste != 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  timedOut_ = false;
  // What was looked at goes; the rest is kept whole, at an amortised cost.
  if (inputRead_ == input_.size()) {
    input_.clear();
    inputRead_ = 0;
  } else if (inputRead_ > input_.size() / 2) {
    input_.erase(0, inputRead_);
    inputRead_ = 0;
  }
  input_ += bytes;
  Decode();
}

void KeyDecoder::TimedOut() {
  timedOut_ = true;
  Decode();
}

std::optional<Input> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Input input = keys_.front();
  keys_.pop_front();
  Decode();
  return input;
}

void KeyDecoder::Clear() {
  input_.clear();
  inputRead_ = 0;
  parser_.Clear();
  timedOut_ = false;
  keys_.clear();
}

void KeyDecoder::Push(const Input& input) {
  if (keys_.size() < kCapacity) {
    keys_.push_back(input);
    return;
  }
  // A key typed while the program is busy finds the type-ahead full. Where a
  // paste filled it, the paste's last key gives way: an Escape typed after a
  // paste too long for its field must not be lost to the paste's tail.
  if (IsPasted(input)) return;
  const auto pasted = std::find_if(keys_.rbegin(), keys_.rend(), IsPasted);
  if (pasted == keys_.rend()) return;
  keys_.erase(std::next(pasted).base());
  keys_.push_back(input);
}

// Each step looks at one byte and gives at most one key, so while the program
// reads keys it stops with the type-ahead full and loses nothing.
void KeyDecoder::Decode(bool dropOverflow) {
  for (;;) {
    while (dropOverflow || keys_.size() < kCapacity) {
      std::optional<Input> input;
      if (parser_.Rereading()) {
        input = parser_.Reread();
      } else if (inputRead_ < input_.size()) {
        input = parser_.Read(static_cast<uint8_t>(input_[inputRead_++]));
      } else {
        break;
      }
      if (input) Push(*input);
    }
    const bool everythingRead = !parser_.Rereading() && inputRead_ == input_.size();
    if (!everythingRead || (!dropOverflow && keys_.size() >= kCapacity)) return;
    if (!timedOut_ || parser_.AtRest()) break;
    if (const std::optional<Input> input = parser_.TimeOut()) Push(*input);
  }
  timedOut_ = false;
}

}  // namespace chvox
