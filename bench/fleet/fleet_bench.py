#!/usr/bin/env python3
"""Ansible over a fleet of boards: the chvox_settings module against
ansible.builtin.lineinfile doing the same job, one setting on each of HOSTS
boards, and where a host's time goes.

Each board is a local host (ansible_connection=local) with a directory of its
own holding CHVOX.CFG and the same settings as chvoxctl dump writes them
(lineinfile's file). A round makes the boards afresh, then runs in a new
random order the first run of each playbook (every board changes) and
ansible.builtin.ping, lineinfile's first run again on its files made afresh
(the noise row), then in a new random order the second runs (no board
changes), the module's once more with pipelining. Every playbook is timed
whole; each figure is the median over the rounds, per host the play's time
over HOSTS. Then, on one board, each module's own run as the host runs it
(the file ansible-playbook sends, kept), Python's start and the module's
chvoxctl call, RUNS times each in turns.

  fleet_bench.py CHVOXCTL SOURCE_DIR [ROUNDS] [HOSTS] [FORKS] [RUNS]

Prints the benchmark table's rows (bench/report.h's form) on standard output;
stops with a message when a play does not do what it should."""

import glob
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"  # Debian's, which ansible-core runs on
RECAP = re.compile(r"^(\S+)\s+:\s+ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)", re.M)


def environment(scratch, source, forks):
    """ansible-core with its defaults (no configuration file of the user's)
    but for the module's library and the fork count, with a home and
    temporary directories of the benchmark's own and chvoxctl on the PATH."""
    env = dict(os.environ)
    config = os.path.join(scratch, "ansible.cfg")
    open(config, "w").close()
    env.update(
        PATH=os.path.join(scratch, "bin") + os.pathsep + env.get("PATH", ""),
        LC_ALL="C.UTF-8",  # ansible-core refuses to start without a UTF-8 locale
        HOME=scratch,
        ANSIBLE_CONFIG=config,
        ANSIBLE_LIBRARY=os.path.join(source, "contrib", "ansible", "library"),
        ANSIBLE_LOCAL_TEMP=os.path.join(scratch, "tmp"),
        ANSIBLE_REMOTE_TEMP=os.path.join(scratch, "tmp"),
        ANSIBLE_PYTHON_INTERPRETER=PYTHON,
        ANSIBLE_FORKS=str(forks),
        ANSIBLE_NOCOLOR="1",
        ANSIBLE_RETRY_FILES_ENABLED="0",
    )
    return env


def write_inventory(path, boards):
    with open(path, "w") as f:
        f.write("[boards]\n")
        for board in boards:
            f.write("%s ansible_connection=local board=%s\n" % (os.path.basename(board), board))


def make_boards(boards, chvoxctl):
    """Every board with the first-run defaults, in both forms; returns the
    dump."""
    for board in boards:
        shutil.rmtree(board, ignore_errors=True)
        os.makedirs(board)
        subprocess.run([chvoxctl, "-C", board, "reset"], check=True)
    dump = subprocess.run([chvoxctl, "-C", boards[0], "dump"], stdout=subprocess.PIPE, text=True, check=True).stdout
    for board in boards:
        write_dump(board, dump)
    return dump


def write_dump(board, dump):
    with open(os.path.join(board, "chvox.toml"), "w") as toml:
        toml.write(dump)


def board_files(boards):
    return {board: [open(os.path.join(board, name), "rb").read() for name in ("CHVOX.CFG", "chvox.toml")]
            for board in boards}


def check_first_runs(boards, chvoxctl):
    for board, (_, toml) in board_files(boards).items():
        value = subprocess.run([chvoxctl, "-C", board, "get", "fgText"], stdout=subprocess.PIPE, text=True,
                               check=True).stdout
        if value != "14\n" or b"\nfgText = 14\n" not in toml:
            sys.exit("fleet_bench: %s does not hold fgText = 14 after the first runs" % board)


