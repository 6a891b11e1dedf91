#pragma once
// Standard input, output and error that a parent closed, held on /dev/null
// the wrong way round before anything is opened: a file the program opens can
// then never take their numbers (a message to standard error would land in
// CHVOX.CFG), and each still fails as a closed one does (EBADF on a read of
// standard input, on a write to standard output or error).

namespace chvox {

void HoldClosedStandardDescriptors();

}  // namespace chvox
