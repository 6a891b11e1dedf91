#pragma once
// The name a new copy of the settings file has while it has one, the same on
// every platform: only this program makes names of that form, so the
// clean-up of the copies killed saves left can tell them by the name alone
// (the copy becomes the file, so no mark may go into its bytes or its
// attributes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chvox {

// The random part of a copy's name, from bits no other process can foresee.
std::string RandomPart(uint64_t bits);

// The name of a copy of the file `name` made by process `writer`:
// ".chvox-CHVOX.CFG.4711.Xq3kP0aZ". The file's name is cut short (at a
// character's start) where the whole would pass 255 bytes.
std::string CopyName(const std::string& name, uint64_t writer, std::string_view random);

// The writer of a copy of the file `name`, or nothing when `entry` is not
// a name CopyName makes for it.
std::optional<uint64_t> CopyWriter(const std::string& name, std::string_view entry);

}  // namespace chvox
