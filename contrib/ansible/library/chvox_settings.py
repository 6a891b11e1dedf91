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
    changes nothing. Supports check mode (nothing is written) and diff mode.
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
  chvoxctl:
    description: The chvoxctl program, when it is not on the PATH.
    type: path
    default: chvoxctl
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

- name: The whole record, kept in the playbook's repository
  chvox_settings:
    path: /bbs/CHVOX.CFG
    document: "{{ lookup('file', 'board.toml') }}"
"""

RETURN = r"""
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
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule


def assignment(name, value):
    """NAME=VALUE as chvoxctl set takes it; booleans as yes or no."""
    if isinstance(value, bool):
        value = "yes" if value else "no"
    return "%s=%s" % (name, value)


def toml_lines(changes, side):
    """The changed settings as TOML lines, for diff mode."""
    return "".join("%s = %s\n" % (c["setting"], json.dumps(c[side], ensure_ascii=False)) for c in changes)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type="path", required=True),
            name=dict(type="str"),
            value=dict(type="raw"),
            settings=dict(type="dict"),
            document=dict(type="str"),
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
    # The operands follow "--": a setting's name that starts with "-" is then
    # a name chvoxctl refuses, never an option it acts on.
    options = ["--json"] + (["--dry-run"] if module.check_mode else [])

    data = None
    if p["document"] is not None:
        command = [program, "-f", path, "load"] + options + ["--", "-"]
        data = p["document"]
    else:
        pairs = {p["name"]: p["value"]} if p["name"] is not None else p["settings"]
        if not pairs:
            module.exit_json(changed=False, changes=[], created=False)
        command = [program, "-f", path, "set"] + options + ["--"] + [assignment(n, v) for n, v in pairs.items()]

    rc, out, err = module.run_command(command, data=data, binary_data=True)
    if rc != 0:
        message = err.strip() or "chvoxctl exited with status %d" % rc
        module.fail_json(msg=message, rc=rc, stdout=out, stderr=err, cmd=command)
    for line in err.splitlines():
        module.warn(line)  # a short file read as the recovery set, say
    report = json.loads(out)
    result = dict(changed=report["changed"], changes=report["changes"], created=report["created"])
    if module._diff:
        result["diff"] = dict(
            before_header=path,
            after_header=path,
            before="" if report["created"] else toml_lines(report["changes"], "old"),
            after=toml_lines(report["changes"], "new"),
        )
    module.exit_json(**result)


if __name__ == "__main__":
    main()
