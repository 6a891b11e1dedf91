#pragma once
// chvoxcfg's command line: the settings file to edit, or the text asked for
// instead, or the reason it is refused.
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "settings/store/storage.h"

namespace chvox {

// Edit the settings file at `path`.
struct EditFile {
  std::string path;
};
// --help (-h) or --version: the text for standard output, and status 0.
struct PrintText {
  std::string text;
};
// A command line refused before anything is touched, the terminal included:
// the line for standard error, and status 1.
struct RefuseStart {
  std::string message;
};
using StartRequest = std::variant<EditFile, PrintText, RefuseStart>;

// `arguments` without the program's name. With none the file is CHVOX.CFG in
// the working directory, as ever. -C DIR and -f FILE name the file as
// chvoxctl's do; one operand names it too (relative to DIR), and where it is
// a directory, or a link to one (`storage` tells), the CHVOX.CFG in it. An
// option not known, a second operand, -f together with an operand, an empty
// name or standard input ("-", as -f - is chvoxctl's) are refused: the editor
// must have one file to save.
StartRequest ReadCommandLine(std::span<const std::string> arguments, std::string_view version, Storage& storage);

}  // namespace chvox
