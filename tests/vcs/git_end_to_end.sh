#!/usr/bin/env bash
# Record files in a real git repository: git setup, a one-field change in `git diff`, a clean
# merge of two branches that changed different fields of one NPC, a conflicting merge, and the
# same change on both sides to a file without records.
# Runs in a temporary folder with its own HOME, so no user or system git configuration counts.
set -euo pipefail
CLI="${AETHRIAN_CLI:?}"
EXAMPLES="${1:?examples folder}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 PATH="$(dirname "$CLI"):$PATH"
unset XDG_CONFIG_HOME GIT_CONFIG_GLOBAL GIT_DIFF_PATH_COUNTER GIT_DIFF_PATH_TOTAL
mkdir -p "$HOME" "$work/repo"
cd "$work/repo"
fail() { echo "FAIL: $*" >&2; exit 1; }

git init -q -b main
git config user.name "Test Operator"
git config user.email "operator@example.invalid"
"$CLI" git setup >"$work/setup1.out"
grep -q "added npcdata\*.txt diff=aethrian merge=aethrian" "$work/setup1.out" || fail "setup did not add the attributes"
[ "$(git config merge.aethrian.driver)" = "'$CLI' merge %O %A %B -o %A --name %P" ] || fail "merge driver: $(git config merge.aethrian.driver)"
cp .gitattributes "$work/attributes.before"
"$CLI" git setup >"$work/setup2.out"
cmp -s .gitattributes "$work/attributes.before" || fail "a second setup changed .gitattributes"
grep -qv "already" "$work/setup2.out" && fail "a second setup changed something: $(cat "$work/setup2.out")"

# The base: the example npcdata as the editor saves it.
"$CLI" convert npc "$EXAMPLES/npcdata.txt" -o npcdata.txt
git add .gitattributes npcdata.txt
git commit -qm base

# A one-field change shows as that field's old and new line, nothing else.
"$CLI" change npcdata.txt --column acquire_exp_rate --row 1 --multiply 2 -o npcdata.txt >/dev/null
git diff -U0 npcdata.txt | grep -E '^[-+][^-+]' >"$work/diff.out"
printf '%s\n' '-npc 20001 [orc_grunt] acquire_exp_rate=4.2' '+npc 20001 [orc_grunt] acquire_exp_rate=8.4' >"$work/diff.expected"
diff -u "$work/diff.expected" "$work/diff.out" || fail "git diff of a one-field change"
# The record-level report as git's external diff.
# (Outputs go to files before grep -q reads them: with pipefail an early grep exit would fail the
# writer.)
GIT_EXTERNAL_DIFF="$CLI diff" git diff --ext-diff npcdata.txt >"$work/ext.out"
grep -q "acquire_exp_rate: 4.2 -> 8.4" "$work/ext.out" || fail "external diff: $(cat "$work/ext.out")"
git checkout -q npcdata.txt

# Two branches, different fields of the same NPC: a clean merge, byte for byte what the editor
# saves after both changes.
git checkout -q -b rates main
"$CLI" change npcdata.txt --column acquire_exp_rate --row 1 --multiply 2 -o npcdata.txt >/dev/null
git commit -qam "double orc grunt exp"
git checkout -q -b sp main
"$CLI" change npcdata.txt --column acquire_sp --row 1 --multiply 3 -o npcdata.txt >/dev/null
git commit -qam "triple orc grunt sp"
"$CLI" change npcdata.txt --column acquire_exp_rate --row 1 --multiply 2 -o "$work/both.txt" >/dev/null
git checkout -q rates
git merge -q --no-edit sp || fail "the merge of different fields stopped"
cmp npcdata.txt "$work/both.txt" || fail "the merged file differs from the editor's save"

# The same field changed on both sides: the merge stops, names the conflict, marks the file.
git checkout -q -b ours main
"$CLI" change npcdata.txt --column acquire_exp_rate --row 1 --multiply 2 -o npcdata.txt >/dev/null
git commit -qam "exp x2"
git checkout -q -b theirs main
"$CLI" change npcdata.txt --column acquire_exp_rate --row 1 --multiply 3 -o npcdata.txt >/dev/null
git commit -qam "exp x3"
git checkout -q ours
if git merge --no-edit theirs >"$work/merge.out" 2>&1; then fail "the conflicting merge succeeded"; fi
grep -q "npcdata.txt: CONFLICT npc 20001 \[orc_grunt\] acquire_exp_rate: base 4.2, ours 8.4, theirs 12.6" "$work/merge.out" ||
  fail "conflict not named: $(cat "$work/merge.out")"
