#!/usr/bin/env bash
# Headless demonstration of the main job: a sample archive in a temporary folder, its cases as
# the store loads them, every sample member's form filled and checked through bramwick-cli, a
# filled form imported back into a new member, and a client questionnaire read.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BRAMWICK_BUILD_DIR:-$root/build}/bin"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
mkdir -p "$HOME"
archive="$XDG_DATA_HOME/Bramwick/客户档案"

echo "== The sample archive on a first start =="
"$bin/bramwick-cli" cases > "$tmp/cases.json"
python3 - "$tmp/cases.json" <<'PY'
import json, sys
for case in json.load(open(sys.argv[1])):
    print(case["folderName"])
    for m in case["members"]:
        print(f'  {m["folderName"]:<12} {m["role"]:<10} {m["kind"]:<6} {m["program"]}')
PY

summary='
import json, sys
a = json.load(sys.stdin)
name = a["output"].rsplit("/", 1)[-1]
print("  -> %s: %d required fields missing, %d format errors, every check ran: %s"
      % (name, len(a["missing"]), len(a["format_err"]), a["full"]))
for i in a["missing"][:3]: print("     missing:", i["label"], "(" + i["path"] + ")")'

echo
echo "== Each sample member's form, filled from the records and checked by the form's own scripts =="
members=()
while IFS= read -r m; do members+=("$m"); done < <(python3 -c '
import json, sys
for case in json.load(open(sys.argv[1])):
    for m in case["members"]: print(case["folderName"] + "/" + m["folderName"])' "$tmp/cases.json")
for m in "${members[@]}"; do
  echo "$m"
  "$bin/bramwick-cli" fill "$archive/$m" | python3 -c "$summary"
done

first="${members[0]}"
pdf="$(ls "$archive/$first"/IMM*_v1.pdf | head -n 1)"
echo
echo "== Importing $(basename "$pdf") into a new, empty member =="
blank="$tmp/new-member"; mkdir -p "$blank"
cp "$archive/$first/application.json" "$blank/application.json"
python3 - "$archive/$first/profile.json" "$blank/profile.json" <<'PY'
import json, sys
def emptied(v):  # every text empty, every list empty, answers kept: a member with no data yet
    if isinstance(v, dict): return {k: (x if k == "id" else emptied(x)) for k, x in v.items()}
    if isinstance(v, list): return []
    return "" if isinstance(v, str) else v
json.dump(emptied(json.load(open(sys.argv[1]))), open(sys.argv[2], "w"), ensure_ascii=False, indent=2, sort_keys=True)
PY
"$bin/bramwick-cli" import-pdf "$blank" "$pdf" | python3 -c '
import json, sys
a = json.load(sys.stdin)
print("  recognised as", a.get("form"), "-", len(a.get("profile", [])), "profile fields and",
      len(a.get("application", [])), "application fields changed,", a.get("formValues"), "form values kept")'

questionnaire="$root/Bramwick/tests/fixtures/questionnaire/inland-tr-response.pdf"
if [ -f "$questionnaire" ]; then
  echo
  # The sample export was answered by another person than the sample member: said so on purpose.
  echo "== A client questionnaire ($(basename "$questionnaire")) read into $first (another respondent) =="
  "$bin/bramwick-cli" questionnaire --other-respondent "$archive/$first" "$questionnaire" | python3 -c '
import json, sys
a = json.load(sys.stdin)
print("  ", a.get("items"), "questions,", a.get("open"), "to confirm")'
fi
