#pragma once
// The names nearest to one that matches none, for "did you mean" in the
// messages about an unknown command or setting.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chvox::ctl {

// The names of `names` that `typed` most likely meant, in their order: those
// that differ from it only in letter case, whatever their length; else those
// a few typing slips away (a letter left out, added, changed or two swapped;
// one slip for a short name, more for a long one), the nearest only; else the
// one name it begins (at least three letters of it). At most three; none
// when nothing is near.
std::vector<std::string_view> NearestNames(std::string_view typed, std::span<const std::string_view> names);

// "; did you mean 'fgText'?", "; did you mean 'fgText' or 'bgText'?", or ""
// when there is no name to offer.
std::string DidYouMean(const std::vector<std::string_view>& names);

}  // namespace chvox::ctl
