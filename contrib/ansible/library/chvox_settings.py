#!/usr/bin/python3
# An Ansible module for the settings of CHVOX.CFG, over chvoxctl's JSON: it
# runs chvoxctl set or load with --json (and --dry-run in check mode), so
# every value is checked, and the file written, exactly as chvoxctl does.

DOCUMENTATION = r"""
---
module: chvox_settings
short_description: Keep the settings of a board's CHVOX.CFG
description:
  - Sets one setting, some settings, or a whole TOML document (as C(chvoxctl dump) writes it)
    in the settings file of the Chronivox bulletin compiler, through C(chvoxctl).
  - Reports C(changed) only when the file was written; a second run with the same values
    changes nothing. Supports check mode (nothing is written) and diff mode (each changed
    setting before and after, as C(chvoxctl list) shows its value).
  - A value chvoxctl refuses fails the task with chvoxctl's message, and the file stays as it was.
options:
  path:
    description: The settings file. It is made with the first-run defaults when missing.
    type: path
    required: true
  name:
    description: One setting's name (with I(value)).
    type: str
  value:
    description: That setting's value, as C(chvoxctl set) takes it (a colour by number or name,
      a Yes/No as yes/no or a boolean).
    type: raw
  settings:
    description: Settings and their values, as a mapping of names to values.
    type: dict
  document:
    description: The text of a TOML document of some or all settings, as C(chvoxctl load) reads it.
    type: str
  backup:
    description:
      - Keep a copy of the file as it was before the change writes it, beside it, named
        C(CHVOX.CFG.YYYYMMDD-HHMMSS~) in the board's local time (C(chvoxctl --backup)). Nothing is
        copied when nothing changes, nor for a file that did not exist.
      - Where the file's directory cannot take the copy, the task fails and nothing is written.
    type: bool
    default: false
  chvoxctl:
    description: The chvoxctl program, when it is not on the PATH.
    type: path
    default: chvoxctl
requirements:
  - chvoxctl on the managed host (see the I(chvoxctl) option)
attributes:
  check_mode:
    description: Can run in check mode and return changed status prediction without modifying target
      (chvoxctl's C(--dry-run)).
    support: full
  diff_mode:
    description: Will return details on what has changed (or possibly needs changing in check_mode),
      when in diff mode. Each changed setting before and after, its value as C(chvoxctl list) shows it
      (a colour with its palette name, C(14 yellow)); a new file's diff holds every setting it gets.
    support: full
seealso:
  - module: ansible.builtin.lineinfile
    description: Keeps one line of a text file.
  - module: community.general.ini_file
    description: Keeps the options of an INI file.
  - name: chvoxctl(1)
    description: The program this module runs; its manual page tells the setting names, the values
      they take and the JSON it writes.
    link: man:chvoxctl(1)
"""

EXAMPLES = r"""
- name: The board's colours
  chvox_settings:
    path: /bbs/CHVOX.CFG
    settings:
      fgText: yellow
      bgText: blue
      useHostMorePrompt: true

- name: One setting
  chvox_settings:
    path: /bbs/CHVOX.CFG
    name: moreMessage
    value: Press ENTER for more ...

- name: Another colour, the old file kept beside it
  chvox_settings:
    path: /bbs/CHVOX.CFG
    name: fgText
    value: light-cyan
    backup: true

- name: The whole record, kept in the playbook's repository
  chvox_settings:
    path: /bbs/CHVOX.CFG
    document: "{{ lookup('file', 'board.toml') }}"
"""

