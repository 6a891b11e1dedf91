#!/usr/bin/env bash
# ansible_test.sh CHVOXCTL SOURCE_DIR
# The Ansible module contrib/ansible/library/chvox_settings.py, run by
# ansible-playbook on localhost (connection local: no network, no stdin):
# a first run changes the file, a second changes nothing, check mode writes
# nothing, diff mode shows the change, a bad value fails the task with
# chvoxctl's message and leaves the file as it was, a key that looks like an
# option too; a file made with the defaults' values is a change; a whole
# document (in check mode as well) and one setting by name. The result's msg
# and path; the diff's values as chvoxctl shows them, a new file's with every
# setting, in check mode and in a real run; a value with "$" and "~" stored
# as typed; backup and backup_file. ansible-doc renders the documentation, its attributes and
# requirements too.
set -euo pipefail
ctl=$(realpath "$1") source=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/tmp"
ln -s "$ctl" "$scratch/bin/chvoxctl"
export PATH=$scratch/bin:$PATH
# ansible-core refuses to start without a UTF-8 locale; Debian always has this one.
export LC_ALL=C.UTF-8
export ANSIBLE_LIBRARY=$source/contrib/ansible/library
export ANSIBLE_LOCAL_TEMP=$scratch/tmp ANSIBLE_REMOTE_TEMP=$scratch/tmp HOME=$scratch
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_LOCALHOST_WARNING=0
file=$scratch/CHVOX.CFG

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# play VARS_JSON [ANSIBLE_PLAYBOOK_OPTION...]: the module's result as JSON;
# the playbook's own output is in $scratch/play.log.
play() {
  local vars=$1
  shift
  rm -f "$scratch/result.json"
  ansible-playbook -i localhost, "$@" -e "$vars" -e "report=$scratch/result.json" \
    "$source/tests/contrib/chvox_settings.yml" </dev/null >"$scratch/play.log" 2>&1 || cat "$scratch/play.log" >&2
  cat "$scratch/result.json" 2>/dev/null || echo '{}'
}
# field RESULT PYTHON_EXPRESSION: a value from the module's result (r); a
# tuple's parts with a space between them.
field() {
  python3 -c '
import json, sys
r = json.loads(sys.argv[1])
value = eval(sys.argv[2])
print(" ".join(map(str, value)) if isinstance(value, tuple) else value)' "$1" "$2"
}
expect() {  # expect WHAT REPORT PYTHON_EXPRESSION WANTED
  local got
  got=$(field "$2" "$3")
  [[ $got == "$4" ]] || fail "$1: $3 is '$got', not '$4'"
}
colours='{"file": "'$file'", "settings": {"fgText": "yellow", "bgBox": 1, "useHostMorePrompt": true}}'
# A diff's side as one line: its lines joined by "|".
side() { echo '"|".join(r["diff"]["'$1'"].splitlines())'; }
# The names on the lines of a new file's diff, which are every setting's.
every_setting=$(chvoxctl list --names | paste -sd ' ')
named() { echo '" ".join(line.split(" = ")[0] for line in r["diff"]["after"].splitlines())'; }

report=$(play "$colours" --diff)
expect "first run" "$report" 'r["changed"], r.get("failed", False)' "True False"
expect "first run" "$report" '[c["setting"] for c in r["changes"]], r["created"]' \
  "['fgText', 'bgBox', 'useHostMorePrompt'] True"
expect "first run" "$report" 'r["msg"]' "made from the first-run defaults; 3 settings changed: fgText, bgBox, useHostMorePrompt"
expect "first run" "$report" 'r["path"]' "$file"
expect "first run's diff" "$report" 'repr(r["diff"]["before"])' "''"
expect "first run's diff" "$report" "$(named)" "$every_setting"
expect "first run's diff" "$report" '[line for line in r["diff"]["after"].splitlines() if line.split(" = ")[0] in
  ("fgText", "fgHeading", "bgBox", "moreMessage", "useHostMorePrompt")]' \
  "['fgText = 14 yellow', 'fgHeading = 15 white', 'bgBox = 1 blue', 'moreMessage = \"Press ENTER for more ...\"', 'useHostMorePrompt = yes']"
[[ $(chvoxctl -f "$file" get fgText bgBox useHostMorePrompt | tr '\n' ' ') == "14 1 yes " ]] ||
  fail "first run: the file does not hold the settings"
cp "$file" "$scratch/after-first"

report=$(play "$colours")
expect "second run" "$report" 'r["changed"], r.get("failed", False), r["changes"]' "False False []"
expect "second run" "$report" 'r["msg"], r["path"]' "the settings are already as given $file"
cmp -s "$file" "$scratch/after-first" || fail "second run: the file changed"

