#!/usr/bin/env bash
# Times the batch run of both seasons over the summer samples beside the floor (a plain copy of the summer set, once
# per season), the same run over a folder that holds its results already (each replaced and kept first) with an
# empty store and with a full one (ten runs kept, so that every run prunes one), the first two again held to one
# processor, a user's alternative (a Pillow script doing the same palette rewrite of both seasons) and the window's
# two buttons offscreen, all in one run on the same files, and prints the ratios. They take turns within each round,
# so a busy moment of a shared machine falls on all of them alike; the best and the median round of each are shown.
#
# Usage: bench/batch_bench.sh [BUILD_FOLDER] [PILLOW_SCRIPT] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
pillow=${2:-../shared/bench/pillow_peer.py}
rounds=${3:-15}
hoarvale=$build/bin/hoarvale

if [[ ! -x $hoarvale || ! -x $build/bin/make_samples ]]; then
  echo "batch_bench: build hoarvale and make_samples in $build first (cmake --build $build)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every setting is named on the command line, but keep the run away from the real user's folders and Wine prefix all
# the same, with the folders the tests use.
export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export XDG_DATA_HOME=$work/data
export HOME=$work/home WINEPREFIX=$work/wine
mkdir -p "$work/summer" "$HOME" "$WINEPREFIX" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
list=$work/Kestrune.txt
cp "$build/bin/Kestrune.txt" "$list"
"$build/bin/make_samples" "$list" "$work/summer" >/dev/null
count=$(grep -c . "$list")

# The window's run of both buttons offscreen, where the build has the window; it reports the seconds of the two
# runs themselves, without the window's start-up.
window_run=$build/bin/window_batch_run
[[ -x $window_run ]] || window_run=

with_pillow=
if [[ -f $pillow ]] && /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  with_pillow=yes
fi

# Held to the first processor this process may run on, where taskset is there; otherwise as unheld.
held=()
if command -v taskset >/dev/null; then
  held=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')")
fi
# What the next runs are held to: nothing, or `held`.
held_now=()

hoarvale_both() {
  "${held_now[@]}" "$hoarvale" batch winter --out "$work/out" --textures "$work/summer" --list "$list" --winter 70 --fall 12 >/dev/null
  "${held_now[@]}" "$hoarvale" batch fall --out "$work/out" --textures "$work/summer" --list "$list" --winter 70 --fall 12 >/dev/null
}

copy_twice() {
  "${held_now[@]}" cp -r "$work/summer" "$work/out/winter"
  "${held_now[@]}" cp -r "$work/summer" "$work/out/fall"
}

pillow_both() {
  /usr/bin/python3 "$pillow" "$work/summer" "$work/out" "$list"
}

# Empties the output folder and lets the file system settle first: the previous round's deleted files are otherwise
# freed (and, on a disk mounted with online discard, trimmed) while the next contender runs, whichever that is.
fresh_out() {
  rm -rf "$work/out" && mkdir -p "$work/out" && sync
}

