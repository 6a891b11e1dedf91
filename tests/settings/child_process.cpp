/*
 * Carries a forked child's strings back to the parent over a pipe, as length-prefixed fields. The
 * first field says how the body ended (ran, skip or error) and the rest is its payload; RunInChild
 * turns these and the wait status into a ChildResult. AppendExit and BecomeNobody are meant to be
 * called from the body.
 */
#include "settings/child_process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace chvox::test {
namespace {

// A pipe may take only part of the bytes, so `done` advances until all are out. An error other
// than EINTR ends the child with status 3, which the parent reports as an abnormal end.
void WriteAllOrDie(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

// The size in front lets a field be empty or hold newlines: "ran" goes out as 3, a newline, then
// the text.
void SendField(int fd, const std::string& field) { WriteAllOrDie(fd, std::to_string(field.size()) + "\n" + field); }

std::vector<std::string> ParseFields(const std::string& data, bool& ok) {
  std::vector<std::string> fields;
  size_t at = 0;
  ok = true;
  while (at < data.size()) {
    const size_t newline = data.find('\n', at);
    if (newline == std::string::npos) break;
    const size_t size = std::stoul(data.substr(at, newline - at));
    // A field announced as 5 bytes with only 2 received was cut short, so nothing of it is kept.
    if (newline + 1 + size > data.size()) {
      ok = false;
      break;
    }
    fields.push_back(data.substr(newline + 1, size));
    at = newline + 1 + size;
  }
  return fields;
}

}  // namespace

ChildResult RunInChild(const std::function<std::vector<std::string>()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {std::nullopt, "pipe failed", {}};
  const pid_t pid = fork();
  if (pid < 0) return {std::nullopt, "fork failed", {}};
  if (pid == 0) {
    close(pipeFds[0]);
    try {
      const std::vector<std::string> fields = body();
      SendField(pipeFds[1], "ran");
      for (const std::string& field : fields) SendField(pipeFds[1], field);
    } catch (const SkipInChild& skip) {
      SendField(pipeFds[1], "skip");
      SendField(pipeFds[1], skip.what());
    } catch (const std::exception& error) {
      SendField(pipeFds[1], "error");
      SendField(pipeFds[1], error.what());
    } catch (...) {
      SendField(pipeFds[1], "error");
      SendField(pipeFds[1], "unexpected exception");
    }
    // No exit handlers: the child must not run the parent's test teardown.
    _exit(0);
  }
  // While the parent holds this end open, read would never report the end of the data.
  close(pipeFds[1]);
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  // Reaped only after the pipe is drained: a child blocked on a full pipe would never exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ChildResult result;
  bool ok = false;
  std::vector<std::string> fields = ParseFields(data, ok);
  if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || fields.empty()) {
    result.failure = "child ended abnormally (wait status " + std::to_string(status) + ")";
    return result;
  }
  if (fields[0] == "skip" && fields.size() == 2) {
    result.skipReason = fields[1];
  } else if (fields[0] == "error") {
    result.failure = fields.size() > 1 ? fields[1] : "error";
  } else {
    result.fields.assign(fields.begin() + 1, fields.end());
  }
  return result;
}

void AppendExit(std::vector<std::string>& fields, const std::optional<ProgramExit>& exit) {
  if (!exit) {
    // Three fields either way, so fields appended later keep their positions.
    fields.insert(fields.end(), {"none", "none", "none"});
    return;
  }
  fields.push_back(std::to_string(exit->status));
  fields.push_back(exit->standardOutput);
  fields.push_back(exit->standardError);
}

void BecomeNobody() {
  if (geteuid() != 0) return;
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) throw SkipInChild("no user \"nobody\" to drop root privileges to");
  // The user goes last: without root the process could no longer change its groups.
  if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
    throw SkipInChild(std::string("cannot drop root privileges: ") + std::strerror(errno));
  if (geteuid() == 0) throw SkipInChild("still root after setuid");
}

}  // namespace chvox::test