report=$(play '{"file": "'$file'", "settings": {"fgText": "white", "bgBox": 1}}' --check --diff)
expect "check mode" "$report" 'r["changed"], r["changes"][0]["new"]' "True 15"
expect "diff mode" "$report" '[r["diff"]["before"], r["diff"]["after"]]' "['fgText = 14 yellow\\n', 'fgText = 15 white\\n']"
cmp -s "$file" "$scratch/after-first" || fail "check mode: the file changed"

report=$(play '{"file": "'$file'", "settings": {"fgText": "white", "bgBox": 8}}')
expect "bad value" "$report" 'r["failed"], r["changed"]' "True False"
expect "bad value" "$report" 'r["msg"]' "chvoxctl: bgBox: invalid value '8': 8 is outside the background colours 0-7"
cmp -s "$file" "$scratch/after-first" || fail "bad value: the file changed"

# A key that looks like an option is a setting's name all the same.
report=$(play '{"file": "'$file'", "settings": {"-h": 1}}')
expect "option-like key" "$report" 'r["failed"], r["changed"]' "True False"
expect "option-like key" "$report" 'r["msg"]' "chvoxctl: unknown setting '-h' (chvoxctl list --names lists them)"
cmp -s "$file" "$scratch/after-first" || fail "option-like key: the file changed"

# A missing file made with the defaults' values: written, so changed,
# though no setting differs from the defaults it was made with.
report=$(play '{"file": "'$scratch/defaults.cfg'", "settings": {"fgText": 13}}')
expect "made with the defaults" "$report" 'r["changed"], r["created"], r["changes"]' "True True []"
[[ -f $scratch/defaults.cfg ]] || fail "made with the defaults: no file"

# A new file in check mode: its diff has every setting as well.
report=$(play '{"file": "'$scratch/new.cfg'", "settings": {"bgText": "blue"}}' --check --diff)
expect "new file in check mode" "$report" 'r["changed"], r["created"], r["msg"]' \
  "True True made from the first-run defaults; 1 setting changed: bgText"
expect "new file in check mode" "$report" "$(named)" "$every_setting"
expect "new file in check mode" "$report" '[line for line in r["diff"]["after"].splitlines() if line.startswith(("bgText", "fgText"))]' \
  "['fgText = 13 light-magenta', 'bgText = 1 blue']"
[[ ! -e $scratch/new.cfg ]] || fail "new file in check mode: the file was made"

# A whole document, as dump writes it, from another board; then one setting.
chvoxctl -f "$scratch/other.cfg" set fgText=2 moreMessage='More?' >/dev/null
document=$(chvoxctl -f "$scratch/other.cfg" dump | python3 -c 'import json, sys; print(json.dumps(sys.stdin.read()))')
report=$(play '{"file": "'$file'", "document": '"$document"'}' --check)
expect "document in check mode" "$report" 'r["changed"], len(r["changes"])' "True 4"
cmp -s "$file" "$scratch/after-first" || fail "document in check mode: the file changed"
report=$(play '{"file": "'$file'", "document": '"$document"'}' --diff)
expect "document" "$report" 'r["changed"], len(r["changes"])' "True 4"
expect "document's diff" "$report" "$(side before)" \
  'fgText = 14 yellow|bgBox = 1 blue|moreMessage = "Press ENTER for more ..."|useHostMorePrompt = yes'
expect "document's diff" "$report" "$(side after)" 'fgText = 2 green|bgBox = 0 black|moreMessage = "More?"|useHostMorePrompt = no'
chvoxctl -f "$file" diff --record "$scratch/other.cfg" || fail "document: the file is not the other board's"
report=$(play '{"file": "'$file'", "document": '"$document"'}')
expect "document again" "$report" 'r["changed"]' "False"
report=$(play '{"file": "'$file'", "name": "rowsBeforeMore", "value": 20}')
expect "one setting" "$report" 'r["changed"], r["changes"]' "True [{'setting': 'rowsBeforeMore', 'old': 24, 'new': 20}]"

# A table header named outside ASCII, which the parser must never be given:
# the task fails with chvoxctl's message naming the line, the file as it was.
cp "$file" "$scratch/before-headers"
for case in '1|é|[é]' '1|😀|[[😀]]' '2|é|fgText = 1\n[ é ]'; do
  IFS='|' read -r line name text <<<"$case"
  document=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1].replace("\\n", "\n") + "\n"))' "$text")
  report=$(play '{"file": "'$file'", "document": '"$document"'}')
  expect "header $text" "$report" 'r["failed"], r["msg"].split(" (")[0]' \
    "True chvoxctl: standard input:$line: a table header's name cannot begin with '$name'"
  cmp -s "$file" "$scratch/before-headers" || fail "header $text: the file changed"