def play(playbook, env, inventory, hosts, changed, log):
    """Runs the playbook; its wall time in seconds. Stops unless the recap
    lists every host, none failed or unreachable, and `changed` of them
    changed."""
    start = time.monotonic()
    done = subprocess.run(["ansible-playbook", "-i", inventory, os.path.join(HERE, playbook)], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seconds = time.monotonic() - start
    with open(log, "w") as f:
        f.write(done.stdout)
    recap = RECAP.findall(done.stdout)
    counts = [sum(int(host[i]) for host in recap) for i in (2, 3, 4)]
    if done.returncode != 0 or len(recap) != hosts or counts != [changed, 0, 0]:
        sys.exit("fleet_bench: %s: status %d, %d hosts in the recap, changed/unreachable/failed %s, not %d/0/0; "
                 "its output: %s" % (playbook, done.returncode, len(recap), counts, changed, log))
    return seconds


def fleet_rounds(rounds, boards, chvoxctl, env, inventory, log):
    """The playbooks' times in seconds, by run."""
    hosts = len(boards)
    times = {}

    def timed(name, playbook, changed, run_env=env):
        times.setdefault(name, []).append(play(playbook, run_env, inventory, hosts, changed, log))

    for _ in range(rounds):
        dump = make_boards(boards, chvoxctl)
        first = [("module first", "chvox_settings.yml", hosts), ("lineinfile first", "lineinfile.yml", hosts),
                 ("ping", "ping.yml", 0)]
        for run in random.sample(first, len(first)):
            timed(*run)
        check_first_runs(boards, chvoxctl)
        after_first = board_files(boards)
        # lineinfile's first run again on its files as they were made; it
        # leaves them as its first run did.
        for board in boards:
            write_dump(board, dump)
        timed("lineinfile again", "lineinfile.yml", hosts)
        second = [("module second", "chvox_settings.yml", 0, env), ("lineinfile second", "lineinfile.yml", 0, env),
                  ("module pipelining", "chvox_settings.yml", 0, dict(env, ANSIBLE_PIPELINING="1"))]
        for run in random.sample(second, len(second)):
            timed(*run)
        if board_files(boards) != after_first:
            sys.exit("fleet_bench: a run that should have changed nothing changed a board's files")
    return times


def board_runs(runs, board, chvoxctl, env, scratch, log):
    """Medians in seconds, on one board whose settings need no change: each
    module's run as the host runs it (the AnsiballZ file ansible-playbook
    sends, kept with ANSIBLE_KEEP_REMOTE_FILES, run by the board's Python),
    Python's start alone, and the chvoxctl command the module runs."""
    inventory = os.path.join(scratch, "one-board")
    write_inventory(inventory, [board])
    kept = os.path.join(scratch, "kept")
    keep = dict(env, ANSIBLE_KEEP_REMOTE_FILES="1", ANSIBLE_REMOTE_TEMP=kept)
    programs = {"python": [PYTHON, "-c", "pass"],
                "chvoxctl": [chvoxctl, "-f", os.path.join(board, "CHVOX.CFG"), "set", "--json", "fgText=yellow"]}
    for name, playbook in (("module", "chvox_settings"), ("lineinfile", "lineinfile"), ("ping", "ping")):
        play(playbook + ".yml", keep, inventory, 1, 0, log)
        files = glob.glob(os.path.join(kept, "*", "AnsiballZ_%s.py" % playbook))
        if len(files) != 1:
            sys.exit("fleet_bench: expected one kept AnsiballZ_%s.py in %s, found %d" % (playbook, kept, len(files)))
        programs[name] = [PYTHON, files[0]]
    times = {name: [] for name in programs}
    for _ in range(runs):
        for name in random.sample(list(programs), len(programs)):
            start = time.monotonic()
            done = subprocess.run(programs[name], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            times[name].append(time.monotonic() - start)
            if done.returncode != 0 or (name in ("module", "lineinfile") and b'"changed": false' not in done.stdout):
                sys.exit("fleet_bench: on %s, %s: status %d, %r" % (board, name, done.returncode, done.stdout[:400]))
    return {name: statistics.median(values) for name, values in times.items()}


def row(figure, measured, reference, name):
    print("ROW\t%s\t%s\t%s %s\t%.2f\t-\t-" % (figure, measured[0], reference[0], name, measured[1] / reference[1]),
          flush=True)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: fleet_bench.py CHVOXCTL SOURCE_DIR [ROUNDS] [HOSTS] [FORKS] [RUNS]")
    chvoxctl, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    given = [int(a) for a in sys.argv[3:7]]
    rounds, hosts, forks, runs = given + [5, 50, 5, 101][len(given):]
    scratch = tempfile.mkdtemp(prefix="fleet-bench.")
    try:
        for directory in ("bin", "tmp", "boards"):
            os.makedirs(os.path.join(scratch, directory))
        os.symlink(chvoxctl, os.path.join(scratch, "bin", "chvoxctl"))
        env = environment(scratch, source, forks)
        boards = [os.path.join(scratch, "boards", "board%02d" % i) for i in range(1, hosts + 1)]
        inventory = os.path.join(scratch, "inventory")
        write_inventory(inventory, boards)
        log = os.path.join(scratch, "play.log")
        times = fleet_rounds(rounds, boards, chvoxctl, env, inventory, log)
        on_board = board_runs(runs, boards[0], chvoxctl, env, scratch, log)
    except SystemExit:
        print("fleet_bench: the scratch directory is kept: %s" % scratch, file=sys.stderr)
        raise
    shutil.rmtree(scratch)

    def fleet(name):
        median = statistics.median(times[name])
        return "%.1f ms/host (%.2f s)" % (median * 1000 / hosts, median), median

    def board(name):
        return "%.1f ms" % (on_board[name] * 1000), on_board[name]

    row("fleet, chvox_settings / lineinfile, first run: one setting on %d local hosts (forks %d, median of %d)" %
        (hosts, forks, rounds), fleet("module first"), fleet("lineinfile first"), "lineinfile")
    row("fleet, chvox_settings / lineinfile, second run (nothing to change)", fleet("module second"),
        fleet("lineinfile second"), "lineinfile")
    row("fleet noise: lineinfile first run / itself", fleet("lineinfile again"), fleet("lineinfile first"),
        "lineinfile")
    row("fleet, any module: ansible.builtin.ping / lineinfile first run", fleet("ping"), fleet("lineinfile first"),
        "lineinfile")
    row("fleet, chvox_settings second run with pipelining / without", fleet("module pipelining"),
        fleet("module second"), "without")
    row("one board, the module's own run: chvox_settings / lineinfile (nothing to change, median of %d)" % runs,
        board("module"), board("lineinfile"), "lineinfile")
    row("one board: ansible.builtin.ping's run / lineinfile's", board("ping"), board("lineinfile"), "lineinfile")
    row("one board: Python's start (python3 -c pass) / lineinfile's run", board("python"), board("lineinfile"),
        "lineinfile")
    row("one board: the module's chvoxctl set --json alone / chvox_settings's run", board("chvoxctl"),
        board("module"), "chvox_settings")


if __name__ == "__main__":
    main()
