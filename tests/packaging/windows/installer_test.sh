#!/usr/bin/env bash
# Packs the Windows build with CPack and checks both packages: the .zip holds the program folder with the licence and
# the third-party notices, the installer shows the licence before installing and, run silently in a Wine prefix of its
# own, installs that folder with a Start menu entry and an uninstaller. The
# installed window then starts on a virtual display and is closed as Windows closes a window, which stores its
# settings; the uninstaller finally takes away everything the installer put there.
#   installer_test.sh SOURCE_FOLDER BUILD_FOLDER CPACK WINE VERSION WORK
set -euo pipefail
source_folder=$1 build=$2 cpack=$3 wine=$4 version=$5 work=$6
source "$source_folder/scripts/common.sh"
script=installer_test

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "$script: $*" >&2
  exit 1
}
# Wine's services outlive the program that started them and keep its output handles: every run writes to a file.
wine_run() {
  "$wine" "$@" >>"$work/wine.log" 2>&1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
installer=$work/packages/hoarvale-$version-win64.exe
[[ -f $installer ]] || fail "cpack made no $installer"

top=hoarvale-$version-win64
listed=$(cd "$work" && cmake -E tar tf "packages/$top.zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="$top/Kestrune.exe $top/Kestrune.txt $top/LICENSE.txt $top/THIRD-PARTY-NOTICES.txt $top/hoarvale.exe "
[[ $listed == "$expected" ]] || fail "the .zip holds: $listed"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "../packages/$top.zip")
notices=$build/packaging/windows/THIRD-PARTY-NOTICES.txt
cmp -s "$work/unpacked/$top/THIRD-PARTY-NOTICES.txt" "$notices" || fail "the .zip's notices differ from the build's"
cmp -s "$work/unpacked/$top/LICENSE.txt" "$source_folder/LICENSE" || fail "the .zip's licence differs from LICENSE"
# The installer's script, as CPack wrote it, shows the licence as its first page after the welcome.
script_file=$(find "$work/packages/_CPack_Packages" -name project.nsi | head -n 1)
grep -q "MUI_PAGE_LICENSE \"$source_folder/LICENSE\"" "$script_file" ||
  fail "the installer shows no licence page: $(grep -n MUI_PAGE "$script_file")"

wine_run wineboot --init
wine_run "$installer" /S '/D=C:\Hoarvale'
"$wineserver" -w
folder=$WINEPREFIX/drive_c/Hoarvale
for file in Kestrune.exe hoarvale.exe Kestrune.txt LICENSE.txt THIRD-PARTY-NOTICES.txt Uninstall.exe; do
  [[ -f $folder/$file ]] || fail "the installer put no $file into the program folder"
done
cmp -s "$folder/THIRD-PARTY-NOTICES.txt" "$notices" || fail "the installed notices differ from the build's"
cmp -s "$folder/Kestrune.txt" "$source_folder/data/Kestrune.txt" || fail "the installed texture list differs"
entry=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Hoarvale/Hoarvale for CFS.lnk')
[[ -n $entry ]] || fail "the installer made no Start menu entry"
grep -q 'CurrentVersion\\\\Uninstall\\\\Hoarvale]' "$WINEPREFIX/system.reg" ||
  fail "the installer did not register its uninstaller"

# The installed window on the Windows platform, closed as the task list closes a program: by a close message to
# its window. Closing stores the settings, which only the window writes.
start_virtual_display "$work"
"$wine" 'C:\Hoarvale\Kestrune.exe' >>"$work/wine.log" 2>&1 &
window_process=$!
wait_for_window "$window_process" '^Hoarvale for CFS 1.1$' 180
wine_run taskkill /im Kestrune.exe
code=0
wait "$window_process" || code=$?
((code == 0)) || fail "the installed window ended with $code"
"$wineserver" -w
grep -q '^\[Software\\\\Brannick\\\\Rimefold\]' "$WINEPREFIX/user.reg" || fail "the window stored no settings on closing"

wine_run 'C:\Hoarvale\Uninstall.exe' /S
"$wineserver" -w
[[ ! -e $folder ]] || fail "the uninstaller left $(ls "$folder")"
[[ ! -e $entry ]] || fail "the uninstaller left the Start menu entry"
! grep -q 'CurrentVersion\\\\Uninstall\\\\Hoarvale]' "$WINEPREFIX/system.reg" ||
  fail "the uninstaller left its registration"
echo "$script: installed, started, closed and uninstalled"
