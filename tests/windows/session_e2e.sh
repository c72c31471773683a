#!/usr/bin/env bash
# The whole editor session under wine, in tmux with no display, beside the
# Linux build given the same keys: every screen must show the same
# characters, and the DV.CFG each leaves must be the same bytes. The
# console's attributes and cursor are read back from its buffer (wine's
# terminal output is no judge of colours). Then the faults: a second editor,
# a FILES.RA held open for writing by another program, a DV.CFG made
# read-only before the save.
# Usage: session_e2e.sh LINUX_DVCFG DVCFG_EXE CONSOLE_READER_EXE FILE_HOLDER_EXE
set -euo pipefail
linux_dvcfg=$(realpath "$1") windows_dvcfg=$(realpath "$2") reader=$(realpath "$3") holder=$(realpath "$4")
export WINEDEBUG=-all LANG=C.UTF-8
wine=${WINE:-wine}

work=$(mktemp -d /tmp/dvcfg-wine-e2e-XXXXXX)
sock=dvcfg-wine-e2e-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The Remote-Access directory both share, reached by the same DOS path from
# the root of the current drive: / on Linux, wine's Z: (which is /) there.
mkdir -p "$work/RA" "$work/linux" "$work/windows"
ra_dos=$(printf '%s' "$work/RA" | tr / '\\')
# FILES.RA of Remote-Access 1.xx: 126-byte records, the name's length first.
for name in "Uploads" "Utilities" "Games" "Graphics" "Music"; do
  printf "\\x$(printf %02x ${#name})%s" "$name"
  head -c $((126 - 1 - ${#name})) /dev/zero
done > "$work/RA/FILES.RA"
for side in linux windows; do
  printf '%s\r\n' "Area %N : %D" "== designed ==" > "$work/$side/AREA.CFG"
  printf '%s\r\n' "Statistics" > "$work/$side/STAT.CFG"
done

start() {  # NAME DIR COMMAND...
  local name=$1 dir=$2
  shift 2
  if tmux -L "$sock" has-session 2>/dev/null; then
    tmux -L "$sock" new-session -d -s "$name" -x 80 -y 25 -c "$dir" "$* ; echo \$? > '$work/$name.exit'; sleep 600"
  else
    tmux -L "$sock" -f /dev/null new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
      "$* ; echo \$? > '$work/$name.exit'; sleep 600"
    tmux -L "$sock" set -g status off
  fi
}
# The characters of the screen; with colours (-e) where only a change is
# looked for: a highlight that moves changes no character. Only the
# characters are compared between the two, as wine's terminal output drops
# some backgrounds.
screen_of() { tmux -L "$sock" capture-pane -p -t "$1"; }
looks_of() { tmux -L "$sock" capture-pane -p -e -t "$1"; }
# Waits until the screen of NAME shows something other than BEFORE and then
# stays the same for a moment; prints it.
settle() {  # NAME BEFORE
  local name=$1 before=$2 now last="" steady=0
  for _ in $(seq 1 150); do
    now=$(looks_of "$name")
    if [ "$now" != "$before" ] && [ -n "${now//[[:space:]]/}" ]; then
      if [ "$now" = "$last" ]; then
        steady=$((steady + 1))
        [ "$steady" -ge 2 ] && break
      else
        steady=0
      fi
    fi
    last=$now
    sleep 0.1
  done
  printf '%s' "$now"
}

# The exit status NAME's program ended with, once it has.
exit_of() {
  for _ in $(seq 1 100); do
    [ -s "$work/$1.exit" ] && { cat "$work/$1.exit"; return; }
    sleep 0.1
  done
  echo "none"
}

start linux "$work/linux" "$linux_dvcfg"
start windows "$work/windows" "$wine" "$windows_dvcfg"
linux_screen=$(settle linux "")
windows_screen=$(settle windows "")

# One step: the keys to both, then the screens must agree.
step() {  # TITLE KEYS...
  local title=$1
  shift
  local linux_before=$linux_screen windows_before=$windows_screen
  tmux -L "$sock" send-keys -t linux "$@"
  tmux -L "$sock" send-keys -t windows "$@"
  linux_screen=$(settle linux "$linux_screen")
  windows_screen=$(settle windows "$windows_screen")
  # Every step changes the screen: one that stays is a run that hangs.
  [ "$linux_screen" != "$linux_before" ] || fail "$title: the Linux screen did not change"
  [ "$windows_screen" != "$windows_before" ] || fail "$title: the Windows screen did not change"
  local linux_text windows_text
  linux_text=$(screen_of linux)
  windows_text=$(screen_of windows)
  if [ "$linux_text" != "$windows_text" ]; then
    fail "$title: the screens differ"
    diff <(printf '%s\n' "$linux_text") <(printf '%s\n' "$windows_text") >&2 || true
  fi
}

# The console buffer of the running dvcfg.exe (or of the program named).
console_dump() { { "$wine" "$reader" "${1:-dvcfg.exe}" 2>/dev/null || true; } | tr -d '\r'; }
# The attribute (two hex digits) of column C, row R (from 1) of a dump.
attr_at() {  # DUMP C R
  sed -n "$((2 * $3))p" <<<"$1" | cut -c$((2 * $2 - 1))-$((2 * $2))
}
expect_attrs() {  # TITLE DUMP (C R HEX)...
  local title=$1 dump=$2
  shift 2
  while [ $# -ge 3 ]; do
    local got
    got=$(attr_at "$dump" "$1" "$2")
    [ "$got" = "$3" ] || fail "$title: attribute at ($1, $2) is $got, not $3"
    shift 3
  done
}
expect_cursor() {  # TITLE DUMP VISIBLE [X Y SIZE] (X, Y from 0; SIZE in percent)
  local line
  line=$(grep '^cursor ' <<<"$2")
  read -r _ x y visible size <<<"$line"
  [ "$visible" = "$3" ] || fail "$1: cursor visible $visible, not $3"
  if [ $# -ge 6 ]; then
    [ "$x $y" = "$4 $5" ] || fail "$1: cursor at $x $y, not $4 $5"
    [ "$size" = "$6" ] || fail "$1: cursor size $size, not $6"
  fi
}

# The title screen: the desktop light grey, the box light blue on blue with
# its texts, its shadow dark grey; no cursor.
[ "$(screen_of linux)" = "$(screen_of windows)" ] || fail "title: the screens differ"
dump=$(console_dump)
grep -q '^size 80 25$' <<<"$dump" || fail "the console is not 80 x 25: $(grep '^size' <<<"$dump")"
expect_attrs title "$dump" 1 1 70 2 2 70 30 8 19 31 10 17 31 11 1e 31 13 1f 51 9 08 52 16 08 32 16 08
expect_cursor title "$dump" 0

# Ctrl-C is a key on both: it ends the title's wait, not the program.
step "main menu" C-c
dump=$(console_dump)
# The highlighted entry and the help box.
expect_attrs "main menu" "$dump" 4 4 "$(attr_at "$dump" 4 4)"
step "Miscellaneous" Enter
step "RA Path field" Enter
dump=$(console_dump)
# The field's cursor: column 17, row 6, the shape of scan lines 10 to 11
# (two of the sixteen: 12 percent).
expect_cursor "RA Path field" "$dump" 1 16 5 12
step "RA Path typed" -l "$ra_dos"
step "RA Path kept" Enter
step "Days Back" Down Down Down Enter
step "Days Back typed" -l "7"
step "Days Back kept" Enter
step "menu again" Escape
step "Lists Filenames" Down Enter
step "list 1 field" Enter
# é, typed as the terminal sends it (UTF-8), is code page 437's 130 on both.
step "list 1 typed" -l 'C:\LISTS\ALL-é.LST'
step "list 1 kept" Enter
step "menu from the lists" Escape
step "Lists Management" Down Enter
step "list 2" Down
step "area list" Enter
# (Not Home and End: wine's console on a terminal takes tmux's ESC [ 1 ~ and
# ESC [ 4 ~ for no key.)
step "PgDn in the areas" NPage
step "PgUp in the areas" PPage
step "tags" Space Space Down Space
step "chooser again" Escape
step "menu from the areas" Escape
step "View Designs" Down Enter
step "AREA.CFG preview" Enter
step "menu from the preview" a
step "save prompt" Escape
step "saved" y
[ "$(exit_of linux)" = 0 ] || fail "the Linux run ended with $(exit_of linux)"
[ "$(exit_of windows)" = 0 ] || fail "the Windows run ended with $(exit_of windows)"
if ! cmp -s "$work/linux/DV.CFG" "$work/windows/DV.CFG"; then
  fail "the two DV.CFG differ"
  cmp -l "$work/linux/DV.CFG" "$work/windows/DV.CFG" | head >&2 || true
fi
tmux -L "$sock" kill-session -t linux
tmux -L "$sock" kill-session -t windows

# --print and --help redirected: the same UTF-8 text as on Linux, LF line
# ends, the areas of the shared FILES.RA named.
(cd "$work/linux" && "$linux_dvcfg" --print) > "$work/linux.print"
(cd "$work/windows" && "$wine" "$windows_dvcfg" --print) > "$work/windows.print" ||
  fail "--print ended with $?"
cmp -s "$work/linux.print" "$work/windows.print" || {
  fail "--print differs"
  diff "$work/linux.print" "$work/windows.print" >&2 || true
}
grep -q 'List 2 Area 2 = Utilities' "$work/windows.print" || fail "--print names no area"
# --apply of that text, from standard input, into a fresh directory: the
# same DV.CFG on both.
mkdir -p "$work/applied-linux" "$work/applied-windows"
(cd "$work/applied-linux" && "$linux_dvcfg" --apply - < "$work/linux.print") || fail "Linux --apply ended with $?"
(cd "$work/applied-windows" && "$wine" "$windows_dvcfg" --apply - < "$work/linux.print") ||
  fail "--apply ended with $?"
cmp -s "$work/applied-linux/DV.CFG" "$work/applied-windows/DV.CFG" || fail "--apply made another DV.CFG"
"$wine" "$windows_dvcfg" --help > "$work/help" || fail "--help ended with $?"
grep -q '^Paths are Windows paths with their drive letters' "$work/help" || fail "--help: $(cat "$work/help")"
# A drive table has nothing to map on Windows: refused, nothing touched.
for how in "--drive C=/srv" "DVCFG_DRIVES"; do
  if [ "$how" = DVCFG_DRIVES ]; then
    status=0
    (cd "$work/windows" && DVCFG_DRIVES='C=/srv' "$wine" "$windows_dvcfg" --print) > /dev/null 2> "$work/drive.err" || status=$?
  else
    status=0
    (cd "$work/windows" && "$wine" "$windows_dvcfg" $how) > /dev/null 2> "$work/drive.err" || status=$?
  fi
  [ "$status" = 2 ] || fail "$how ended with $status, not 2"
  grep -q 'has no use on Windows' "$work/drive.err" || fail "$how: $(cat "$work/drive.err")"
done

# A second editor on the same DV.CFG is refused before it takes the console
# and touches nothing.
cp "$work/windows/DV.CFG" "$work/before.cfg"
start first "$work/windows" "$wine" "$windows_dvcfg"
settle first "" >/dev/null
start second "$work/windows" "$wine" "$windows_dvcfg" "2> '$work/second.err'"
status=$(exit_of second)
[ "$status" = 75 ] || fail "a second editor ended with $status, not 75: $(cat "$work/second.err")"
shown_dir="Z:$(printf '%s' "$work/windows" | tr / '\\')"
grep -qxF "dvcfg: DV.CFG in $shown_dir is being edited by another dvcfg" "$work/second.err" ||
  fail "the second editor said: $(cat "$work/second.err")"
cmp -s "$work/before.cfg" "$work/windows/DV.CFG" || fail "the second editor changed DV.CFG"
tmux -L "$sock" kill-session -t second
tmux -L "$sock" kill-session -t first

# FILES.RA open for writing elsewhere: error screen 3, the settings saved.
start holder "$work" "$wine" "$holder" "$work/RA/FILES.RA"
for _ in $(seq 1 100); do
  screen_of holder | grep -q held && break
  sleep 0.1
done
start locked "$work/windows" "$wine" "$windows_dvcfg"
screen=$(settle locked "")
tmux -L "$sock" send-keys -t locked a
screen=$(settle locked "$screen")
tmux -L "$sock" send-keys -t locked Down Down Enter
screen=$(settle locked "$screen")
tmux -L "$sock" send-keys -t locked Enter
screen=$(settle locked "$screen")
screen_of locked | grep -q 'Unable to read FILES.RA from directory' || fail "a held FILES.RA: $screen"
[ "$(exit_of locked)" = 0 ] || fail "error screen 3 ended with $(exit_of locked)"
tmux -L "$sock" kill-session -t holder
tmux -L "$sock" kill-session -t locked

# The user's console given back: colours set before (color 1e) are those of
# the farewell after the end, and the cursor the editor hid is shown.
start colours "$work/windows" "$wine" cmd /c "'color 1e & $(printf 'Z:%s' "$windows_dvcfg" | tr / '\\') & pause'"
screen=$(settle colours "")
tmux -L "$sock" send-keys -t colours a
screen=$(settle colours "$screen")
tmux -L "$sock" send-keys -t colours Escape
screen=$(settle colours "$screen")
tmux -L "$sock" send-keys -t colours n
for _ in $(seq 1 100); do
  screen_of colours | grep -q 'Press any key' && break
  sleep 0.1
done
dump=$(console_dump cmd.exe)
sed -n 1p <<<"$dump" | grep -q '^Thank you for using Dorvandine 1.30 !' || fail "after the end: $(sed -n 1p <<<"$dump")"
expect_attrs "after the end" "$dump" 1 1 1e 37 1 1e
expect_cursor "after the end" "$dump" 1
tmux -L "$sock" kill-session -t colours

# DV.CFG made read-only while the editor runs: "Y" ends with Windows' error
# 5 and leaves the file as it was.
cp "$work/before.cfg" "$work/windows/DV.CFG"
start readonly "$work/windows" "$wine" "$windows_dvcfg" "2> '$work/readonly.err'"
screen=$(settle readonly "")
tmux -L "$sock" send-keys -t readonly a
screen=$(settle readonly "$screen")
chmod a-w "$work/windows/DV.CFG"
tmux -L "$sock" send-keys -t readonly Escape
screen=$(settle readonly "$screen")
tmux -L "$sock" send-keys -t readonly y
[ "$(exit_of readonly)" = 5 ] || fail "a read-only DV.CFG ended with $(exit_of readonly), not 5"
# (Windows refuses the open; wine, run as root, only the replacement.)
grep -Eq '^dvcfg: I/O error 5 \(Access (is )?denied\) (opening|replacing) DV.CFG$' "$work/readonly.err" ||
  fail "a read-only DV.CFG reported: $(cat "$work/readonly.err")"
cmp -s "$work/before.cfg" "$work/windows/DV.CFG" || fail "a read-only DV.CFG was changed"

if [ "$failures" -ne 0 ]; then
  echo "session_e2e: $failures failures" >&2
  exit 1
fi
echo "session_e2e: the Windows session matches the Linux one"
