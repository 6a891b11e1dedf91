#include "ctl/input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>
#include <system_error>

#include "ctl/messages.h"
#include "text/printable.h"

namespace chvox::ctl {
namespace {

// A document to load is a few kilobytes, a record 343 bytes; this much is
// neither.
constexpr size_t kDocumentLimit = size_t{1} << 20;

Status TooLong(Environment& env, const std::string& shownName) {
  return Fail(env, Status::kInvalidValue, shownName + ": more than 1 MiB, not a settings document");
}

// Standard input in chunks, each handed to `take`, up to kDocumentLimit: an
// input that goes on (/dev/zero, yes) is refused once it has given more, as
// a document that long is. A read error, unlike the end of the input, fails:
// a record or a document cut short there must not be taken for the whole.
// The stream buffer reports the error by throwing, with errno as its code
// (ctl/posix_descriptor_buffer.h); the stream passes that on only when asked
// for exceptions on badbit. The result is how many bytes it gave.
Result<uint64_t> ReadStandardInput(Environment& env, const std::function<void(std::string_view)>& take) {
  std::istream& in = env.input;
  size_t total = 0;
  try {
    in.exceptions(std::ios::badbit);
    std::array<char, 4096> chunk{};
    while (total <= kDocumentLimit && in.read(chunk.data(), chunk.size()).gcount() > 0) {
      total += static_cast<size_t>(in.gcount());
      take(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
    }
  } catch (const std::system_error& error) {  // std::ios::failure too
    return Fail(env, Status::kFileError, "standard input: cannot read: " + error.code().message());
  }
  if (total > kDocumentLimit) return TooLong(env, "standard input");
  return total;
}

// The whole document, or why it cannot be had.
Result<std::string> ReadDocument(Context& c, const std::string& name) {
  std::string text;
  if (name == "-") {
    return ReadStandardInput(c.env, [&text](std::string_view got) { text += got; }).Then([&](uint64_t) {
      return Result<std::string>(std::move(text));
    });
  }
  StoreResult<std::string> read = c.env.storage.ReadText(name, kDocumentLimit);
  if (const auto* failed = std::get_if<StoreFailure>(&read)) {
    return Fail(
        c.env, Status::kFileError,
        Printable(name) + ": " + std::string(failed->step.what) + ": " + failed->reason + InDirectory(c.env, name));
  }
  std::string& whole = std::get<std::string>(read);
  if (whole.size() > kDocumentLimit) return TooLong(c.env, ShownDocumentName(name));
  return std::move(whole);
}

}  // namespace

Result<SettingsFile> ReadRecordFromInput(Environment& env) {
  SettingsFile file;
  file.exists = true;
  return ReadStandardInput(env,
                           [&file](std::string_view got) {
                             const size_t kept = std::min(got.size(), kRecordSize - file.length);
                             std::copy_n(got.begin(), kept,
                                         file.bytes.begin() + static_cast<std::ptrdiff_t>(file.length));
                             file.length += kept;
                           })
      .Then([&file](uint64_t size) {
        file.size = size;
        return Result<SettingsFile>(file);
      });
}

std::string DocumentName(const Context& c) { return c.call.operands.empty() ? "-" : c.call.operands.front(); }

std::string ShownDocumentName(const std::string& name) { return name == "-" ? "standard input" : Printable(name); }

Result<std::vector<Assignment>> ReadAssignments(Context& c, const std::string& name) {
  return ReadDocument(c, name).Then([&](const std::string& text) -> Result<std::vector<Assignment>> {
    const std::string shownName = ShownDocumentName(name);
    ParsedDocument document = ParseDocument(text, shownName);
    for (const DocumentError& error : document.errors) {
      c.env.error << "chvoxctl: " << shownName << ':' << error.line << ": " << Printable(error.message) << '\n';
    }
    if (!document.errors.empty()) return Status::kInvalidValue;
    return std::move(document.assignments);
  });
}

}  // namespace chvox::ctl
