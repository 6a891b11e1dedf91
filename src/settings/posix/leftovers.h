#pragma once
// The names new copies have while they have one, and the clean-up of those
// that saves killed before their swap left behind.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "posix/file_system.h"
#include "settings/posix/target.h"
#include "settings/store/copy_name.h"

namespace chvox {

// The name of a copy of the file `name` made by `writer`
// (settings/store/copy_name.h).
std::string TemporaryName(const std::string& name, pid_t writer, std::string_view random);

// Removes what saves killed before they could rename left beside the
// target: names of its kind whose writer is gone, each a regular file with
// one link and no more than a record in it, as this program makes them.
// Anything else is left alone, and so is a directory that cannot be listed.
void RemoveLeftovers(FileSystem& files, const Target& target);

}  // namespace chvox
