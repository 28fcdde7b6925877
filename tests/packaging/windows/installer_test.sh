#!/usr/bin/env bash
# Packs the Windows build with CPack and checks both packages: the .zip holds the program folder with the licence and
# the third-party notices, the installer shows the licence before installing and, run silently in a Wine prefix of its
# own, installs that folder with a Start menu entry and an uninstaller. The installed window then starts on a virtual
# display as Explorer's "Open with" starts it, with a texture, and is closed as Windows closes a window, which stores
# its settings; the uninstaller finally takes away everything the installer put there, its "Open with" entries too.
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

# The display first: Wine's desktop process takes the display of whichever program starts it, here the first one
# below, and every window of the prefix goes there.
start_virtual_display "$work"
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

# "Open with" offers the window for bitmaps: the application key names the command and the type, and the type's
# list names the program. Nothing becomes the default program for bitmaps.
application='HKLM\Software\Classes\Applications\Kestrune.exe'
registered() {
  "$wine" reg query "$1" "${@:2}" 2>>"$work/wine.log" | tr -d '\r'
}
command=$(registered "$application\shell\open\command" /ve | sed -n 's/^ *(Default) *REG_SZ *//p')
[[ $command == '"C:\Hoarvale\Kestrune.exe" "%1"' ]] || fail "the open command registered for the window is: $command"
registered "$application\SupportedTypes" /v .bmp | grep -q '\.bmp' || fail "the window is not registered for .bmp"
registered 'HKLM\Software\Classes\.bmp\OpenWithList\Kestrune.exe' >/dev/null ||
  fail "the window is not in the Open with list of .bmp"
registered 'HKLM\Software\Classes\.bmp' /ve | grep -qi kestrune && fail "the installer made the window the default"

# A summer texture of one pixel: an 8-bit bitmap with a grey ramp for its palette.
mkdir -p "$WINEPREFIX/drive_c/textures"
{
  printf 'BM\x3a\x04\0\0\0\0\0\0\x36\x04\0\0'
  printf '\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x08\0\0\0\0\0\x04\0\0\0'
  printf '\0%.0s' $(seq 16)
  for level in $(seq 0 255); do
    printf -v byte '\\x%02x' "$level"
    printf "$byte$byte$byte\\0"
  done
  printf '\x80\0\0\0'
} >"$WINEPREFIX/drive_c/textures/010101s1.bmp"

# The installed window on the Windows platform, started as the shell starts the command above for that texture,
# then closed as the task list closes a program: by a close message to its window. Closing stores the settings,
# which only the window writes.
"$wine" 'C:\Hoarvale\Kestrune.exe' 'C:\textures\010101s1.bmp' >>"$work/wine.log" 2>&1 &
window_process=$!
wait_for_window "$window_process" '^Hoarvale for CFS 1.1$' 180
# The texture shows at once: its season results are in the work folder while the window is open.
work_files=$(find "$WINEPREFIX/drive_c/users" -ipath '*/AppData/Local/Hoarvale' -type d | head -1)
for _ in $(seq 100); do
  [[ -n $work_files && -s $work_files/tempw.bmp && -s $work_files/tempf.bmp ]] && break
  sleep 0.2
  work_files=$(find "$WINEPREFIX/drive_c/users" -ipath '*/AppData/Local/Hoarvale' -type d | head -1)
done
[[ -s $work_files/tempw.bmp && -s $work_files/tempf.bmp ]] || fail "the window started with a texture converted none"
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
! grep -qi 'Applications\\\\Kestrune.exe\|OpenWithList\\\\Kestrune.exe' "$WINEPREFIX/system.reg" ||
  fail "the uninstaller left the Open with entries"
echo "$script: installed, started, closed and uninstalled"
