#include "console/terminal/terminfo.h"

#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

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

}  // namespace

TerminfoEntry ReadTerminfo(int fd) {
  const char* term = std::getenv("TERM");
  std::string name = term != nullptr ? term : "";
  int status = 0;
  if (name.empty() || setupterm(name.c_str(), fd, &status) != 0) return PlainAnsi(std::move(name));

  TerminfoEntry entry;
  entry.name = std::move(name);
  entry.found = true;
  entry.ansiCursorAddressing = AddressesTheAnsiWay(String("cup"));
  const int colours = tigetnum("colors");
  entry.colours = std::max(colours, 0);  // none given: a terminal without colours (vt100, vt220)
  entry.backColourErase = tigetflag("bce") > 0;
  entry.columnAddress = !String("hpa").empty();
  entry.rowAddress = !String("vpa").empty();
  entry.autoMargin = tigetflag("am") > 0;
  entry.deferredWrap = tigetflag("xenl") > 0;
  entry.width = std::max(tigetnum("cols"), 0);
  entry.height = std::max(tigetnum("lines"), 0);
  entry.enterScreen = String("smcup");
  entry.exitScreen = String("rmcup");
  entry.hideCursor = String("civis");
  entry.showCursor = String("cnorm");
  entry.acsc = String("acsc");
  entry.enableLineDrawing = String("enacs");
  entry.enterLineDrawing = String("smacs");
  entry.exitLineDrawing = String("rmacs");
  entry.enterAutoMargin = String("smam");
  entry.exitAutoMargin = String("rmam");

  struct Named {
    const char* capability;
    Key key;
  };
  static constexpr Named kKeys[] = {
      {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}}, {"khome", {0, 71}},
      {"kend", {0, 79}},  {"kpp", {0, 73}},   {"knp", {0, 81}},   {"kich1", {0, 82}}, {"kdch1", {0, 83}},
      {"kcbt", {0, 15}},  {"kf1", {0, 59}},   {"kf2", {0, 60}},   {"kf3", {0, 61}},   {"kf4", {0, 62}},
      {"kf5", {0, 63}},   {"kf6", {0, 64}},   {"kf7", {0, 65}},   {"kf8", {0, 66}},   {"kf9", {0, 67}},
      {"kf10", {0, 68}},
  };
  for (const Named& named : kKeys) {
    std::string bytes = String(named.capability);
    if (!bytes.empty()) entry.keys.push_back(KeyString{std::move(bytes), named.key});
  }
  del_curterm(cur_term);
  return entry;
}

}  // namespace chvox
