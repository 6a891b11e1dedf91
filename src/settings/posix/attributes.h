#pragma once
// A file's extended attributes (its ACL among them, as
// system.posix_acl_access), read from one file and given to another exactly.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "posix/file_system.h"

namespace chvox {

using Attributes = std::map<std::string, std::vector<uint8_t>>;

// 0 or -errno, as the calls under them. A file system without extended
// attributes has none to keep.
int ReadAttributes(FileSystem& files, int fd, Attributes& attributes);
// Exactly `wanted`: those the file got from elsewhere (a directory's default
// ACL, a security label) removed, the others set where they differ. An ACL
// goes with them, whole.
int CopyAttributes(FileSystem& files, int fd, const Attributes& wanted);

}  // namespace chvox
