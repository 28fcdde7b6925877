#!/usr/bin/env bash
# Packs the Windows build with CPack and checks both packages: the .zip holds the program folder with the licence and
# the third-party notices, and the installer, which carries the program's icon, run silently in a Wine prefix of its
# own, installs that folder with a Start menu entry and an uninstaller and leaves PATH alone. The installed window
# then starts on a virtual display as Explorer's "Open with" starts it, with a texture, and is closed as Windows closes
# a window, which stores its settings; the uninstaller takes away everything the installer put there, its "Open with"
# entries too. Last the installer runs again, its pages gone through as a user does (installer_driver): the licence
# before installing, with a plain Next; on the Finish page a ticked box that runs the window, which then starts, and
# an unticked one that adds the program folder to PATH, ticked here, which the uninstaller takes off PATH again.
#   installer_test.sh SOURCE_FOLDER BUILD_FOLDER CPACK WINE VERSION WORK DRIVER
set -euo pipefail
source_folder=$1 build=$2 cpack=$3 wine=$4 version=$5 work=$6 driver=$7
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
# A step that fails without a message of its own still names itself.
trap 'echo "$script: line $LINENO failed: $BASH_COMMAND" >&2' ERR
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
# The installer's icon is the program's: each of its images stands in the installer's resources as it is in the
# icon file.
icon=$source_folder/packaging/windows/hoarvale.ico
python3 - "$icon" "$installer" <<'CHECK' || fail "the installer lacks the program's icon"
import struct, sys
icon = open(sys.argv[1], "rb").read()
installer = open(sys.argv[2], "rb").read()
for index in range(struct.unpack_from("<H", icon, 4)[0]):
    size, offset = struct.unpack_from("<II", icon, 6 + 16 * index + 8)
    if installer.find(icon[offset:offset + size]) < 0:
        sys.exit(1)
CHECK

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
# PATH as the system keeps it for all users, where an installer for all of them adds to it.
system_path() {
  registered 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
    sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
path_before=$(system_path)
[[ -n $path_before ]] || fail "the prefix has no system PATH"
[[ ";$path_before;" != *';C:\Hoarvale;'* ]] || fail "the silent install put the program folder on PATH: $path_before"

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

# The installer's pages, gone through as a user does, with the PATH box ticked and the run box as it comes.
path_box='Add hoarvale.exe to the PATH, for command prompts'
"$wine" "$driver" "$("$wine" winepath -w "$installer" 2>>"$work/wine.log" | tr -d '\r')" --tick "$path_box" \
  -- '/D=C:\Hoarvale' >"$work/pages.txt" 2>"$work/driver.log" ||
  fail "going through the installer's pages failed: $(cat "$work/driver.log") after: $(cat "$work/pages.txt")"
# The page that shows LINE, as the driver printed it: "page N" and a line for each control.
page_with() {
  awk -v line="$1" '/^page / { if (found) exit; block = "" } { block = block $0 "\n" } $0 == line { found = 1 }
    END { if (found) printf "%s", block }' "$work/pages.txt"
}
licence=$(page_with 'text - GNU GENERAL PUBLIC LICENSE')
[[ -n $licence ]] || fail "no page showed the licence: $(cat "$work/pages.txt")"
grep -qx 'button enabled &Next >' <<<"$licence" || fail "the licence page goes on with no plain Next: $licence"
! grep -q '^checkbox\|^radio' <<<"$licence" || fail "the licence page asks for a choice: $licence"
installing=$(grep -n -m 1 '^button enabled &Install$' "$work/pages.txt" | cut -d: -f1)
shown=$(grep -n -m 1 '^text - GNU GENERAL PUBLIC LICENSE$' "$work/pages.txt" | cut -d: -f1)
[[ -n $installing ]] && ((shown < installing)) || fail "the licence does not come before installing"
finish=$(page_with 'button enabled &Finish')
grep -qx 'checkbox on Run Hoarvale' <<<"$finish" ||
  fail "the Finish page has no ticked box that runs the window: $finish"
grep -qx "checkbox off $path_box" <<<"$finish" || fail "the Finish page offers PATH not unticked: $finish"
grep -qx "set on $path_box" <<<"$finish" || fail "the PATH box did not take the tick: $finish"
[[ $(tail -n 1 "$work/pages.txt") == 'ended 0' ]] || fail "the installer ended as: $(tail -n 1 "$work/pages.txt")"
# The run box started the window, which is closed again.
wait_for_window $$ '^Hoarvale for CFS 1.1$' 180
wine_run taskkill /im Kestrune.exe
"$wineserver" -w
[[ ";$(system_path);" == *';C:\Hoarvale;'* ]] || fail "the ticked box put no program folder on PATH: $(system_path)"
wine_run 'C:\Hoarvale\Uninstall.exe' /S
"$wineserver" -w
[[ ! -e $folder ]] || fail "the second uninstall left $(ls "$folder")"
[[ $(system_path) == "$path_before" ]] || fail "the uninstaller left PATH as: $(system_path)"
echo "$script: installed, started, closed and uninstalled, silently and through the pages"