[ "$(git diff --name-only --diff-filter=U)" = "npcdata.txt" ] || fail "npcdata.txt is not marked conflicted"
"$CLI" textconv npcdata.txt >"$work/textconv.out"
grep -qx "npc 20001 \[orc_grunt\] acquire_exp_rate=(8.4 <> 12.6)" "$work/textconv.out" ||
  fail "the conflicting cell is not marked"
# On an unmerged path, git diff --cached runs the external diff with the path alone (and its path
# counter set): the answer is git's own line for it.
GIT_EXTERNAL_DIFF="$CLI diff" git diff --cached --ext-diff npcdata.txt >"$work/unmerged.out" || fail "external diff of the unmerged path"
grep -qx "\* Unmerged path npcdata.txt" "$work/unmerged.out" || fail "unmerged path: $(cat "$work/unmerged.out")"
git merge --abort

# A file the driver handles that holds no records, the same change made on both sides (theirs
# saved as UTF-16, so git hands the two to the driver): merged without a conflict.
git checkout -q main
printf 'first\r\nsecond\r\n' >npcdata_notes.txt
git add npcdata_notes.txt
git commit -qm notes
git checkout -q -b notes-ours main
printf 'first\r\nthird\r\n' >npcdata_notes.txt
git commit -qam "notes: third"
git checkout -q -b notes-theirs main
printf '\xff\xfef\0i\0r\0s\0t\0\r\0\n\0t\0h\0i\0r\0d\0\r\0\n\0' >npcdata_notes.txt
git commit -qam "notes: third, as UTF-16"
git checkout -q notes-ours
git merge --no-edit notes-theirs >"$work/notes.out" 2>&1 ||
  fail "the same change to a file without records conflicted: $(cat "$work/notes.out")"
grep -q CONFLICT "$work/notes.out" && fail "a conflict was named: $(cat "$work/notes.out")"
printf 'first\r\nthird\r\n' | cmp -s - npcdata_notes.txt || fail "the merged notes are not ours"

# An ASCII file with LF line ends, as a text editor keeps it, both sides changing one NPC: the
# merge writes it back as ours had it (no byte-order mark, no UTF-16, LF), and against ours the
# merge commit changes one line.
git checkout -q main
printf 'npc_begin\twarrior\t1\t[a]\tlevel=5\tacquire_exp_rate=1\tacquire_sp=1\tnpc_end\nnpc_begin\twarrior\t2\t[b]\tlevel=5\tacquire_exp_rate=1\tacquire_sp=1\tnpc_end\n' >npcdata_ascii.txt
git add npcdata_ascii.txt
git commit -qm "ascii npcdata"
git checkout -q -b ascii-ours main
sed -i '1s/acquire_exp_rate=1/acquire_exp_rate=2/' npcdata_ascii.txt
git commit -qam "ascii: exp"
git checkout -q -b ascii-theirs main
sed -i '1s/acquire_sp=1/acquire_sp=3/' npcdata_ascii.txt
git commit -qam "ascii: sp"
git checkout -q ascii-ours
git merge -q --no-edit ascii-theirs >"$work/ascii.out" 2>&1 || fail "the ASCII merge stopped: $(cat "$work/ascii.out")"
printf 'npc_begin\twarrior\t1\t[a]\tlevel=5\tacquire_exp_rate=2\tacquire_sp=3\tnpc_end\nnpc_begin\twarrior\t2\t[b]\tlevel=5\tacquire_exp_rate=1\tacquire_sp=1\tnpc_end\n' |
  cmp -s - npcdata_ascii.txt || fail "the ASCII merge is not in ours's form: $(od -c npcdata_ascii.txt | head -3)"
[ "$(git diff --no-textconv --numstat HEAD^1 HEAD -- npcdata_ascii.txt)" = "$(printf '1\t1\tnpcdata_ascii.txt')" ] ||
  fail "the merge changed more than one line: $(git diff --no-textconv --numstat HEAD^1 HEAD)"
