#!/usr/bin/env bash
# Times `hoarvale batch` over the 294 samples in a texture folder of 29,400 files (or as many as asked), with the list
# as it is, with every name in upper case (found in another letter case) and with every other name missing, taking
# turns within each round, and prints the ratios: a name not found in its own spelling costs no listing of its own,
# and its cost does not grow with the folder.
#
# Usage: bench/lookup_bench.sh [BUILD_FOLDER] [ROUNDS] [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
rounds=${2:-9}
files=${3:-29400}
hoarvale=$build/bin/hoarvale
if [[ ! -x $hoarvale || ! -x $build/bin/make_samples ]]; then
  echo "lookup_bench: build hoarvale and make_samples in $build first (cmake --build $build)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache
export XDG_DATA_HOME=$work/data HOME=$work/home WINEPREFIX=$work/wine
mkdir -p "$work/textures" "$HOME" "$WINEPREFIX" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp "$build/bin/Kestrune.txt" "$work/exact.txt"
"$build/bin/make_samples" "$work/exact.txt" "$work/textures" >/dev/null
# The rest of a large install's folder: files the list does not name.
(cd "$work/textures" && seq -f 'other%07.0f.bmp' 1 $((files - $(wc -l <"$work/exact.txt"))) | xargs touch)
tr '[:lower:]' '[:upper:]' <"$work/exact.txt" >"$work/cased.txt"
awk 'NR % 2 == 0 { sub(/s/, "x") } { print }' "$work/exact.txt" >"$work/partial.txt"

# One run over the list into a fresh folder, in microseconds.
run() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  local start end
  start=$(date +%s%N)
  "$hoarvale" batch winter --out "$work/out" --textures "$work/textures" --list "$work/$1.txt" --winter 70 \
    --fall 12 >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

exact=() cased=() partial=()
for ((round = 0; round < rounds; round++)); do
  exact+=("$(run exact)")
  cased+=("$(run cased)")
  partial+=("$(run partial)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
e=$(median "${exact[@]}") c=$(median "${cased[@]}") p=$(median "${partial[@]}")
echo "294 listed names in a folder of $(ls "$work/textures" | wc -l) files, median of $rounds rounds:"
printf '  %-34s %8.1f ms\n' "the list as it is" "$(ratio "$e" 1000)" "every name in upper case" "$(ratio "$c" 1000)" \
  "every other name missing" "$(ratio "$p" 1000)"
echo "  upper case / as it is: $(ratio "$c" "$e") (goal: at most 1.2)"
echo "  missing / as it is:    $(ratio "$p" "$e") (goal: at most 1.2)"
