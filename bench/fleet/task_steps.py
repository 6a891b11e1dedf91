#!/usr/bin/env python3
"""Where each host's task goes, from the timestamps of ansible-playbook's
debug log (ANSIBLE_DEBUG=1): the task's set-up in the worker until its first
command, each command the connection runs (the home directory, the temporary
directory, chmod, the module's run, its removal; with pipelining only the
module's run, through the interpreter's standard input), the module file's
copy, and the whole task; the median of each over the hosts, in ms.

  ANSIBLE_DEBUG=1 ANSIBLE_FORKS=1 ansible-playbook -i INVENTORY PLAYBOOK > LOG 2>&1
  task_steps.py LOG...

With one fork the workers do not wait for each other, so the steps add up to
a host's time."""

import collections
import re
import statistics
import sys

LINE = re.compile(r"\s*(\d+) (\d+\.\d+): (.*)")
COMMANDS = (("echo ~", "home directory (echo ~)"), ("umask 77", "temporary directory (mkdir)"),
            ("chmod u+x", "chmod"), ("rm -f -r", "removal (rm)"), ("AnsiballZ_", "module run"),
            ("python3 && sleep 0", "module run, pipelined"))


def steps(path):
    """The seconds of each step, a list over the hosts."""
    seconds = collections.defaultdict(list)
    tasks = {}  # by worker process
    for line in open(path, errors="replace"):
        match = LINE.match(line)
        if not match:
            continue
        pid, t, message = match.group(1), float(match.group(2)), match.group(3)
        if message.startswith("running TaskExecutor() for"):
            tasks[pid] = {"start": t}
            continue
        task = tasks.get(pid)
        if task is None:
            continue
        if message.startswith("_low_level_execute_command(): executing: "):
            command = message.split("executing: ", 1)[1]
            task["command"] = next((name for key, name in COMMANDS if key in command), command[:40])
            task["since"] = t
            task.setdefault("first", t)
        elif message.startswith("_low_level_execute_command() done") and "since" in task:
            seconds[task["command"]].append(t - task.pop("since"))
        elif message.startswith("done transferring module to remote") and "copy" in task:
            seconds["module file copy"].append(t - task.pop("copy"))
        elif message.startswith("transferring module to remote"):
            task["copy"] = t
        elif message.startswith("done running TaskExecutor()"):
            seconds["set-up until the first command"].append(task["first"] - task["start"])
            seconds["whole task"].append(t - task["start"])
            del tasks[pid]
    return seconds


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: task_steps.py LOG...")
    for path in sys.argv[1:]:
        seconds = steps(path)
        print("%s (%d hosts)" % (path, len(seconds["whole task"])))
        for name, values in seconds.items():
            print("  %-32s %7.1f ms" % (name, statistics.median(values) * 1000))


if __name__ == "__main__":
    main()
