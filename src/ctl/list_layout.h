#pragma once
// `list`'s table as text: whole lines for a pipe, or fitted to a terminal's
// width, where each setting's meaning goes on lines of its own under it and
// the other columns narrow, their cells wrapped.
#include <array>
#include <string>
#include <vector>

namespace chvox::ctl {

// Name, kind, default, value, meaning; the first row is the heading.
using ListRow = std::array<std::string, 5>;

// `width` 0 gives whole lines, as for a pipe; so does a terminal wide enough
// for them.
std::string LayOutList(const std::vector<ListRow>& rows, size_t width);

}  // namespace chvox::ctl
