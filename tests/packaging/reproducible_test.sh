#!/usr/bin/env bash
# Copies the checkout twice, into fresh folders of different names and depths, builds each copy in its build/ as the
# scripts do, and checks that both builds give the same bytes: on Linux the programs and the Debian package, for
# Windows the programs and the .zip. The first build takes what it can from the compiler cache, whose files were
# compiled in yet another folder; the second compiles everything itself (and stores it in the cache again), so any
# path or time that reached a file, or any file a compiler writes differently each time, shows as a difference.
#   reproducible_test.sh SOURCE_FOLDER WORK linux
#   reproducible_test.sh SOURCE_FOLDER WORK windows QT_FOLDER
# SOURCE_DATE_EPOCH, when set, dates both builds; else the checkout's last commit does.
# A pair that gave the same bytes leaves a verdict in the user's cache, named for everything that decides the bytes:
# the copied sources, the installed packages, the tools the PATH finds (not the PATH itself), the build flags in the
# environment, the date and the Windows Qt's files. With the same inputs again, only the first build is made, and it must give the bytes
# the verdict records; HOARVALE_REPRODUCIBLE=again makes both builds regardless.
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

# Removes the work folder. A copy's build may have run a program under Wine in a prefix of its own, whose server
# outlives it by a few seconds and writes the prefix as it goes: each such server is stopped and waited for first.
remove_work() {
  local wineserver prefix
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  if [[ -d $work && -x $wineserver ]]; then
    while IFS= read -r -d '' prefix; do
      WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
      WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true
    done < <(find "$work" -maxdepth 7 -type d -name wine-prefix -print0)
  fi
  rm -rf "$work"
}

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

# The digest of everything that decides the builds' bytes, as the verdict's name.
inputs_digest() {
  local tool
  {
    echo "$system $SOURCE_DATE_EPOCH"
    tar -C "$work/a/hoarvale" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf - . | sha256sum
    dpkg-query -W
    # The tools themselves, not the PATH that finds them: another shell's PATH finds the same ones.
    for tool in cc c++ gcc g++ ld ar strip objcopy gzip x86_64-w64-mingw32-gcc x86_64-w64-mingw32-g++ \
      x86_64-w64-mingw32-ld x86_64-w64-mingw32-ar x86_64-w64-mingw32-strip x86_64-w64-mingw32-windres cmake cpack \
      ccache dpkg-deb; do
      echo "$tool $(command -v "$tool" || true)"
    done
    env | grep -E '^(CC|CXX|CFLAGS|CXXFLAGS|CPPFLAGS|LDFLAGS|CCACHE_[A-Z_]+)=' | LC_ALL=C sort || true
    [[ -z $qt ]] || find "$qt" -printf '%P %s %T@\n' | LC_ALL=C sort
  } | sha256sum | cut -c1-32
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
    targets=(hoarvale Kestrune hoarvale_icons hoarvale_compressed_docs)
    generator=DEB
  fi
  cmake -S "$source" -B "$build" "${options[@]}" >"$build.log" 2>&1 || fail "configuring $build failed: $(cat "$build.log")"
  env "${again[@]}" cmake --build "$build" -j 2 --target "${targets[@]}" >>"$build.log" 2>&1 ||
    fail "building $build failed: $(tail -n 40 "$build.log")"
  (cd "$build" && cpack -G "$generator" -B "$build/packages") >>"$build.log" 2>&1 ||
    fail "packing $build failed: $(tail -n 40 "$build.log")"
}

# The files' digests, a line each: "DIGEST  FILE", files named relative to the build folder.
digests() {
  local build=$1 file
  shift
  for file in "$@"; do
    echo "$(sha256sum <"$build/$file" | cut -d' ' -f1)  $file"
  done
}

remove_work
mkdir -p "$work"
copy_checkout "$work/a/hoarvale"
first=$work/a/hoarvale/build
second=$work/second/copy/of/the/checkout/build
verdicts=${XDG_CACHE_HOME:-$HOME/.cache}/hoarvale/reproducible
verdict=$verdicts/$(inputs_digest)
build_copy "$work/a/hoarvale" "$first" no
if [[ $system == windows ]]; then
  files=(bin/hoarvale.exe bin/Kestrune.exe)
else
  files=(bin/hoarvale bin/Kestrune)
fi
for package in "$first"/packages/*.deb "$first"/packages/*.zip; do
  [[ -e $package ]] && files+=("packages/${package##*/}")
done
((${#files[@]} == 3)) || fail "the first build made no package: ${files[*]}"
if [[ ${HOARVALE_REPRODUCIBLE:-} != again && -f $verdict ]]; then
  digests "$first" "${files[@]}" | cmp -s - "$verdict" ||
    fail "the build differs from the one whose pair gave the same bytes, with the same inputs ($verdict):" \
      "$(digests "$first" "${files[@]}" | diff "$verdict" - || true) (left in $work)"
  echo "$script: the build gave the bytes of a pair that gave the same bytes on" \
    "$(date -u -r "$verdict" '+%Y-%m-%d %H:%M UTC') with the same sources and tools ($verdict);" \
    "HOARVALE_REPRODUCIBLE=again makes the pair again"
  remove_work
  exit 0
fi
copy_checkout "$work/second/copy/of/the/checkout"
build_copy "$work/second/copy/of/the/checkout" "$second" yes
differ=()
for file in "${files[@]}"; do
  [[ -f $second/$file ]] || fail "the second build made no $file"
  cmp -s "$first/$file" "$second/$file" || differ+=("$file")
  echo "$script: $file $(sha256sum <"$first/$file" | cut -c1-16)"
done
((${#differ[@]} == 0)) || fail "the two builds differ in ${differ[*]} (left in $work for diffoscope)"
echo "$script: both builds gave the same bytes for ${files[*]}"
mkdir -p "$verdicts"
digests "$first" "${files[@]}" >"$verdict.new" && mv "$verdict.new" "$verdict"
# A verdict a few hundred bytes long is kept for each change tried; the newest hundred are plenty.
find "$verdicts" -maxdepth 1 -type f -printf '%T@ %p\n' | sort -rn | tail -n +101 | cut -d' ' -f2- |
  xargs -r -d '\n' rm -f
remove_work
