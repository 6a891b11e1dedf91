#pragma once
// Bytes from outside (a file name, a link's target, an argument) as text that
// is safe to print: both programs show every name through this, so that a
// name never moves the cursor, sets a window title or rings the bell.
#include <string>
#include <string_view>

namespace chvox {

// Every control character (C0, DEL, and C1 in its UTF-8 form) and every byte
// that is not part of a UTF-8 character as \xNN, byte by byte, as `ls -b`
// shows them; everything else as it is.
std::string Printable(std::string_view bytes);

}  // namespace chvox