# Runs the named function into a fresh output folder and prints how long it took in microseconds.
time_of() {
  fresh_out
  local start end
  start=$(date +%s%N)
  "$1"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# Checks that the run wrote what it should: one result a season for every listed texture.
outputs=$(rm -rf "$work/out" && mkdir -p "$work/out" && hoarvale_both && find "$work/out" -type f | wc -l)
if ((outputs != 2 * count)); then
  echo "batch_bench: hoarvale wrote $outputs results, not $((2 * count))" >&2
  exit 1
fi

hoarvale_held() {
  held_now=("${held[@]}")
  hoarvale_both
  held_now=()
}

# The floor held the same way, which starts each copy through taskset as the held runs start.
copy_held() {
  held_now=("${held[@]}")
  copy_twice
  held_now=()
}

# The output folder holding both seasons' results already and no kept runs (with `full`, the newest ten of
# those before), so that every result of the next run replaces one and keeps it first; then the run, in microseconds.
replacing_both() {
  fresh_out
  hoarvale_both
  if [[ ${1:-} != full ]]; then
    rm -rf "$XDG_DATA_HOME/hoarvale"
  else
    while (($(find "$XDG_DATA_HOME/hoarvale/backups" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l) < 10)); do
      hoarvale_both
    done
  fi
  sync
  [[ ${2:-} == held ]] && held_now=("${held[@]}")
  local start end
  start=$(date +%s%N)
  hoarvale_both
  end=$(date +%s%N)
  held_now=()
  echo $(((end - start) / 1000))
}

# What a run with a full store cannot do without, timed the plain way: the floor's two copies, and the removal of the
# two oldest runs (one a season) that its pruning deletes, with rm -rf; in microseconds.
pruning_floor() {
  replacing_both full >/dev/null
  rm -rf "$work/copy" && mkdir -p "$work/copy" && sync
  local oldest start end
  mapfile -t oldest < <(find "$XDG_DATA_HOME/hoarvale/backups" -mindepth 1 -maxdepth 1 -type d | sort | head -2)
  start=$(date +%s%N)
  cp -r "$work/summer" "$work/copy/winter"
  cp -r "$work/summer" "$work/copy/fall"
  rm -rf "${oldest[@]}"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# Checks that such a run kept every file it replaced: one a season for every listed texture.
replacing_both >/dev/null
kept=$(find "$XDG_DATA_HOME/hoarvale/backups" -path '*/files/*' -type f | wc -l)
if ((kept != 2 * count)); then
  echo "batch_bench: hoarvale kept $kept replaced results, not $((2 * count))" >&2
  exit 1
fi

# The window's own timing of its two runs, in microseconds.
window_both() {
  fresh_out
  "$window_run" "$work/summer" "$list" "$work/out" | awk '{ printf "%d", $1 * 1000000 }'
}

# Every round's time of each, in microseconds.
hoarvale_times=() replacing_times=() full_times=() prunefloor_times=() held_times=() heldreplacing_times=() floor_times=() heldfloor_times=()
pillow_times=() window_times=()
for ((round = 0; round < rounds; round++)); do
  hoarvale_times+=("$(time_of hoarvale_both)")
  replacing_times+=("$(replacing_both)")
  full_times+=("$(replacing_both full)")
  prunefloor_times+=("$(pruning_floor)")
  held_times+=("$(time_of hoarvale_held)")
  heldreplacing_times+=("$(replacing_both empty held)")
  floor_times+=("$(time_of copy_twice)")
  heldfloor_times+=("$(time_of copy_held)")
  if [[ -n $with_pillow ]]; then pillow_times+=("$(time_of pillow_both)"); fi
  if [[ -n $window_run ]]; then window_times+=("$(window_both)"); fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The best and the median round of each: the best is the run least disturbed, the median the one a user meets.
declare -A best median
summarise() {
  local -n times=$1_times
  [[ ${#times[@]} -gt 0 ]] || return 0
  best[$1]=$(printf '%s\n' "${times[@]}" | sort -n | head -1)
  median[$1]=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 }
    END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')
}
for name in hoarvale replacing full prunefloor held heldreplacing floor heldfloor pillow window; do summarise "$name"; done

row() {
  printf '  %-30s %8.1f ms %8.1f ms%s\n' "$1" "$(ratio "${best[$2]}" 1000)" "$(ratio "${median[$2]}" 1000)" "${3:-}"
}
compared() { echo "best $(ratio "${best[$1]}" "${best[$2]}"), median $(ratio "${median[$1]}" "${median[$2]}")"; }

echo "$count summer textures, both seasons, $rounds rounds:"
printf '  %-30s %11s %11s\n' "" best median
row "hoarvale batch winter + fall" hoarvale
row "the same, replacing $((2 * count)) results" replacing " (each kept first, empty store)"
row "the same, with a full store" full " (ten runs kept, each run prunes)"
row "new results, one processor" held
row "replacing, one processor" heldreplacing
row "cp -r twice (the floor)" floor
row "the floor, one processor" heldfloor
row "the floor + rm -rf of two runs" prunefloor " (what pruning must delete, the plain way)"
if [[ -n $with_pillow ]]; then
  row "Pillow script" pillow
fi
if [[ -n $window_run ]]; then
  row "window, both buttons" window " (the two runs alone, offscreen, no start-up)"
fi
echo "  hoarvale / floor:  $(compared hoarvale floor) (goal: at most 1.25)"
echo "  replacing / floor: $(compared replacing floor) (goal: at most 2.0)"
echo "  full store / floor: $(compared full floor) (goal: at most 2.0)"
echo "  full store / the floor with the removal: $(compared full prunefloor)"
echo "  one processor, new / its floor: $(compared held heldfloor) (goal: at most 1.25)"
echo "  one processor, replacing / its floor: $(compared heldreplacing heldfloor) (goal: at most 2.0)"
if [[ -n $with_pillow ]]; then
  echo "  Pillow / hoarvale: $(compared pillow hoarvale) (goal: at least 2)"
else
  echo "  Pillow script: skipped ($pillow or python3-pil missing)"
fi
if [[ -n $window_run ]]; then
  echo "  window / hoarvale: $(compared window hoarvale) (goal: at most 3)"
else
  echo "  window: skipped (no window_batch_run in $build, a build without the window)"
fi