RETURN = r"""
backup_file:
  description: The copy of the file as it was, kept before the change (with I(backup)).
  returned: changed and a backup was kept
  type: str
  sample: /bbs/CHVOX.CFG.20250314-093005~
changes:
  description: The settings that changed (or in check mode would), with their old and new values.
  returned: success
  type: list
  elements: dict
  sample: [{"setting": "fgText", "old": 13, "new": 14}]
created:
  description: The file did not exist and was (or would be) made.
  returned: success
  type: bool
msg:
  description: What was (or in check mode would be) done, in a few words.
  returned: always
  type: str
  sample: "2 settings changed: fgText, bgText"
path:
  description: The settings file, as an absolute path.
  returned: success
  type: str
  sample: /bbs/CHVOX.CFG
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule


def assignment(name, value):
    """NAME=VALUE as chvoxctl set takes it; booleans as yes or no."""
    if isinstance(value, bool):
        value = "yes" if value else "no"
    return "%s=%s" % (name, value)


def summary(report):
    """The result's msg: what the change did to the file."""
    names = [c["setting"] for c in report["changes"]]
    said = []
    if report["created"]:
        said.append("made from the first-run defaults")
    elif report["changed"] and not names:
        said.append("rewritten as chvoxcfg writes it; no setting changes")
    if names:
        said.append("%d setting%s changed: %s" % (len(names), "" if len(names) == 1 else "s", ", ".join(names)))
    return "; ".join(said) or "the settings are already as given"


# --- Values as chvoxctl shows them ---------------------------------------------
# chvoxctl's JSON gives a colour as its number; its change lines and its
# list give it with the palette's name ("14 yellow"). The diff takes the
# values from those, so the names stay chvoxctl's own.


def agrees(shown, value):
    """Whether chvoxctl shows the JSON value `value` as `shown`: a text in
    quotes, glyph for glyph but for the control characters (shown as their
    DOS symbols), a Yes/No as yes or no, a number first in decimal."""
    if isinstance(value, bool):
        return shown == ("yes" if value else "no")
    if isinstance(value, int):
        return shown.split(" ")[0] == str(value)
    return (
        len(shown) == len(value) + 2
        and shown[0] == shown[-1] == '"'
        and all(a == b or ord(b) < 32 or ord(b) == 127 for a, b in zip(shown[1:-1], value))
    )


def split_change_line(line, change):
    """The old and the new value of a change line ("fgText: 13 light-magenta
    -> 14 yellow") that agrees with `change`, else None. A text may hold
    " -> " itself; its length tells which one divides the values."""
    prefix = change["setting"] + ": "
    if not line.startswith(prefix):
        return None
    rest = line[len(prefix) :]
    at = rest.find(" -> ")
    while at >= 0:
        old, new = rest[:at], rest[at + 4 :]
        if agrees(old, change["old"]) and agrees(new, change["new"]):
            return old, new
        at = rest.find(" -> ", at + 1)
    return None


def shown_changes(text, changes):
    """Each change's old and new value, by setting, from the change lines of
    chvoxctl's --dry-run: those that agree with the changes made, as another
    writer may have changed the file between the two runs."""
    lines = {line.partition(": ")[0]: line for line in text.splitlines()}
    shown = {}
    for change in changes:
        split = split_change_line(lines.get(change["setting"], ""), change)
        if split:
            shown[change["setting"]] = split
    return shown


def listed_values(text):
    """Each setting's value, in order, from chvoxctl list's table as it
    writes it to a pipe: whole lines, the columns where the heading's are."""
    lines = text.splitlines()
    heading = lines[0]
    kind, value, meaning = heading.find("KIND"), heading.find("VALUE"), heading.find("MEANING")
    if not 0 < kind < value < meaning:
        return None
    return [(line[:kind].rstrip(), line[value:meaning].rstrip()) for line in lines[1:]]


def setting_lines(pairs):
    return "".join("%s = %s\n" % pair for pair in pairs)


def json_lines(changes, side):
    """The changed settings with chvoxctl's JSON values, where no shown
    value could be had."""
    return setting_lines((c["setting"], json.dumps(c[side], ensure_ascii=False)) for c in changes)


def run(module, command, **options):
    """The command's status and outputs. Its words go to chvoxctl as they
    are: run_command would otherwise expand "~" and "$NAME" in each, and a
    value "Press $HOME" would be stored as the home directory's name."""
    return module.run_command(command, expand_user_and_vars=False, **options)


