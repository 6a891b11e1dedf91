#!/usr/bin/env bash
# ansible_test.sh CHVOXCTL SOURCE_DIR
# The Ansible module contrib/ansible/library/chvox_settings.py, run by
# ansible-playbook on localhost (connection local: no network, no stdin):
# a first run changes the file, a second changes nothing, check mode writes
# nothing, diff mode shows the change, a bad value fails the task with
# chvoxctl's message and leaves the file as it was, a key that looks like an
# option too; a file made with the defaults' values is a change; a whole
# document (in check mode as well) and one setting by name.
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

report=$(play "$colours")
expect "first run" "$report" 'r["changed"], r.get("failed", False)' "True False"
expect "first run" "$report" '[c["setting"] for c in r["changes"]], r["created"]' \
  "['fgText', 'bgBox', 'useHostMorePrompt'] True"
[[ $(chvoxctl -f "$file" get fgText bgBox useHostMorePrompt | tr '\n' ' ') == "14 1 yes " ]] ||
  fail "first run: the file does not hold the settings"
cp "$file" "$scratch/after-first"

report=$(play "$colours")
expect "second run" "$report" 'r["changed"], r.get("failed", False), r["changes"]' "False False []"
cmp -s "$file" "$scratch/after-first" || fail "second run: the file changed"

report=$(play '{"file": "'$file'", "settings": {"fgText": "white", "bgBox": 1}}' --check --diff)
expect "check mode" "$report" 'r["changed"], r["changes"][0]["new"]' "True 15"
expect "diff mode" "$report" '[r["diff"]["before"], r["diff"]["after"]]' "['fgText = 14\\n', 'fgText = 15\\n']"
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

# A whole document, as dump writes it, from another board; then one setting.
chvoxctl -f "$scratch/other.cfg" set fgText=2 moreMessage='More?' >/dev/null
document=$(chvoxctl -f "$scratch/other.cfg" dump | python3 -c 'import json, sys; print(json.dumps(sys.stdin.read()))')
report=$(play '{"file": "'$file'", "document": '"$document"'}' --check)
expect "document in check mode" "$report" 'r["changed"], len(r["changes"])' "True 4"
cmp -s "$file" "$scratch/after-first" || fail "document in check mode: the file changed"
report=$(play '{"file": "'$file'", "document": '"$document"'}')
expect "document" "$report" 'r["changed"], len(r["changes"])' "True 4"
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

((failures == 0)) || exit 1
echo "ok: the chvox_settings module in ansible-playbook"
