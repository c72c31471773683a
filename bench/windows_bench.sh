#!/usr/bin/env bash
# Startup and key-to-screen of dvcfg.exe under wine beside the Linux build,
# both in an 80 x 25 tmux pane with no display (tools/windows --bench). The
# screen is read as tmux shows it, every few milliseconds, so the figures
# hold tmux's own delay too, the same for both; they are medians of RUNS
# starts and of ten menu moves a start.
# Usage: windows_bench.sh LINUX_DVCFG DVCFG_EXE [RUNS]
set -euo pipefail
linux_dvcfg=$(realpath "$1") windows_dvcfg=$(realpath "$2") runs=${3:-5}
export WINEDEBUG=-all LANG=C.UTF-8
wine=${WINE:-wine}
work=$(mktemp -d /tmp/dvcfg-wine-bench-XXXXXX)
sock=dvcfg-wine-bench-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
# The screen with its colours: a highlight that moves changes no character.
screen_of() { tmux -L "$sock" capture-pane -p -e -t bench; }
# Milliseconds since START until the screen holds TEXT, or has changed from
# BEFORE; after 20 s the wait gives up.
wait_for() {  # START TEXT
  until screen_of | grep -qF -- "$2"; do
    [ $(($(now_ms) - $1)) -lt 20000 ] || { echo "windows_bench: no \"$2\"" >&2; exit 1; }
  done
  echo $(($(now_ms) - $1))
}
wait_change() {  # START BEFORE
  until [ "$(screen_of)" != "$2" ]; do
    [ $(($(now_ms) - $1)) -lt 20000 ] || { echo "windows_bench: the screen does not change" >&2; exit 1; }
  done
  echo $(($(now_ms) - $1))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {  # NAME COMMAND...
  local name=$1
  shift
  local starts="$work/starts" keys="$work/keys"
  : > "$starts"
  : > "$keys"
  for run in $(seq 1 "$runs"); do
    rm -rf "$work/bbs" && mkdir "$work/bbs"
    local t0
    t0=$(now_ms)
    tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$work/bbs" "$*; sleep 60"
    tmux -L "$sock" set -g status off >/dev/null
    wait_for "$t0" "[Configuration]" >> "$starts"
    tmux -L "$sock" send-keys -t bench a
    wait_for "$(now_ms)" "Help Box" > /dev/null
    sleep 0.3
    for key in Down Up Down Up Down Up Down Up Down Up; do
      local before t
      before=$(screen_of)
      t=$(now_ms)
      tmux -L "$sock" send-keys -t bench "$key"
      wait_change "$t" "$before" >> "$keys"
      sleep 0.05
    done
    tmux -L "$sock" kill-server
    : "$run"
  done
  printf '%-28s %8s ms %12s ms\n' "$name" "$(median < "$starts")" "$(median < "$keys")"
}

# The wine server and prefix are up before the first start is timed.
"$wine" cmd /c exit >/dev/null 2>&1 || true
printf '%-28s %11s %15s\n' "" "startup" "key-to-screen"
measure "Linux (build/dvcfg)" "$linux_dvcfg"
measure "Windows under wine" "$wine" "$windows_dvcfg"
