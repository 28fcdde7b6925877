# What the scripts share; each sources this from the checkout's top folder.

script=$(basename "$0")

# Installs what PURPOSE needs (scripts/bootstrap), the one step that needs root. Then, when root runs the script in a
# checkout that belongs to another user, the script starts again as that user for the build steps, so that no build
# folder of theirs ends up belonging to root. Called as: prepare PURPOSE "$@"
prepare() {
  local purpose=$1
  shift
  bash scripts/bootstrap "$purpose"
  run_as_checkout_owner "$@"
}

# Starts this script again, with the same arguments, as the owner of the checkout when root runs it in someone else's
# checkout; returns otherwise. The variables that named root's own folders go.
run_as_checkout_owner() {
  local owner group name home groups
  owner=$(stat -c %u .)
  [[ $(id -u) -eq 0 && $owner -ne 0 ]] || return 0
  group=$(stat -c %g .)
  if name=$(id -un "$owner" 2>/dev/null); then
    home=$(getent passwd "$owner" | cut -d: -f6)
    groups=--init-groups
  else
    name=$owner
    home=$PWD
    groups=--clear-groups
  fi
  echo "$script: the build steps run as the checkout's owner, $name"
  exec setpriv --reuid="$owner" --regid="$group" "$groups" \
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
    HOME="$home" USER="$name" LOGNAME="$name" bash "scripts/$script" "$@"
}

# Stops when a build folder holds files that are not the user's, such as those an earlier run as root left: the
# build could not write over them. Names the folder and what to do.
check_build_folders() {
  local folder other
  [[ $(id -u) -ne 0 ]] || return 0
  for folder in "$@"; do
    [[ -e $folder ]] || continue
    other=$(find "$folder" ! -user "$(id -u)" -print -quit 2>/dev/null || true)
    if [[ -n $other ]]; then
      echo "$script: $folder holds files of $(stat -c %U "$other") (such as $other), which a run as that user left;" \
        "remove it once with 'sudo rm -rf $folder' and run this again as yourself" >&2
      exit 1
    fi
  done
}

# The compiler launcher every build of the scripts compiles through: ccache when it is installed, else nothing. Its
# cache is ccache's own, in the user's cache folder and bounded in size (5 GB unless the user's ccache.conf says
# otherwise). Paths under FOLDER are hashed relative to it and the build folder is left out of the hash, so that a
# fresh clone anywhere finds what another clone compiled; the sloppiness lets it cache files compiled with a
# precompiled header. A hit hashes every file the compile read, the precompiled header of some 170 MB among them; the
# inode cache lets the compiles of one build hash it once, which halves the time of a build whose files all hit. The
# settings live in the launcher itself, so a later `cmake --build` by hand hits the same cache. Sets the array
# `compiler_cache` to CMake options. Called as:
# use_compiler_cache FOLDER
use_compiler_cache() {
  local launcher
  compiler_cache=()
  command -v ccache >/dev/null || return 0
  launcher="$(command -v env);CCACHE_BASEDIR=$1;CCACHE_NOHASHDIR=true;CCACHE_INODECACHE=true"
  launcher+=";CCACHE_SLOPPINESS=pch_defines,time_macros;$(command -v ccache)"
  compiler_cache=("-DCMAKE_C_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
}

# The version of the host's Qt, such as 6.4.2: the Windows Qt is built from the same sources.
host_qt_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//'
}

# Where scripts/build-qt-windows installs the static Qt for mingw-w64: HOARVALE_WINDOWS_QT_DIR, or a folder of the
# user's cache named for the version.
windows_qt_dir() {
  echo "${HOARVALE_WINDOWS_QT_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/hoarvale/qt-$(host_qt_version)-mingw-w64-static}"
}

# True when FOLDER holds a Windows Qt whose build and install ran to the end.
windows_qt_ready() {
  [[ -f $1/.hoarvale-complete && -f $1/lib/cmake/Qt6/Qt6Config.cmake ]]
}

# Starts Xvfb on a free display for this run, with its log in FOLDER, and exports DISPLAY; the caller stops it by
# the process id left in `xvfb`. Stops the script when the display does not come up. Called as:
# start_virtual_display FOLDER
start_virtual_display() {
  local folder=$1
  # Xvfb takes a free display itself and writes its number once it accepts connections.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $folder/display ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $folder/display ]]; then
    echo "$script: Xvfb did not start:" >&2
    cat "$folder/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=:$(head -1 "$folder/display")
}

# Waits until a window whose title matches PATTERN shows on the display and sets `window` to its id; stops the
# script when the process PID ends first or LIMIT seconds pass. Called as: wait_for_window PID PATTERN LIMIT
wait_for_window() {
  local pid=$1 pattern=$2 limit=$3 started=$SECONDS
  window=
  until window=$(xdotool search --name "$pattern" 2>/dev/null | head -1) && [[ -n $window ]]; do
    kill -0 "$pid" 2>/dev/null || { echo "$script: the program ended before its window appeared" >&2; exit 1; }
    ((SECONDS - started < limit)) || { echo "$script: no window appeared within $limit s" >&2; exit 1; }
    sleep 0.2
  done
}
