/*
 * Reads a descriptor's extended attributes into a map, and makes another descriptor's set match
 * such a map by comparing first, so that only differences cause a change.
 */
#include "settings/posix/attributes.h"

#include <cerrno>

namespace chvox {

int ReadAttributes(FileSystem& files, int fd, Attributes& attributes) {
  std::vector<std::string> names;
  if (const int result = files.ListAttributes(fd, names); result == -ENOTSUP) {
    return 0;
  } else if (result < 0) {
    return result;
  }
  for (const std::string& name : names) {
    // Indexing makes the map entry before the call fills it, so a name that vanished since the
    // listing must be erased again.
    const int result = files.GetAttribute(fd, name, attributes[name]);
    if (result == -ENODATA) attributes.erase(name);  // removed meanwhile
    if (result < 0 && result != -ENODATA) return result;
  }
  return 0;
}

int CopyAttributes(FileSystem& files, int fd, const Attributes& wanted) {
  Attributes present;
  // An error at any step returns at once, and removals or settings already done stay done.
  if (const int result = ReadAttributes(files, fd, present)) return result;
  for (const auto& [name, value] : present) {
    if (wanted.contains(name)) continue;
    if (const int result = files.RemoveAttribute(fd, name)) return result;
  }
  for (const auto& [name, value] : wanted) {
    const auto found = present.find(name);
    if (found != present.end() && found->second == value) continue;
    if (const int result = files.SetAttribute(fd, name, value)) return result;
  }
  return 0;
}

}  // namespace chvox