class Chvoxctl:
    """The task's change as chvoxctl commands: set or load with its operands
    (after "--", so a setting's name that starts with "-" is then a name
    chvoxctl refuses, never an option it acts on)."""

    def __init__(self, module, program, operation, operands, data):
        self.module, self.program = module, program
        self.operation, self.operands, self.data = operation, operands, data

    def change(self, path, options):
        """The change on `path` with `options`: the command, its status and
        its outputs."""
        command = [self.program, "-f", path, self.operation] + options + ["--"] + self.operands
        rc, out, err = run(self.module, command, data=self.data, binary_data=True)
        return command, rc, out, err

    def output(self, command, rc, out, err, warn=True):
        """What a command for the diff wrote, or None when it failed: the
        diff is then made from the JSON instead."""
        if rc == 0:
            return out
        if warn:
            self.module.warn("the diff shows chvoxctl's JSON values: %s failed: %s" % (command[3], err.strip()))
        return None

    def change_lines(self, path):
        """The change lines of a dry run of the change, or None."""
        return self.output(*self.change(path, ["--dry-run"]), warn=False)

    def new_file(self):
        """Every setting of a new file, as list shows it: the change made
        for real on a file of our own, which starts as the new one does, from
        the first-run defaults."""
        scratch = os.path.join(self.module.tmpdir, "CHVOX.CFG")
        if self.output(*self.change(scratch, [])) is None:
            return None
        command = [self.program, "-f", scratch, "list"]
        out = self.output(command, *run(self.module, command))
        return None if out is None else listed_values(out)


def diff(path, report, lines, listed):
    """diff mode's before and after: the changed settings, with their values
    as chvoxctl shows them (`lines`, the change lines of a dry run before the
    change) where they agree with the report; for a new file, every setting
    it gets (`listed`)."""
    changes = report["changes"]
    if report["created"]:
        before = ""
        made = dict(listed or [])
        if listed and all(c["setting"] in made and agrees(made[c["setting"]], c["new"]) for c in changes):
            after = setting_lines(listed)
        else:
            after = json_lines(changes, "new")
    else:
        shown = shown_changes(lines or "", changes)
        if len(shown) == len(changes):
            before = setting_lines((c["setting"], shown[c["setting"]][0]) for c in changes)
            after = setting_lines((c["setting"], shown[c["setting"]][1]) for c in changes)
        else:
            before, after = json_lines(changes, "old"), json_lines(changes, "new")
    return dict(before_header=path, after_header=path, before=before, after=after)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type="path", required=True),
            name=dict(type="str"),
            value=dict(type="raw"),
            settings=dict(type="dict"),
            document=dict(type="str"),
            backup=dict(type="bool", default=False),
            chvoxctl=dict(type="path", default="chvoxctl"),
        ),
        required_one_of=[("name", "settings", "document")],
        mutually_exclusive=[("name", "settings", "document")],
        required_together=[("name", "value")],
        supports_check_mode=True,
    )
    p = module.params
    program = p["chvoxctl"]
    if os.sep not in program:
        program = module.get_bin_path(program, required=True)
    path = os.path.abspath(p["path"])

    if p["document"] is not None:
        ctl = Chvoxctl(module, program, "load", ["-"], p["document"])
    else:
        pairs = {p["name"]: p["value"]} if p["name"] is not None else p["settings"]
        if not pairs:
            module.exit_json(changed=False, changes=[], created=False, msg="no settings given", path=path)
        ctl = Chvoxctl(module, program, "set", [assignment(n, v) for n, v in pairs.items()], None)

    # For the diff, the change lines of a dry run, taken before the change
    # is written (a value it refuses, the change itself then reports); a
    # missing file's diff is made once the change says it is new.
    lines = None
    if module._diff and os.path.exists(path):
        lines = ctl.change_lines(path)

    options = ["--json"] + (["--dry-run"] if module.check_mode else []) + (["--backup"] if p["backup"] else [])
    command, rc, out, err = ctl.change(path, options)
    if rc != 0:
        reason = err.strip() or "chvoxctl exited with status %d" % rc
        module.fail_json(msg=reason, rc=rc, stdout=out, stderr=err, cmd=command)
    for line in err.splitlines():
        module.warn(line)  # a short file read as the recovery set, say
    report = json.loads(out)
    result = dict(
        changed=report["changed"],
        changes=report["changes"],
        created=report["created"],
        msg=summary(report),
        path=path,
    )
    if report.get("backup"):
        result["backup_file"] = report["backup"]
    if module._diff:
        listed = ctl.new_file() if report["created"] else None
        result["diff"] = diff(path, report, lines, listed)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
