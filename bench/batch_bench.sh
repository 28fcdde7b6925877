#!/usr/bin/env bash
# Times the batch run of both seasons over the summer samples beside the floor (a plain copy of the summer set, once
# per season) and a user's alternative (a Pillow script doing the same palette rewrite), all in one run on the same
# files, and prints the ratios. Best of several rounds, so a stray hiccup of a shared machine counts less.
#
# Usage: bench/batch_bench.sh [BUILD_FOLDER] [PILLOW_SCRIPT] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
pillow=${2:-../shared/bench/pillow_peer.py}
rounds=${3:-5}
hoarvale=$build/bin/hoarvale

if [[ ! -x $hoarvale || ! -x $build/bin/make_samples ]]; then
  echo "batch_bench: build hoarvale and make_samples in $build first (cmake --build $build)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The run reads no stored settings, but keep it away from the real user's folders all the same.
export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
mkdir -p "$work/summer" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
list=$work/Kestrune.txt
cp "$build/bin/Kestrune.txt" "$list"
"$build/bin/make_samples" "$list" "$work/summer" >/dev/null
count=$(grep -c . "$list")

now() { date +%s%N; }

# Runs the named function in fresh output folders and prints its best time in milliseconds.
best_of() {
  local best=
  for ((round = 0; round < rounds; round++)); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    local start end
    start=$(now)
    "$@"
    end=$(now)
    local ms=$(((end - start) / 1000))
    [[ -z $best || $ms -lt $best ]] && best=$ms
  done
  echo "$best"
}

hoarvale_both() {
  "$hoarvale" batch winter --out "$work/out" --textures "$work/summer" --list "$list" --winter 70 --fall 12 >/dev/null
  "$hoarvale" batch fall --out "$work/out" --textures "$work/summer" --list "$list" --winter 70 --fall 12 >/dev/null
}

copy_twice() {
  cp -r "$work/summer" "$work/out/winter"
  cp -r "$work/summer" "$work/out/fall"
}

pillow_both() {
  /usr/bin/python3 "$pillow" "$work/summer" "$work/out" "$list"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

hoarvale_us=$(best_of hoarvale_both)
floor_us=$(best_of copy_twice)
echo "$count summer textures, best of $rounds rounds:"
printf '  hoarvale batch winter + fall  %8.1f ms\n' "$(ratio "$hoarvale_us" 1000)"
printf '  cp -r twice (the floor)       %8.1f ms\n' "$(ratio "$floor_us" 1000)"
echo "  hoarvale / floor: $(ratio "$hoarvale_us" "$floor_us") (goal: at most 1.5)"

if [[ -f $pillow ]] && /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  pillow_us=$(best_of pillow_both)
  printf '  Pillow script                 %8.1f ms\n' "$(ratio "$pillow_us" 1000)"
  echo "  Pillow / hoarvale: $(ratio "$pillow_us" "$hoarvale_us") (goal: at least 2)"
else
  echo "  Pillow script: skipped ($pillow or python3-pil missing)"
fi
