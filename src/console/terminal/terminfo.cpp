#include "console/terminal/terminfo.h"

#include <term.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console/keys.h"

namespace chvox {
namespace {

// The strings every ANSI terminal in use understands, for a TERM terminfo does not know.
TerminfoEntry PlainAnsi(std::string name) {
  TerminfoEntry entry;
  entry.name = std::move(name);
  entry.enterScreen = "\x1b[?1049h";
  entry.exitScreen = "\x1b[?1049l";
  entry.hideCursor = "\x1b[?25l";
  entry.showCursor = "\x1b[?25h";
  return entry;
}

std::string WithoutPadding(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.substr(i, 2) == "$<") {
      const size_t end = bytes.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += bytes[i];
  }
  return out;
}

// A capability's string as the program sends it: padding ($<2>) is for
// terminals that need delays, which the program never sends.
std::string String(const char* capability) {
  const char* value = tigetstr(capability);
  // terminfo marks a capability that is not a string with (char*)-1.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};  // NOLINT(performance-no-int-to-ptr)
  return WithoutPadding(value);
}

// Tried at a sample position (row 5, column 10), the entry's cursor
// addressing gives the ANSI form, with 7-bit or 8-bit CSI.
bool AddressesTheAnsiWay(const std::string& cup) {
  if (cup.empty()) return false;
  const char* moved = tiparm(cup.c_str(), 4, 9);
  if (moved == nullptr) return false;
  const std::string bytes = WithoutPadding(moved);
  return bytes == "\x1b[5;10H" || bytes ==
                                      "\x9b"
                                      "5;10H";
}

// The strings the program sends, each to its field.
struct StringCapability {
  const char* name;
  std::string TerminfoEntry::*field;
};
constexpr std::array kStrings{
    StringCapability{"smcup", &TerminfoEntry::enterScreen},
    StringCapability{"rmcup", &TerminfoEntry::exitScreen},
    StringCapability{"civis", &TerminfoEntry::hideCursor},
    StringCapability{"cnorm", &TerminfoEntry::showCursor},
    StringCapability{"acsc", &TerminfoEntry::acsc},
    StringCapability{"enacs", &TerminfoEntry::enableLineDrawing},
    StringCapability{"smacs", &TerminfoEntry::enterLineDrawing},
    StringCapability{"rmacs", &TerminfoEntry::exitLineDrawing},
    StringCapability{"smam", &TerminfoEntry::enterAutoMargin},
    StringCapability{"rmam", &TerminfoEntry::exitAutoMargin},
};

// The key strings the decoder matches first, each with the key it is.
struct KeyCapability {
  const char* name;
  Key key;
};
constexpr std::array kKeys{
    KeyCapability{"kcuu1", keys::kUp},
    KeyCapability{"kcud1", keys::kDown},
    KeyCapability{"kcub1", keys::kLeft},
    KeyCapability{"kcuf1", keys::kRight},
    KeyCapability{"khome", keys::kHome},
    KeyCapability{"kend", keys::kEnd},
    KeyCapability{"kpp", keys::kPageUp},
    KeyCapability{"knp", keys::kPageDown},
    KeyCapability{"kich1", keys::kInsert},
    KeyCapability{"kdch1", keys::kDelete},
    KeyCapability{"kcbt", keys::kShiftTab},
    KeyCapability{"kf1", keys::FunctionKey(1)},
    KeyCapability{"kf2", keys::FunctionKey(2)},
    KeyCapability{"kf3", keys::FunctionKey(3)},
    KeyCapability{"kf4", keys::FunctionKey(4)},
    KeyCapability{"kf5", keys::FunctionKey(5)},
    KeyCapability{"kf6", keys::FunctionKey(6)},
    KeyCapability{"kf7", keys::FunctionKey(7)},
    KeyCapability{"kf8", keys::FunctionKey(8)},
    KeyCapability{"kf9", keys::FunctionKey(9)},
    KeyCapability{"kf10", keys::FunctionKey(10)},
};

// An extended capability that some entries give as a flag and others as a
// number or a string (RGB).
bool Present(const char* capability) {
  return tigetflag(capability) > 0 || tigetnum(capability) > 0 || !String(capability).empty();
}

void ReadFlagsAndNumbers(TerminfoEntry& entry) {
  entry.ansiCursorAddressing = AddressesTheAnsiWay(String("cup"));
  const int colors = tigetnum("colors");
  entry.colors = std::max(colors, 0);  // none given: a terminal without colours (vt100, vt220)
  entry.directColor = Present("RGB") || tigetflag("Tc") > 0;
  entry.backColorErase = tigetflag("bce") > 0;
  entry.columnAddress = !String("hpa").empty();
  entry.rowAddress = !String("vpa").empty();
  entry.autoMargin = tigetflag("am") > 0;
  entry.deferredWrap = tigetflag("xenl") > 0;
  entry.sgrMouse = String("XM").find("1006") != std::string::npos || String("kmous") == "\x1b[<";
  entry.width = std::max(tigetnum("cols"), 0);
  entry.height = std::max(tigetnum("lines"), 0);
}

void ReadStrings(TerminfoEntry& entry) {
  for (const StringCapability& capability : kStrings) entry.*capability.field = String(capability.name);
}

// The entry's first name: TERM may be one of its other names.
std::string_view FirstName() {
  const std::string_view names = cur_term->type.term_names;
  return names.substr(0, names.find('|'));
}

// Ss and Se, where the entry has both.
void ReadCursorShape(TerminfoEntry& entry) {
  const std::string set = String("Ss");
  const std::string reset = String("Se");
  if (set.empty() || reset.empty()) return;
  if (const char* underline = tiparm(set.c_str(), kBlinkingUnderline); underline != nullptr) {
    entry.underlineCursor = WithoutPadding(underline);
    entry.ownCursor = reset;
  }
}

void ReadKeys(TerminfoEntry& entry) {
  for (const KeyCapability& capability : kKeys) {
    std::string bytes = String(capability.name);
    if (!bytes.empty()) entry.keys.push_back(KeyString{std::move(bytes), capability.key});
  }
}

}  // namespace

TerminfoEntry ReadTerminfo(std::string_view term, int fd) {
  std::string name(term);
  int status = 0;
  if (name.empty() || setupterm(name.c_str(), fd, &status) != 0) return PlainAnsi(std::move(name));

  TerminfoEntry entry;
  entry.name = std::move(name);
  entry.firstName = FirstName();
  ReadFlagsAndNumbers(entry);
  ReadStrings(entry);
  ReadCursorShape(entry);
  ReadKeys(entry);
  del_curterm(cur_term);
  return entry;
}

}  // namespace chvox
