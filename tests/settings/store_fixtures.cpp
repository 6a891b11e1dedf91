/*
 * Puts files on disk for the store tests, reads back what a save left there, and builds the
 * records they compare. SampleRecord gives a record fixed by its variant number;
 * UnlikeInEverySetting derives its opposite from the settings table, and the short SaveSettings
 * hands both to the store's full one.
 */
#include "settings/store_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "settings/settings_store.h"
#include "settings/store/settings_table.h"
#include "support/scripted_device.h"

namespace chvox::test {

std::optional<std::vector<uint8_t>> FileBytes(const std::filesystem::path& path) {
  std::error_code error;
  // With the error code given, a missing path or a directory ends in nothing here instead of an
  // exception.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, since the write leaves the stream failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> AsVector(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so listings taken before and after an act compare equal
  // only once sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// Variants differ in three fields only: variant 2 gives the path D:\NEWS\2\, fgContinue 4 and
// bulletinsBeforeStop 9.
SettingsRecord SampleRecord(int variant) {
  SettingsRecord r;
  r.outputPath = "D:\\NEWS\\" + std::to_string(variant) + "\\";
  r.separator = "=====";
  r.fgContinue = static_cast<int16_t>(2 + variant);
  r.fgText = 3;
  r.fgHeading = 4;
  r.fgLine = 5;
  r.fgDate = 6;
  r.fgBox = 8;
  r.fgMore = 10;
  r.bgText = 1;
  r.bgHeading = 2;
  r.bgLine = 3;
  r.bgDate = 4;
  r.bgBox = 5;
  r.bgContinue = 6;
  r.bgMore = 7;
  r.continueMessage = "More? \xB3";
  r.moreMessage = "Next page";
  r.rowsBeforeMore = 20;
  r.useHostMorePrompt = 1;
  r.disableStopKey = 1;
  r.bulletinsBeforeStop = static_cast<uint16_t>(7 + variant);
  r.ansiCodeChar = "@";
  return r;
}

SettingsRecord UnlikeInEverySetting(const SettingsRecord& record) {
  SettingsRecord unlike = record;
  // Going by the table covers a setting added to it without a change here: a text "=====" becomes
  // "=====~", a number 20 becomes 21.
  for (const Setting& s : kSettings) {
    if (s.kind == SettingKind::kText) {
      TextOf(unlike, s) += '~';
    } else {
      SetNumber(unlike, s, NumberOf(record, s) + 1);  // wraps in its field's width: still another value
    }
  }
  return unlike;
}

}  // namespace chvox::test

namespace chvox {

std::optional<std::string> SaveSettings(Storage& storage, const SettingsRecord& record) {
  ScriptedDevice device;
  Console console(device);
  // Five arguments pick the store's own overload, so this does not call itself.
  return SaveSettings(console, storage, kSettingsFileName, record, test::UnlikeInEverySetting(record));
}

}  // namespace chvox
