// screenshots: draws the main menu and the four settings screens as the
// program shows them with the first-run settings, as SVG files.
//
//   screenshots DIRECTORY   writes menu.svg, general-options.svg, strings.svg,
//                           text-colors.svg and background-colors.svg there,
//                           creating DIRECTORY if need be
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_menu.h"
#include "console/keys.h"
#include "screens/state.h"
#include "svg_picture.h"

namespace {

using chvox::Cells;
using chvox::Key;

// Hands out the keys of a script one wait at a time, like a person who looks
// at the screen before each key, and keeps the screen shown at the wait after
// the last key. Then it answers Escape until the program has left the menu.
class PictureDevice final : public chvox::Device {
 public:
  explicit PictureDevice(std::deque<Key> keys) : keys_(std::move(keys)) {}

  chvox::Waiting KeyPending() override { return shown_ ? chvox::Waiting::kKey : chvox::Waiting::kNothing; }
  chvox::KeyRead ReadKey() override {
    shown_ = false;
    if (keys_.empty()) return {chvox::Outcome::kDone, chvox::keys::kEscape};
    const Key key = keys_.front();
    keys_.pop_front();
    return {chvox::Outcome::kDone, key};
  }
  chvox::Outcome Present(const chvox::Frame& frame) override {
    shown_ = true;
    if (!keys_.empty() || picture_) return chvox::Outcome::kDone;
    picture_ = frame.cells;
    cursor_ = chvox::CellPosition{frame.column, frame.row};
    return chvox::Outcome::kDone;
  }
  chvox::Outcome ToneOn(uint16_t) override { return chvox::Outcome::kDone; }
  chvox::Outcome ToneOff() override { return chvox::Outcome::kDone; }
  chvox::Outcome Pause(uint16_t) override { return chvox::Outcome::kDone; }
  chvox::Outcome Bell() override { return chvox::Outcome::kDone; }
  // A fixed day below 10, so the preview shows the date's leading blank.
  chvox::Date Today() override { return chvox::Date{2026, 3, 5, 4}; }

  const std::optional<Cells>& Picture() const { return picture_; }
  chvox::CellPosition Cursor() const { return cursor_; }

 private:
  std::deque<Key> keys_;
  bool shown_ = false;
  std::optional<Cells> picture_;
  chvox::CellPosition cursor_{1, 1};
};

struct Scene {
  std::string_view file;
  std::string_view keys;  // typed on the menu
};

constexpr std::array kScenes{
    Scene{"menu.svg", ""},         Scene{"general-options.svg", "1"},   Scene{"strings.svg", "2"},
    Scene{"text-colors.svg", "3"}, Scene{"background-colors.svg", "4"},
};

// The screen after the scene's keys, as a first run of the program shows it.
std::optional<std::string> Draw(const Scene& scene) {
  std::deque<Key> keys;
  for (char c : scene.keys) keys.push_back(Key{static_cast<uint8_t>(c), 0});
  PictureDevice device(std::move(keys));
  chvox::State state(device);
  state.console.SetTextColor(15);
  state.console.SetBackColor(0);
  state.console.ClearScreen();
  chvox::ApplyFirstRunDefaults(state.settings);
  chvox::MainMenu(state);
  if (!device.Picture()) return std::nullopt;
  return chvox::SvgPicture(*device.Picture(), device.Cursor());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: screenshots DIRECTORY\n";
    return 2;
  }
  const std::string directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  for (const Scene& scene : kScenes) {
    const std::optional<std::string> picture = Draw(scene);
    const std::string path = directory + "/" + std::string(scene.file);
    if (!picture) {
      std::cerr << "screenshots: " << scene.file << ": the program never waited after its keys\n";
      return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *picture;
    if (!out.flush()) {
      std::cerr << "screenshots: cannot write " << path << '\n';
      return 1;
    }
  }
  return 0;
}
