#pragma once
// Text in lines of a given width, for the places that lay out words: the
// editor's notice on a small window and chvoxctl's list on a terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chvox {

// What becomes of a word longer than a line: broken within it, the rest on
// the next lines; or cut to the line, the rest dropped.
enum class LongWords : uint8_t { kBroken, kCut };

// `text` in lines of at most `width` characters (1 where `width` is 0),
// broken at spaces where it can be (the space at a break is dropped). An empty
// text is one empty line.
std::vector<std::string> WrapText(std::string_view text, size_t width, LongWords longWords = LongWords::kBroken);

}  // namespace chvox