done

# A text that holds " -> " itself, which chvoxctl's change lines put
# between the old value and the new: first as the new value, then the old.
report=$(play '{"file": "'$file'", "settings": {"moreMessage": "Go -> \"on\"", "fgBox": "light-green"}}' --diff)
expect "diff to an arrow" "$report" "$(side before)" 'fgBox = 9 light-blue|moreMessage = "More?"'
expect "diff to an arrow" "$report" "$(side after)" 'fgBox = 10 light-green|moreMessage = "Go -> "on""'
report=$(play '{"file": "'$file'", "settings": {"moreMessage": "Go on", "bgBox": 3}}' --check --diff)
expect "diff from an arrow" "$report" "$(side before)" 'bgBox = 0 black|moreMessage = "Go -> "on""'
expect "diff from an arrow" "$report" "$(side after)" 'bgBox = 3 cyan|moreMessage = "Go on"'

# A value with "$" and "~" in it is stored as typed, not expanded as a
# shell word would be.
report=$(play '{"file": "'$file'", "settings": {"moreMessage": "Press $HOME ~ $(id)", "separator": "~/x"}}')
expect "dollar and tilde" "$report" 'r["changed"], r.get("failed", False)' "True False"
[[ $(chvoxctl -f "$file" get moreMessage separator) == 'Press $HOME ~ $(id)'$'\n''~/x' ]] ||
  fail "dollar and tilde: the file holds '$(chvoxctl -f "$file" get moreMessage separator | paste -sd '|')'"

# backup: the file as it was beside it, named in the result; none where
# nothing changes, nor in check mode.
cp "$file" "$scratch/before-backup"
report=$(play '{"file": "'$file'", "name": "fgBox", "value": "white", "backup": true}')
expect "backup" "$report" 'r["changed"], r["backup_file"].startswith("'$file'.")' "True True"
backup=$(field "$report" 'r["backup_file"]')
cmp -s "$backup" "$scratch/before-backup" || fail "backup: $backup is not the file as it was"
[[ $backup =~ \.[0-9]{8}-[0-9]{6}(\.[0-9]+)?~$ ]] || fail "backup: the name $backup has no time in it"
report=$(play '{"file": "'$file'", "name": "fgBox", "value": "white", "backup": true}')
expect "backup, nothing changed" "$report" 'r["changed"], "backup_file" in r' "False False"
report=$(play '{"file": "'$file'", "name": "fgBox", "value": "black", "backup": true}' --check)
expect "backup in check mode" "$report" 'r["changed"], "backup_file" in r' "True False"
[[ $(find "$scratch" -maxdepth 1 -name 'CHVOX.CFG.*~' | wc -l) == 1 ]] || fail "backup: more than the one copy"
rm "$backup"

# Another writer between the diff's dry run and the change: the diff shows
# the value the change replaced, not the one the dry run saw.
rm "$scratch/bin/chvoxctl"
cat >"$scratch/bin/chvoxctl" <<EOF
#!/bin/sh
"$ctl" "\$@" || exit
if [ "\$3 \$4" = "set --dry-run" ]; then "$ctl" -f "$file" set fgLine=red >/dev/null; fi
EOF
chmod +x "$scratch/bin/chvoxctl"
report=$(play '{"file": "'$file'", "settings": {"fgLine": "white"}}' --diff)
expect "another writer" "$report" 'r["changed"], r["changes"]' "True [{'setting': 'fgLine', 'old': 4, 'new': 15}]"
expect "another writer" "$report" "$(side before)" "fgLine = 4"
ln -sf "$ctl" "$scratch/bin/chvoxctl"

# The documentation as ansible-doc renders it: the attributes, and what the
# module needs.
doc=$(ansible-doc -M "$source/contrib/ansible/library" chvox_settings 2>&1) || fail "ansible-doc: $doc"
attributes=$("$ANSIBLE_PYTHON_INTERPRETER" -c '
import sys, textwrap, yaml
block = sys.argv[1].split("\nATTRIBUTES:\n", 1)[1].split("\n\n", 1)[0]
print(" ".join("%s:%s" % (k, v["support"]) for k, v in yaml.safe_load(textwrap.dedent(block)).items()))' "$doc") ||
  attributes="none that can be read"
[[ $attributes == "check_mode:full diff_mode:full" ]] || fail "ansible-doc: the attributes are '$attributes'"
grep -q '^REQUIREMENTS: *chvoxctl' <<<"$doc" || fail "ansible-doc: chvoxctl is not a requirement"
grep -q '^SEE ALSO:' <<<"$doc" || fail "ansible-doc: no see also"

((failures == 0)) || exit 1
echo "ok: the chvox_settings module in ansible-playbook"
