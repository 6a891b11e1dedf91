#include "ctl/commands.h"

#include <fcntl.h>
#include <getopt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <system_error>

#include "ctl/changes.h"
#include "ctl/checks.h"
#include "ctl/document.h"
#include "ctl/list_layout.h"
#include "ctl/read_only_files.h"
#include "ctl/text_codec.h"
#include "ctl/values.h"
#include "posix/path.h"
#include "settings/store/settings_file.h"
#include "settings/store/settings_table.h"

namespace chvox::ctl {
namespace {

using Json = nlohmann::ordered_json;

#ifndef CHVOX_VERSION
#define CHVOX_VERSION "unknown"
#endif

// A document to load is a few kilobytes, a record 343 bytes; this much is
// neither.
constexpr size_t kDocumentLimit = size_t{1} << 20;

enum Flag : unsigned { kJson = 1, kNames = 2, kRecovery = 4, kVerbose = 8, kDryRun = 16, kRecord = 32 };

// `-f -`: the record is read from standard input.
constexpr std::string_view kStandardInput = "-";

struct Invocation {
  std::string path;  // the settings file, or kStandardInput
  std::vector<std::string> operands;
  unsigned flags = 0;
  bool Has(Flag flag) const { return (flags & flag) != 0; }
  // The settings file as messages name it.
  std::string FileName() const { return path == kStandardInput ? "standard input" : Printable(path); }
};

struct Context {
  Environment& env;
  const Invocation& call;
};

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  unsigned flags;  // the options it takes besides --help
  bool writes;     // set, load, reset: never on standard input
  size_t minOperands;
  size_t maxOperands;
  Status (*run)(Context&);
};

struct FlagOption {
  Flag flag;
  const char* name;
  std::string_view help;
};
constexpr std::array kFlagOptions{
    FlagOption{kJson, "json", "write JSON for tools"},
    FlagOption{kNames, "names", "only the setting names, one a line (reads no file)"},
    FlagOption{kRecovery, "recovery", "the recovery set instead of the first-run defaults"},
    FlagOption{kVerbose, "verbose", "a line for each setting changed: its old and its new value"},
    FlagOption{kDryRun, "dry-run", "the lines of --verbose for what would change; nothing is written"},
    FlagOption{kRecord, "record", "FILE is another settings file, not a document"},
};
// The options of the commands that change the file.
constexpr unsigned kChangeFlags = kJson | kVerbose | kDryRun;

// The whole message made printable, whatever its parts were: a value or a
// name from outside, or a reason that quotes a character of one, never
// reaches the terminal raw (Printable leaves what it already made alone).
Status Fail(Environment& env, Status status, const std::string& message) {
  env.error << "chvoxctl: " << Printable(message) << '\n';
  return status;
}

Status Usage(Environment& env, const std::string& message) { return Fail(env, Status::kUsage, message); }

// A failed step of the store, in chvoxctl's words: the file, what could not
// be done, and the system's reason.
Status FileError(Environment& env, const StoreFailure& failure) {
  return Fail(env, Status::kFileError,
              Printable(failure.file) + ": " + std::string(failure.step.what) + ": " + failure.reason);
}

// A step that failed once the new record was in the file: the change is
// made, so the command reports it as made, with these words.
std::string LateFailureWords(const StoreFailure& failure) {
  return std::string(failure.step.what) + ": " + failure.reason +
         "; the change is made, but may not survive a power loss";
}

// --- Reading and writing the settings file ---------------------------------

// The warning for a file that holds no whole record, as a value: a change
// reads the file under the writers' lock, and a message written there would
// keep every other writer waiting while standard error blocks (a terminal
// whose output is stopped).
std::optional<std::string> ShortFileWarning(const Context& c, const SettingsFile& file) {
  if (file.Whole()) return std::nullopt;
  return "chvoxctl: warning: " + c.call.FileName() + " holds " + std::to_string(file.size) + " bytes, not " +
         std::to_string(kRecordSize) + "; read as chvoxcfg reads it, as the recovery set\n";
}

void WarnIfShort(Context& c, const SettingsFile& file) {
  if (const auto warning = ShortFileWarning(c, file)) c.env.error << *warning;
}

Status TooLong(Environment& env, const std::string& shownName) {
  return Fail(env, Status::kInvalidValue, shownName + ": more than 1 MiB, not a settings document");
}

// Standard input in chunks, each handed to `take`, up to kDocumentLimit: an
// input that goes on (/dev/zero, yes) is refused once it has given more, as
// a document that long is. A read error, unlike the end of the input, fails:
// a record or a document cut short there must not be taken for the whole.
// The stream buffer reports the error by throwing, with errno as its code
// (ctl/descriptor_buffer.h); the stream passes that on only when asked for
// exceptions on badbit.
template <class Take>
std::optional<Status> ReadStandardInput(Context& c, Take take) {
  std::istream& in = c.env.input;
  size_t total = 0;
  try {
    in.exceptions(std::ios::badbit);
    std::array<char, 4096> chunk{};
    while (total <= kDocumentLimit && in.read(chunk.data(), chunk.size()).gcount() > 0) {
      total += static_cast<size_t>(in.gcount());
      take(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
    }
  } catch (const std::system_error& error) {  // std::ios::failure too
    return Fail(c.env, Status::kFileError, "standard input: cannot read: " + error.code().message());
  }
  if (total > kDocumentLimit) return TooLong(c.env, "standard input");
  return std::nullopt;
}

// A record piped in, read as a file of that content is: its first 343 bytes,
// and how long it is.
std::variant<SettingsFile, Status> ReadRecordFromInput(Context& c) {
  SettingsFile file;
  file.exists = true;
  const auto failed = ReadStandardInput(c, [&file](std::string_view got) {
    const size_t kept = std::min(got.size(), kRecordSize - file.length);
    std::copy_n(got.begin(), kept, file.bytes.begin() + static_cast<std::ptrdiff_t>(file.length));
    file.length += kept;
    file.size += got.size();
  });
  if (failed) return *failed;
  return file;
}

Status CannotRead(Context& c, const SettingsFile& file) {
  return Fail(c.env, Status::kFileError, Printable(c.call.path) + ": cannot read: " + std::strerror(file.readError));
}

// The file as the editor would read it, or the status to end with. A read
// that fails is not a short file: nothing is known of the settings.
std::variant<SettingsFile, Status> ReadExisting(Context& c) {
  if (c.call.path == kStandardInput) return ReadRecordFromInput(c);
  ReadOnlyFiles files(c.env.files);
  auto read = ReadSettingsFile(files, c.call.path, false);
  if (const auto* failure = std::get_if<StoreFailure>(&read)) return FileError(c.env, *failure);
  SettingsFile& file = std::get<SettingsFile>(read);
  if (!file.exists) {
    return Fail(c.env, Status::kMissingFile,
                c.call.FileName() + ": no such settings file (chvoxcfg, or chvoxctl set, load or reset, makes it)");
  }
  if (file.readError != 0) return CannotRead(c, file);
  return file;
}

std::variant<SettingsRecord, Status> ReadRecord(Context& c) {
  auto read = ReadExisting(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const auto& file = std::get<SettingsFile>(read);
  WarnIfShort(c, file);
  return RecordOrRecoveryDefaults(file);
}

constexpr std::chrono::milliseconds kLockNotice{1000};

// The lock file a writer waits for, where the file system has no locks, so
// that the operator can remove one left by a program that is gone.
std::string LockFileOf(const LockWaitReason& why) {
  if (why.block != LockBlock::kLockFileHeld) return {};
  return " (its lock file " + Printable(why.lockFile) + (why.holder.empty() ? "" : ", held by " + why.holder) +
         "; remove it if no program is writing)";
}
constexpr std::chrono::seconds kLockBound{10};

// A change waits for another writer (the editor's save, another chvoxctl) a
// few seconds, saying so after the first, then gives up: anyone who may read
// the file may also hold its lock, so a script must never hang on it. Where
// no lock can be taken at all, waiting would not mend it: it gives up at once.
class BoundedWait final : public LockWait {
 public:
  explicit BoundedWait(Context& c) : c_(c) {}
  Next Pause(const LockWaitReason& why, std::chrono::milliseconds waited) override {
    if (why.block == LockBlock::kNoLock || waited >= kLockBound) return Next::kGiveUp;
    if (waited >= kLockNotice && !said_) {
      said_ = true;
      c_.env.error << "chvoxctl: " << c_.call.FileName() << ": another program is writing it" << LockFileOf(why)
                   << "; waiting up to " << kLockBound.count() << " s\n";
    }
    c_.env.pause(RetryAfter(why.block));
    return Next::kGoOn;
  }

 private:
  Context& c_;
  bool said_ = false;
};

// What a change did to the file, or would do on a dry run.
struct Outcome {
  SettingsRecord before;  // as read; the first-run defaults for a missing file
  SettingsRecord after;
  bool created = false;                    // the file did not exist
  bool written = false;                    // its bytes are replaced (a dry run: would be)
  std::vector<std::string> warnings;       // for standard error, once the lock is let go
  std::optional<std::string> lateFailure;  // the change is made; what failed after it (LateFailureWords)
};

void Report(Context& c, const Outcome& outcome);

// The change on the file as read: what it makes of it, and the bytes to
// write, none when every byte stays as it was. A missing file starts from the
// first-run defaults, as the editor makes it, and is written once, whole.
template <class Change>
std::optional<RecordBytes> Changed(Context& c, const SettingsFile& file, const Change& change, Outcome& outcome) {
  SettingsRecord record;
  std::vector<std::string> warnings;
  if (file.exists) {
    record = RecordOrRecoveryDefaults(file);
    if (auto warning = ShortFileWarning(c, file)) warnings.push_back(std::move(*warning));
  } else {
    ApplyFirstRunDefaults(record);
  }
  outcome = {record, record, !file.exists, false, std::move(warnings), std::nullopt};
  change(outcome.after);
  const RecordBytes bytes = EncodeRecord(outcome.after);
  outcome.written = !(file.exists && file.Whole() && file.size == kRecordSize && bytes == file.bytes);
  if (!outcome.written) return std::nullopt;
  return bytes;
}

// Read, change and save under the writers' lock, the file read again once
// the lock is held, so that a change made meanwhile by anyone is kept. A dry
// run takes the change's first steps, so it fails where the change would
// (the file opened for writing; a missing one's directory asked whether it
// may be made), and then only reads: no lock, no clean-up, nothing written.
// Every word is written once the lock is let go.
template <class Change>
Status Update(Context& c, const Change& change) {
  Outcome outcome;
  std::optional<StoreFailure> failure;
  if (c.call.Has(kDryRun)) {
    ReadOnlyFiles prober(c.env.files, ReadOnlyFiles::Opening::kAsAsked);
    const auto read = ReadSettingsFileForChange(prober, c.call.path);
    if (const auto* failed = std::get_if<StoreFailure>(&read)) return FileError(c.env, *failed);
    Changed(c, std::get<SettingsFile>(read), change, outcome);
  } else {
    BoundedWait wait(c);
    auto update = UpdateSettingsFile(c.env.files, c.call.path, wait,
                                     [&](const SettingsFile& file) { return Changed(c, file, change, outcome); });
    if (auto* failed = std::get_if<StoreFailure>(&update)) {
      failure = std::move(*failed);
    } else if (const auto& late = std::get<SettingsUpdate>(update).lateFailure) {
      outcome.lateFailure = LateFailureWords(*late);
      outcome.warnings.push_back("chvoxctl: warning: " + Printable(late->file) + ": " + *outcome.lateFailure + "\n");
    }
  }
  for (const std::string& warning : outcome.warnings) c.env.error << warning;
  if (failure) return FileError(c.env, *failure);
  Report(c, outcome);
  return Status::kOk;
}

Status StoreAll(Context& c, const std::vector<Assignment>& assignments) {
  return Update(c, [&](SettingsRecord& record) {
    for (const Assignment& a : assignments) Store(record, *a.setting, a.value);
  });
}

// --- Values as JSON ---------------------------------------------------------

// A number setting's value in its JSON form: a Yes/No as a boolean.
Json JsonNumber(const Setting& s, int32_t number) {
  if (RulesOf(s.kind).form == ValueForm::kBoolean) return IsYes(number);
  return number;
}

Json JsonValue(const SettingsRecord& record, const Setting& s) {
  if (RulesOf(s.kind).form == ValueForm::kString) return DocumentText(TextOf(record, s));
  return JsonNumber(s, NumberOf(record, s));
}

Json JsonDefault(const Setting& s, const DefaultValue& value) {
  if (RulesOf(s.kind).form == ValueForm::kString) return std::string(value.text);
  return JsonNumber(s, value.number);
}

void WriteJson(Environment& env, const Json& json) { env.output << json.dump(2) << '\n'; }

// JSON holds only UTF-8: a name that is not is given as the messages show it.
std::string JsonName(const std::string& name) { return IsUtf8(name) ? name : Printable(name); }

// --- What changed ---------------------------------------------------------------

Json JsonChanges(const SettingsRecord& before, const SettingsRecord& after) {
  Json changes = Json::array();
  for (const Setting* s : ChangedSettings(before, after)) {
    changes.push_back({{"setting", s->name}, {"old", JsonValue(before, *s)}, {"new", JsonValue(after, *s)}});
  }
  return changes;
}

void WriteChangeLines(Context& c, const SettingsRecord& before, const SettingsRecord& after) {
  for (const Setting* s : ChangedSettings(before, after)) c.env.output << ChangeLine(*s, before, after) << '\n';
}

// With --json always; as lines with --verbose or --dry-run, where a file made
// or rewritten without a setting changing gets a line of its own.
void Report(Context& c, const Outcome& outcome) {
  const bool dryRun = c.call.Has(kDryRun);
  if (c.call.Has(kJson)) {
    Json report = {{"file", JsonName(c.call.path)},
                   {"changed", outcome.written},
                   {"created", outcome.created},
                   {"dryRun", dryRun},
                   {"changes", JsonChanges(outcome.before, outcome.after)}};
    if (outcome.lateFailure) report["warning"] = *outcome.lateFailure;
    WriteJson(c.env, report);
    return;
  }
  if (!dryRun && !c.call.Has(kVerbose)) return;
  if (outcome.created) {
    c.env.output << c.call.FileName() << (dryRun ? ": would be made" : ": made") << " from the first-run defaults\n";
  } else if (outcome.written && ChangedSettings(outcome.before, outcome.after).empty()) {
    c.env.output << c.call.FileName() << (dryRun ? ": would be rewritten" : ": rewritten")
                 << " as chvoxcfg writes it; no setting changes\n";
  }
  WriteChangeLines(c, outcome.before, outcome.after);
}

// --- The commands -------------------------------------------------------------

Status RunList(Context& c) {
  if (c.call.Has(kNames)) {
    for (const Setting& s : kSettings) c.env.output << s.name << '\n';
    return Status::kOk;
  }
  auto read = ReadRecord(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const auto& record = std::get<SettingsRecord>(read);
  SettingsRecord defaults;
  ApplyFirstRunDefaults(defaults);

  if (c.call.Has(kJson)) {
    Json list = Json::array();
    for (const Setting& s : kSettings) {
      Json entry = {{"name", s.name}, {"offset", s.offset}, {"size", SizeInFile(s)}, {"kind", KindText(s)}};
      if (s.kind == SettingKind::kText) {
        entry["capacity"] = s.capacity;
      } else {
        entry["min"] = RangeOf(s.kind).min;
        entry["max"] = RangeOf(s.kind).max;
      }
      entry["default"] = JsonDefault(s, s.firstRun);
      entry["recovery"] = JsonDefault(s, s.recovery);
      entry["value"] = JsonValue(record, s);
      entry["meaning"] = s.meaning;
      list.push_back(std::move(entry));
    }
    WriteJson(c.env, list);
    return Status::kOk;
  }

  std::vector<ListRow> rows{{"NAME", "KIND", "DEFAULT", "VALUE", "MEANING"}};
  for (const Setting& s : kSettings) {
    rows.push_back(
        {std::string(s.name), KindText(s), ListedValue(defaults, s), ListedValue(record, s), std::string(s.meaning)});
  }
  c.env.output << LayOutList(rows, c.env.terminalWidth);
  return Status::kOk;
}

std::variant<std::vector<const Setting*>, Status> NamedSettings(Context& c) {
  std::vector<const Setting*> settings;
  for (const std::string& name : c.call.operands) {
    const Setting* s = FindSetting(name);
    if (s == nullptr)
      return Usage(c.env, "unknown setting '" + Printable(name) + "' (chvoxctl list --names lists them)");
    settings.push_back(s);
  }
  return settings;
}

Status RunGet(Context& c) {
  auto named = NamedSettings(c);
  if (auto* status = std::get_if<Status>(&named)) return *status;
  auto read = ReadRecord(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const auto& record = std::get<SettingsRecord>(read);
  if (c.call.Has(kJson)) {
    Json values = Json::object();
    for (const Setting* s : std::get<std::vector<const Setting*>>(named))
      values[std::string(s->name)] = JsonValue(record, *s);
    WriteJson(c.env, values);
    return Status::kOk;
  }
  for (const Setting* s : std::get<std::vector<const Setting*>>(named)) c.env.output << ShownValue(record, *s) << '\n';
  return Status::kOk;
}

Status RunSet(Context& c) {
  // Every name first: a usage error is reported before any value is judged.
  std::vector<std::pair<const Setting*, std::string_view>> pairs;
  for (const std::string& operand : c.call.operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string::npos) return Usage(c.env, "set: '" + Printable(operand) + "' is not NAME=VALUE");
    const std::string name = operand.substr(0, equals);
    const Setting* s = FindSetting(name);
    if (s == nullptr)
      return Usage(c.env, "unknown setting '" + Printable(name) + "' (chvoxctl list --names lists them)");
    if (std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == s; })) {
      return Usage(c.env, "set: " + name + " is given twice");
    }
    pairs.emplace_back(s, std::string_view(operand).substr(equals + 1));
  }
  std::vector<Assignment> assignments;
  bool invalid = false;
  for (const auto& [s, input] : pairs) {
    auto parsed = ParseValue(*s, input);
    if (const auto* error = std::get_if<ValueError>(&parsed)) {
      Fail(c.env, Status::kInvalidValue,
           std::string(s->name) + ": invalid value '" + Printable(input) + "': " + error->reason);
      invalid = true;
    } else {
      assignments.push_back({s, std::get<Value>(std::move(parsed))});
    }
  }
  if (invalid) return Status::kInvalidValue;
  return StoreAll(c, assignments);
}

Status RunReset(Context& c) {
  const bool recovery = c.call.Has(kRecovery);
  return Update(c, [&](SettingsRecord& record) {
    if (recovery) {
      ApplyRecoveryDefaults(record);
    } else {
      ApplyFirstRunDefaults(record);
    }
  });
}

Status RunDump(Context& c) {
  auto read = ReadRecord(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  c.env.output << DumpDocument(std::get<SettingsRecord>(read));
  return Status::kOk;
}

// A document as messages name it.
std::string ShownDocumentName(const std::string& name) { return name == "-" ? "standard input" : Printable(name); }

// The whole document, or why it cannot be had.
std::variant<std::string, Status> ReadDocument(Context& c, const std::string& name) {
  std::string text;
  if (name == "-") {
    const auto failed = ReadStandardInput(c, [&text](std::string_view got) { text += got; });
    if (failed) return *failed;
  } else {
    const int fd = c.env.files.OpenAt(kWorkingDirectory, name, O_RDONLY, 0);
    if (fd < 0) return Fail(c.env, Status::kFileError, Printable(name) + ": cannot open: " + std::strerror(-fd));
    std::array<uint8_t, 4096> chunk{};
    ssize_t got = 0;
    while (text.size() <= kDocumentLimit && (got = c.env.files.Read(fd, chunk)) > 0) {
      text.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
    }
    c.env.files.Close(fd);
    if (got < 0) return Fail(c.env, Status::kFileError, Printable(name) + ": cannot read: " + std::strerror(-got));
  }
  if (text.size() > kDocumentLimit) return TooLong(c.env, ShownDocumentName(name));
  return text;
}

// The FILE operand of load and diff; standard input without one.
std::string DocumentName(const Context& c) { return c.call.operands.empty() ? "-" : c.call.operands.front(); }

// A document's assignments, every value checked, or the status to end with.
std::variant<std::vector<Assignment>, Status> ReadAssignments(Context& c, const std::string& name) {
  auto read = ReadDocument(c, name);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const std::string shownName = ShownDocumentName(name);
  ParsedDocument document = ParseDocument(std::get<std::string>(read), shownName);
  for (const DocumentError& error : document.errors) {
    c.env.error << "chvoxctl: " << shownName << ':' << error.line << ": " << Printable(error.message) << '\n';
  }
  if (!document.errors.empty()) return Status::kInvalidValue;
  return std::move(document.assignments);
}

Status RunLoad(Context& c) {
  auto read = ReadAssignments(c, DocumentName(c));
  if (auto* status = std::get_if<Status>(&read)) return *status;
  return StoreAll(c, std::get<std::vector<Assignment>>(read));
}

// The other side of diff: another settings file read as the settings file
// is, or the settings file as a document would leave it (as load would).
std::variant<SettingsRecord, Status> OtherSide(Context& c, const std::string& name, const SettingsRecord& file) {
  if (c.call.Has(kRecord)) {
    Invocation other = c.call;
    other.path = name;
    Context otherContext{c.env, other};
    return ReadRecord(otherContext);
  }
  auto read = ReadAssignments(c, name);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  SettingsRecord record = file;
  for (const Assignment& a : std::get<std::vector<Assignment>>(read)) Store(record, *a.setting, a.value);
  return record;
}

// Status 0 when the two agree, 1 when they differ, as diff tools do.
Status RunDiff(Context& c) {
  const std::string name = DocumentName(c);
  if (name == "-" && c.call.path == kStandardInput) {
    return Usage(c.env, "diff: the settings file and the other side cannot both be standard input");
  }
  auto read = ReadRecord(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const auto& record = std::get<SettingsRecord>(read);
  auto other = OtherSide(c, name, record);
  if (auto* status = std::get_if<Status>(&other)) return *status;
  const auto& otherRecord = std::get<SettingsRecord>(other);
  const bool differ = !ChangedSettings(record, otherRecord).empty();
  if (c.call.Has(kJson)) {
    WriteJson(c.env, {{"file", JsonName(c.call.path)},
                      {"other", JsonName(name)},
                      {"differ", differ},
                      {"changes", JsonChanges(record, otherRecord)}});
  } else {
    WriteChangeLines(c, record, otherRecord);
  }
  return differ ? Status::kFindings : Status::kOk;
}

Status RunCheck(Context& c) {
  auto read = ReadExisting(c);
  if (auto* status = std::get_if<Status>(&read)) return *status;
  const auto& file = std::get<SettingsFile>(read);
  const std::vector<Finding> findings = CheckFile(file);
  if (c.call.Has(kJson)) {
    Json list = Json::array();
    for (const Finding& f : findings) {
      list.push_back({{"finding", FindingCode(f.kind)},
                      {"setting", f.setting != nullptr ? Json(f.setting->name) : Json(nullptr)},
                      {"offset", f.offset},
                      {"message", f.message}});
    }
    WriteJson(c.env,
              {{"file", JsonName(c.call.path)}, {"size", file.size}, {"sound", findings.empty()}, {"findings", list}});
  } else {
    for (const Finding& f : findings) {
      c.env.output << c.call.FileName() << ": " << (f.setting != nullptr ? std::string(f.setting->name) + ": " : "")
                   << f.message << '\n';
    }
  }
  return findings.empty() ? Status::kOk : Status::kFindings;
}

constexpr std::array kCommands{
    Command{"list", "list [--json | --names]",
            "every setting, one a line: name, kind, first-run default, value, meaning", kJson | kNames, false, 0, 0,
            RunList},
    Command{"get", "get [--json] NAME...", "each value on a line of its own", kJson, false, 1, SIZE_MAX, RunGet},
    Command{"set", "set [--verbose | --dry-run] [--json] NAME=VALUE...",
            "change settings; every value is checked before anything is written", kChangeFlags, true, 1, SIZE_MAX,
            RunSet},
    Command{"dump", "dump", "the whole record as a TOML document", 0, false, 0, 0, RunDump},
    Command{"load", "load [--verbose | --dry-run] [--json] [FILE | -]",
            "set what a TOML document (standard input without FILE) gives", kChangeFlags, true, 0, 1, RunLoad},
    Command{"check", "check [--json]", "find damage; exit status 1 when there is any", kJson, false, 0, 0, RunCheck},
    Command{"reset", "reset [--recovery] [--verbose | --dry-run] [--json]",
            "the first-run defaults, or with --recovery the recovery set", kRecovery | kChangeFlags, true, 0, 0,
            RunReset},
    Command{"diff", "diff [--json] [--record] [FILE | -]",
            "what load would change, or with --record how FILE differs; status 1 when anything does", kJson | kRecord,
            false, 0, 1, RunDiff},
};

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// --- The command line -----------------------------------------------------------

void GeneralHelp(std::ostream& out) {
  out << "Usage: chvoxctl [-C DIR] [-f FILE] COMMAND [ARGUMENTS]\n"
         "Reads and changes CHVOX.CFG, the settings of the Chronivox 2.00 bulletin compiler.\n\n"
         "  -C DIR      work on the settings file in DIR; each -C is taken relative to\n"
         "              the one before; a document named to load is still read from\n"
         "              the directory chvoxctl started in\n"
         "  -f FILE     work on FILE (relative to DIR) instead of CHVOX.CFG; -f - reads\n"
         "              the record from standard input (list, get, dump, check, diff)\n"
         "  --help      this text; chvoxctl COMMAND --help tells about one command\n"
         "  --version   the program's version\n\n"
         "Commands:\n";
  // A synopsis too long for its column has the summary on the next line.
  constexpr size_t kColumn = 28;
  for (const Command& command : kCommands) {
    std::string synopsis(command.synopsis);
    synopsis += synopsis.size() + 2 > kColumn ? "\n" + std::string(kColumn + 2, ' ')
                                              : std::string(kColumn - synopsis.size(), ' ');
    out << "  " << synopsis << command.summary << '\n';
  }
  out << "\nman chvoxctl tells the setting names, the values they take and the exit statuses.\n";
}

void CommandHelp(std::ostream& out, const Command& command) {
  out << "Usage: chvoxctl [-C DIR] [-f FILE] " << command.synopsis << "\n" << command.summary << "\n\n";
  for (const FlagOption& option : kFlagOptions) {
    if ((command.flags & option.flag) == 0) continue;
    std::string name = std::string("--") + option.name;
    name.resize(14, ' ');
    out << "  " << name << option.help << '\n';
  }
  out << "  --help        this text\n";
}

// getopt_long takes a writable argv; these strings stay alive for its run.
class Argv {
 public:
  Argv(std::string_view program, std::span<const std::string> arguments) {
    strings_.emplace_back(program);
    strings_.insert(strings_.end(), arguments.begin(), arguments.end());
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(strings_.size()); }
  char** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// What is wrong with the option getopt_long just refused (`result` '?' or
// ':'), naming it as the user wrote it: getopt's optopt is a long option's
// internal number, and for a letter in a cluster the word is not yet passed.
std::string RefusedOption(char** argv, int result, std::span<const option> longOptions) {
  const std::string_view word = optind > 0 ? argv[optind - 1] : "";
  const bool isLong = word.starts_with("--") &&
                      (optopt == 0 || std::any_of(longOptions.begin(), longOptions.end(), [](const option& o) {
                         return o.name != nullptr && o.val == optopt;
                       }));
  if (!isLong) {
    const std::string letter = Printable(std::string{'-', static_cast<char>(optopt)});
    return result == ':' ? "option '" + letter + "' needs a value" : "unknown option '" + letter + "'";
  }
  const std::string name = Printable(word.substr(0, word.find('=')));
  if (result == ':') return "option '" + name + "' needs a value";
  if (optopt != 0) return "option '" + name + "' takes no value";
  return "unknown option '" + Printable(word) + "'";
}

constexpr int kVersion = 256;

struct Global {
  std::string directory;
  std::string file = kSettingsFileName;
  size_t commandAt = 0;  // index of the command in the arguments
};

std::variant<Global, Status> ParseGlobal(const std::vector<std::string>& arguments, Environment& env) {
  Argv argv("chvoxctl", arguments);
  const std::array<option, 5> longOptions{{{"directory", required_argument, nullptr, 'C'},
                                           {"file", required_argument, nullptr, 'f'},
                                           {"help", no_argument, nullptr, 'h'},
                                           {"version", no_argument, nullptr, kVersion},
                                           {nullptr, 0, nullptr, 0}}};
  Global global;
  optind = 0;  // glibc starts afresh, for the tests' many runs in one process
  opterr = 0;
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), "+:C:f:h", longOptions.data(), nullptr)) != -1;) {
    switch (c) {
      case 'C':
        // Each -C is taken relative to the one before, and -C "" changes nothing.
        if (*optarg != '\0') global.directory = JoinPath(global.directory, optarg);
        break;
      case 'f':
        if (*optarg == '\0') return Usage(env, "option '-f' needs a file name, not an empty one");
        global.file = optarg;
        break;
      case 'h':
        GeneralHelp(env.output);
        return Status::kOk;
      case kVersion:
        env.output << "chvoxctl " << CHVOX_VERSION << '\n';
        return Status::kOk;
      default:
        return Usage(env, RefusedOption(argv.Get(), c, longOptions) + " (chvoxctl --help lists them)");
    }
  }
  if (optind >= argv.Count()) return Usage(env, "no command given (chvoxctl --help lists them)");
  global.commandAt = static_cast<size_t>(optind - 1);
  return global;
}

std::variant<Invocation, Status> ParseCommand(const Command& command, std::span<const std::string> arguments,
                                              Environment& env) {
  Argv argv(command.name, arguments);
  std::vector<option> longOptions;
  for (const FlagOption& f : kFlagOptions) {
    if ((command.flags & f.flag) != 0) longOptions.push_back({f.name, no_argument, nullptr, static_cast<int>(f.flag)});
  }
  longOptions.push_back({"help", no_argument, nullptr, 'h'});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  Invocation call;
  optind = 0;
  opterr = 0;
  // '-' alone is an operand (load's standard input), never an option.
  for (int c = 0; (c = getopt_long(argv.Count(), argv.Get(), ":h", longOptions.data(), nullptr)) != -1;) {
    if (c == 'h') {
      CommandHelp(env.output, command);
      return Status::kOk;
    }
    if (c == '?' || c == ':') {
      return Usage(env, std::string(command.name) + ": " + RefusedOption(argv.Get(), c, longOptions) + " (chvoxctl " +
                            std::string(command.name) + " --help lists them)");
    }
    call.flags |= static_cast<unsigned>(c);
  }
  for (int i = optind; i < argv.Count(); ++i) call.operands.emplace_back(argv.Get()[i]);
  if (call.Has(kJson) && call.Has(kNames)) return Usage(env, "list: --json and --names do not go together");
  if (call.operands.size() < command.minOperands) {
    return Usage(
        env, std::string(command.name) + ": missing arguments (usage: chvoxctl " + std::string(command.synopsis) + ")");
  }
  if (call.operands.size() > command.maxOperands) {
    return Usage(env, std::string(command.name) + ": unexpected argument '" +
                          Printable(call.operands[command.maxOperands]) + "'");
  }
  return call;
}

}  // namespace

Status RunCtl(const std::vector<std::string>& arguments, Environment& env) {
  auto global = ParseGlobal(arguments, env);
  if (auto* status = std::get_if<Status>(&global)) return *status;
  const Global& g = std::get<Global>(global);
  const std::string& name = arguments[g.commandAt];
  const Command* command = FindCommand(name);
  if (command == nullptr) return Usage(env, "unknown command '" + Printable(name) + "' (chvoxctl --help lists them)");
  auto parsed = ParseCommand(*command, std::span(arguments).subspan(g.commandAt + 1), env);
  if (auto* status = std::get_if<Status>(&parsed)) return *status;
  Invocation& call = std::get<Invocation>(parsed);
  if (g.file == kStandardInput && command->writes) {
    return Usage(env, std::string(command->name) + ": -f - reads standard input; a change needs a file");
  }
  call.path = g.file == kStandardInput ? g.file : JoinPath(g.directory, g.file);
  Context context{env, call};
  return command->run(context);
}

}  // namespace chvox::ctl