# Saved again in the editor's form, every byte changes: git diff says so, though no cell changed.
"$CLI" convert npc npcdata_ascii.txt -o npcdata_ascii.txt
git diff -U0 npcdata_ascii.txt | grep -E '^[-+][^-+]' >"$work/form.out"
printf '%s\n' '-file form: UTF-8, LF line ends' '+file form: UTF-16LE with byte-order mark, CR LF line ends' >"$work/form.expected"
diff -u "$work/form.expected" "$work/form.out" || fail "git diff of a file saved in another form"
git checkout -q npcdata_ascii.txt

# Setup writes no file through a symbolic link: a linked .gitattributes or configuration file
# stops it with a message naming the link, before anything is written.
setup_refused() { # folder, the link's path as the message names it, setup's options
  local folder=$1 link=$2
  shift 2
  if (cd "$folder" && "$CLI" git setup "$@" >"$work/refused.out" 2>"$work/refused.err"); then fail "setup followed $link"; fi
  grep -qF "$link is a symbolic link" "$work/refused.err" || fail "refusal of $link: $(cat "$work/refused.err")"
}
mkdir "$work/linked" && cd "$work/linked" && git init -q
printf '*.png binary\n' >"$work/elsewhere.attributes"
ln -s "$work/elsewhere.attributes" .gitattributes
setup_refused . "$work/linked/.gitattributes"
[ "$(cat "$work/elsewhere.attributes")" = "*.png binary" ] || fail "the linked .gitattributes' file was changed"
git config --get diff.aethrian.textconv >/dev/null && fail "a refused setup still configured git"
rm .gitattributes
mv .git/config "$work/elsewhere.config" && ln -s "$work/elsewhere.config" .git/config
setup_refused . ".git/config"
[ -e .gitattributes ] && fail "a refused setup still wrote .gitattributes"
rm .git/config && mv "$work/elsewhere.config" .git/config

# An existing UTF-16 .gitattributes with CR LF keeps its bytes; the missing lines follow in
# UTF-16LE with CR LF.
printf '\xff\xfe*\0.\0p\0n\0g\0 \0b\0i\0n\0a\0r\0y\0\r\0\n\0' >.gitattributes
cp .gitattributes "$work/utf16.before"
"$CLI" git setup >/dev/null
cmp -n "$(stat -c %s "$work/utf16.before")" .gitattributes "$work/utf16.before" || fail "setup rewrote the existing bytes"
iconv -f UTF-16 -t UTF-8 .gitattributes | tr -d '\r' >"$work/utf16.text"
grep -qx "skilldata\*.txt diff=aethrian merge=aethrian" "$work/utf16.text" || fail "UTF-16 lines: $(cat -A "$work/utf16.text")"
[ "$(grep -c . "$work/utf16.text")" = 4 ] || fail "UTF-16 .gitattributes: $(cat -A "$work/utf16.text")"

# git's answers are read from its standard output only (GIT_TRACE writes to standard error), and
# the work tree's path is kept as git gives it, a folder name ending in CR included.
cr_repo="$work/cr"$'\r'
mkdir "$cr_repo" && cd "$cr_repo" && git init -q
GIT_TRACE=1 "$CLI" git setup >"$work/trace.out" 2>/dev/null || fail "setup with GIT_TRACE: $(cat "$work/trace.out")"
grep -qx "npcdata\*.txt diff=aethrian merge=aethrian" "$cr_repo/.gitattributes" || fail "no .gitattributes in the folder ending in CR"
grep -qF "$work/cr\x0d/.gitattributes: added" "$work/trace.out" || fail "the folder's CR not shown escaped: $(cat -A "$work/trace.out")"
[ "$(git config merge.aethrian.driver)" = "'$CLI' merge %O %A %B -o %A --name %P" ] || fail "GIT_TRACE: driver not configured"
cd "$work/repo"

# --global writes the drivers into the user's configuration, but not through a link.
ln -s "$work/elsewhere.attributes" "$HOME/.gitconfig"
setup_refused . "$HOME/.gitconfig" --global
[ "$(cat "$work/elsewhere.attributes")" = "*.png binary" ] || fail "the linked user configuration was changed"
rm "$HOME/.gitconfig"
"$CLI" git setup --global >/dev/null
[ "$(git config --global diff.aethrian.textconv)" = "'$CLI' textconv" ] || fail "--global"
echo "git end to end: passed"
