#!/usr/bin/env bash
# Every library the Windows programs link has its notice: the linker's maps of their links name each archive the
# links took code from, and each that is not the project's own must stand in a heading of the third-party notices. GCC's own run-time (libstdc++,
# libgcc) asks for none under its Runtime Library Exception, which the notices say. The notices also name the Debian
# source package Qt was built from and carry Qt's licence and each bundled library's own licence file.
#   notices_test.sh BUILD_FOLDER QT_FOLDER
set -euo pipefail
build=$1 qt=$2
script=notices_test
fail() {
  echo "$script: $*" >&2
  exit 1
}

notices=$build/packaging/windows/THIRD-PARTY-NOTICES.txt
[[ -f $notices ]] || fail "the build made no $notices"
maps=("$build"/packaging/windows/*.map)
[[ -f ${maps[0]} ]] || fail "the build kept no linker maps in $build/packaging/windows"

# A section's heading is a line between two rules of 70 equals signs; licence texts underline with shorter ones.
rule=$(printf '=%.0s' {1..70})
headings=$(awk -v rule="$rule" 'before == rule && $0 == rule && last != rule { print last } { before = last; last = $0 }' \
  "$notices")
[[ -n $headings ]] || fail "the notices have no sections"
missing=()
while read -r archive; do
  # The project's own libraries, which the links name from the build folder, and GCC's run-time need none.
  case $archive in
    /*/lib/gcc/x86_64-w64-mingw32/* | "$build"/*) continue ;;
    /*) ;;
    *) continue ;;
  esac
  name=${archive##*/}
  grep -qF "$name" <<<"$headings" || missing+=("$archive")
done < <(grep -ho '^[^ (]*\.a(' "${maps[@]}" | sed 's/($//' | sort -u)
((${#missing[@]} == 0)) || fail "no notice names these linked libraries: ${missing[*]}"
grep -q 'GCC Runtime Library Exception' "$notices" || fail "the notices say nothing of GCC's run-time"

for library in zlib PCRE2 libpng FreeType HarfBuzz; do
  grep -q "^$library[ ,]" <<<"$headings" || fail "no section for $library; the sections are: $headings"
done
# Each bundled library's licence as its own source tree gives it.
for file in src/3rdparty/zlib/LICENSE src/3rdparty/pcre2/LICENCE src/3rdparty/libpng/LICENSE \
  src/3rdparty/freetype/docs/FTL.TXT src/3rdparty/harfbuzz-ng/COPYING LICENSES/LGPL-3.0-only.txt; do
  first_line=$(grep -m 1 . "$qt/notices/qtbase/$file")
  grep -qF -- "$first_line" "$notices" || fail "the notices lack $file, which starts: $first_line"
done
read -r package version <"$qt/notices/SOURCE"
grep -qF "source package $package, version $version" "$notices" ||
  fail "the notices do not name the source package $package $version"
echo "$script: every linked library has its notice ($(wc -l <<<"$headings") sections)"
