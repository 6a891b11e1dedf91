#include "form/edit_line.h"

#include "console/keys.h"
#include "form/form_colors.h"
#include "form/glyphs.h"

namespace chvox {
namespace {

constexpr size_t kBufferCapacity = 255;

// The text being edited and the column after its end.
class LineEditor {
 public:
  LineEditor(Console& console, NavFlags& nav, int16_t maxLen, std::string_view initial)
      : console_(console), nav_(nav), maxLen_(maxLen), buffer_(initial.substr(0, kBufferCapacity)) {}

  uint8_t Column() const { return x_; }
  std::string_view Editing() const { return buffer_; }
  std::string Text() && { return std::move(buffer_); }

  void Act(Console::TextCode key) {
    switch (key.code) {
      case key_code::kExtended:
        ExtendedKey();
        break;
      case key_code::kBackspace:
        DeleteLast();
        break;
      case key_code::kEnter:
        nav_.enterFlag = true;
        break;
      case key_code::kEscape:
        nav_.escapeFlag = true;
        break;
      default:
        if (key.code >= key_code::kFirstPrintable && key.code <= key_code::kLastPrintable) Append(key);
        break;
    }
  }

 private:
  // Up and Down end the edit; every other extended key does nothing.
  void ExtendedKey() {
    const uint8_t scan = console_.ReadKeyCode();
    if (scan == scan_code::kUp) nav_.upFlag = true;
    if (scan == scan_code::kDown) nav_.downFlag = true;
  }

  void DeleteLast() {
    if (x_ <= 1) {
      Beep(console_);
      return;
    }
    buffer_.pop_back();
    ColorWrite(console_, form_color::kInactive, std::string{'\b', glyph::kShade, '\b'});
    x_ = EndColumn();
  }

  void Append(Console::TextCode key) {
    if (static_cast<int>(x_) < maxLen_ + 1 && buffer_.size() < kBufferCapacity) {
      buffer_.push_back(static_cast<char>(key.code));
      ColorWrite(console_, form_color::kActive, std::string(1, static_cast<char>(key.code)));
      ++x_;
      return;
    }
    // A paste that does not fit beeps once, not once for each character dropped.
    if (key.paste != 0) {
      if (key.paste == beepedPaste_) return;
      beepedPaste_ = key.paste;
    }
    Beep(console_);
  }

  // An 8-bit column, as the editor has always kept it: a text of 255
  // characters ends in column 0.
  uint8_t EndColumn() const { return static_cast<uint8_t>(buffer_.size() + 1); }

  Console& console_;
  NavFlags& nav_;
  int16_t maxLen_;
  std::string buffer_;
  uint8_t x_ = EndColumn();
  uint8_t beepedPaste_ = 0;
};

}  // namespace

std::string EditLine(Console& console, NavFlags& nav, uint8_t row, int16_t maxLen, std::string_view initial,
                     const EditingChange& onFileChange) {
  nav.escapeFlag = false;
  nav.enterFlag = false;
  LineEditor editor(console, nav, maxLen, initial);
  do {
    // Each pass puts the cursor back, after a repaint too.
    console.MoveCursor(editor.Column(), row);
    const Console::TextCode read = console.ReadTextCode();
    if (!read.fileChanged) {
      editor.Act(read);
    } else if (onFileChange) {
      onFileChange(editor.Editing());
    }
  } while (!nav.escapeFlag && !nav.enterFlag && !nav.downFlag && !nav.upFlag);
  return std::move(editor).Text();
}

}  // namespace chvox
