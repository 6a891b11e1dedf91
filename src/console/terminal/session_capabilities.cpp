#include "console/terminal/session_capabilities.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace chvox {
namespace {

// Whether the locale the environment names for character types (LC_ALL, then
// LC_CTYPE, then LANG, as setlocale looks) is UTF-8. Only its character set
// matters here, and that is in its name. Loading the locale instead costs
// more memory than the rest of the start-up, and falls back to ASCII where
// the locale is not installed (a UTF-8 LANG that ssh forwarded, say) though
// the terminal speaks UTF-8.
bool LocaleIsUtf8(const Environment& environment) {
  for (const std::string_view variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view locale = environment.Value(variable);
    if (locale.empty()) continue;
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string codeset;
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1)) {
      if (c != '-') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return codeset == "utf8";
  }
  return false;
}

// The terminal is xterm itself, which names its version in its children's
// environment; TERM cannot tell (other emulators call themselves xterm too),
// and tmux and screen pass the variable on from the terminal they run in.
bool XtermItself(const Environment& environment) {
  if (environment.Value("XTERM_VERSION").empty()) return false;
  for (const std::string_view multiplexer : {"TMUX", "STY"}) {
    if (!environment.Value(multiplexer).empty()) return false;
  }
  const std::string_view term = environment.Value("TERM");
  return !term.starts_with("screen") && !term.starts_with("tmux");
}

// Direct colour where the entry says so (RGB, Tc) or COLORTERM does, as the
// terminals that take it set it; never where the entry knows no colours at
// all. A 256-colour entry gets the fixed entries nearest to the palette.
ColorForm ColorFormOf(const TerminfoEntry& entry, const Environment& environment) {
  if (entry.colors < 8) return ColorForm::kNone;
  const std::string_view said = environment.Value("COLORTERM");
  if (entry.directColor || said == "truecolor" || said == "24bit") return ColorForm::kDirect;
  if (entry.colors >= 256) return ColorForm::kFixed256;
  return entry.colors >= 16 ? ColorForm::kSixteen : ColorForm::kEight;
}

// The DOS console's blinking underline cursor, and the terminal's own.
struct CursorShapes {
  std::string underline;
  std::string own;
};

// Terminals known to take DECSCUSR whose entries do not say so (Ss, Se), by
// the entry's first name, with the shape that is the terminal's own cursor.
// kitty's entry has no Ss; there 0 is the cursor its configuration names (on
// xterm 0 would be a blinking block, so no entry is guessed at).
struct KnownCursorShapes {
  std::string_view name;
  std::string_view ownCursor;
};
constexpr std::array kKnownCursorShapes{
    KnownCursorShapes{"xterm-kitty", "\x1b[0 q"},
};

// The entry's shapes where it gives them; else those of a terminal known to
// take them; else none.
CursorShapes CursorShapesOf(const TerminfoEntry& entry) {
  if (!entry.underlineCursor.empty()) return CursorShapes{entry.underlineCursor, entry.ownCursor};
  const auto* known = std::find_if(kKnownCursorShapes.begin(), kKnownCursorShapes.end(),
                                   [&](const KnownCursorShapes& shapes) { return shapes.name == entry.firstName; });
  if (known == kKnownCursorShapes.end()) return {};
  return CursorShapes{"\x1b[" + std::to_string(kBlinkingUnderline) + " q", std::string(known->ownCursor)};
}

// Terminals known to report the mouse in the SGR form whose entries do not
// say so (kmous is the old form's CSI M there), by the entry's first name.
// GNU screen takes only the old form.
constexpr std::array<std::string_view, 6> kKnownSgrMouse{
    "xterm-kitty", "tmux", "tmux-256color", "tmux-direct", "st", "st-256color",
};

// The entry says so, or names a terminal known to, or the terminal is tmux
// under a screen entry (its default-terminal); with STY set as well, GNU
// screen may be the one inside.
bool SgrMouse(const TerminfoEntry& entry, const Environment& environment) {
  if (entry.sgrMouse) return true;
  if (std::find(kKnownSgrMouse.begin(), kKnownSgrMouse.end(), entry.firstName) != kKnownSgrMouse.end()) return true;
  return !environment.Value("TMUX").empty() && environment.Value("STY").empty() &&
         environment.Value("TERM").starts_with("screen");
}

}  // namespace

Environment::Environment(const char* const* entries) {
  for (; entries != nullptr && *entries != nullptr; ++entries) entries_.emplace_back(*entries);
}

std::string_view Environment::Value(std::string_view name) const {
  for (const std::string_view entry : entries_) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

SessionCapabilities CapabilitiesOf(const TerminfoEntry& entry, const Environment& environment) {
  const CursorShapes shapes = CursorShapesOf(entry);
  SessionCapabilities session;
  TerminalCapabilities& drawing = session.drawing;
  drawing.utf8 = LocaleIsUtf8(environment);
  drawing.colors = ColorFormOf(entry, environment);
  drawing.backColorErase = entry.backColorErase;
  drawing.columnAddress = entry.columnAddress;
  drawing.rowAddress = entry.rowAddress;
  drawing.lastCellScrolls = entry.autoMargin && !entry.deferredWrap && entry.exitAutoMargin.empty();
  drawing.acsc = entry.acsc;
  drawing.enterLineDrawing = entry.enterLineDrawing;
  drawing.exitLineDrawing = entry.exitLineDrawing;
  drawing.hideCursor = entry.hideCursor;
  // The DOS console's cursor with the cursor shown after each full frame: the
  // first, and the one after a resume. Showing it can change its shape
  // (xterm's cnorm stops the blinking), so the shape comes after.
  drawing.showCursor = entry.showCursor + shapes.underline;
  session.altAsEscape = XtermItself(environment);
  session.ownCursor = shapes.own;
  session.mouse = SgrMouse(entry, environment);
  return session;
}

ScreenModes ScreenModesOf(const TerminfoEntry& entry, const SessionCapabilities& session) {
  return ScreenModes{
      .enter = entry.enterScreen + entry.exitAutoMargin + entry.enableLineDrawing + entry.exitLineDrawing,
      .restore = entry.exitLineDrawing + entry.enterAutoMargin + entry.showCursor + session.ownCursor,
      .exit = entry.exitScreen,
      .altAsEscape = session.altAsEscape,
      .mouse = session.mouse,
  };
}

}  // namespace chvox
