#!/usr/bin/env bash
# Copies the checkout twice, into fresh folders of different names and depths, builds each copy in its build/ as the
# scripts do, and checks that both builds give the same bytes: on Linux the programs and the Debian package, for
# Windows the programs and the .zip. The first build takes what it can from the compiler cache, whose files were
# compiled in yet another folder; the second compiles everything itself (and stores it in the cache again), so any
# path or time that reached a file, or any file a compiler writes differently each time, shows as a difference.
#   reproducible_test.sh SOURCE_FOLDER WORK linux
#   reproducible_test.sh SOURCE_FOLDER WORK windows QT_FOLDER
# SOURCE_DATE_EPOCH, when set, dates both builds; else the checkout's last commit does.
set -euo pipefail
source_folder=$1 work=$2 system=$3 qt=${4:-}
source "$source_folder/scripts/common.sh"
script=reproducible_test

fail() {
  echo "$script: $*" >&2
  exit 1
}

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_folder" log -1 --format=%ct) ||
    fail "SOURCE_DATE_EPOCH is not set and $source_folder is no git checkout"
fi
export SOURCE_DATE_EPOCH

# The checkout's files as they stand, with changes not yet committed, but without build folders or other files git
# ignores.
copy_checkout() {
  local target=$1
  mkdir -p "$target"
  if git -C "$source_folder" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_folder" ls-files -z --cached --others --exclude-standard |
      tar -C "$source_folder" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$target" -xf -
  else
    tar -C "$source_folder" --exclude='./build' --exclude='./build-*' -cf - . | tar -C "$target" -xf -
  fi
}

# Configures and builds the copy in SOURCE into BUILD and packs it into BUILD/packages. Called as:
# build_copy SOURCE BUILD COMPILE_AGAIN
build_copy() {
  local source=$1 build=$2 options targets generator again=()
  [[ $3 == yes ]] && again=(CCACHE_RECACHE=1)
  use_compiler_cache "$source"
  # Warnings as errors, as scripts/test builds, so that the first build finds its files in the compiler cache.
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOARVALE_WERROR=ON -DBUILD_TESTING=OFF -DHOARVALE_BENCH=OFF
    "${compiler_cache[@]}")
  if [[ $system == windows ]]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" -DHOARVALE_WINDOWS_QT_DIR="$qt")
    targets=(hoarvale Kestrune third_party_notices)
    generator=ZIP
  else
    targets=(hoarvale Kestrune hoarvale_icons hoarvale_man_page)
    generator=DEB
  fi
  cmake -S "$source" -B "$build" "${options[@]}" >"$build.log" 2>&1 || fail "configuring $build failed: $(cat "$build.log")"
  env "${again[@]}" cmake --build "$build" -j 2 --target "${targets[@]}" >>"$build.log" 2>&1 ||
    fail "building $build failed: $(tail -n 40 "$build.log")"
  (cd "$build" && cpack -G "$generator" -B "$build/packages") >>"$build.log" 2>&1 ||
    fail "packing $build failed: $(tail -n 40 "$build.log")"
}

rm -rf "$work"
mkdir -p "$work"
copy_checkout "$work/a/hoarvale"
copy_checkout "$work/second/copy/of/the/checkout"
first=$work/a/hoarvale/build
second=$work/second/copy/of/the/checkout/build
build_copy "$work/a/hoarvale" "$first" no
build_copy "$work/second/copy/of/the/checkout" "$second" yes
if [[ $system == windows ]]; then
  files=(bin/hoarvale.exe bin/Kestrune.exe)
else
  files=(bin/hoarvale bin/Kestrune)
fi
for package in "$first"/packages/*.deb "$first"/packages/*.zip; do
  [[ -e $package ]] && files+=("packages/${package##*/}")
done
((${#files[@]} == 3)) || fail "the first build made no package: ${files[*]}"
differ=()
for file in "${files[@]}"; do
  [[ -f $second/$file ]] || fail "the second build made no $file"
  cmp -s "$first/$file" "$second/$file" || differ+=("$file")
  echo "$script: $file $(sha256sum <"$first/$file" | cut -c1-16)"
done
((${#differ[@]} == 0)) || fail "the two builds differ in ${differ[*]} (left in $work for diffoscope)"
echo "$script: both builds gave the same bytes for ${files[*]}"
rm -rf "$work"
