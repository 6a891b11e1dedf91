#pragma once
// A text shown through a pager, as git shows its output: the pager started
// with the text on its standard input and the terminal as its output, and
// waited for.
#include <string_view>

#include "ctl/pager_choice.h"

namespace chvox::ctl {

// Shows `text` through `pager` and waits for it to end. While it runs,
// Ctrl-C and Ctrl-\ are the pager's alone (ignored here, as system() does,
// and at their defaults in the pager), and a pager that quits before the
// end of the text ends the writing, not chvoxctl. False when the pager could
// not be started, or the shell could not find or run $PAGER (status 127 or
// 126, the shell having said why): the text is then for standard output.
bool ShowInPager(const PagerCommand& pager, std::string_view text);

}  // namespace chvox::ctl
