#pragma once
// chvoxcfg's own command line: the two requests it answers instead of editing.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace chvox {

// The text chvoxcfg's command line asks for instead of the editor: the usage
// for --help or -h, the version for --version, each only as the one argument.
// Any other command line starts the editor, its arguments ignored, so none of
// them can stop a board's start script that passes some.
std::optional<std::string> HelpOrVersionText(std::span<const std::string_view> arguments, std::string_view version);

}  // namespace chvox
