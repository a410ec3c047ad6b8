# Shared by the scripts: the build folder, and a Wine prefix, Xvfb display and wineserver for it.
# Source it; it defines functions only.

crale_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

crale_build_dir() { echo "${CRALE_BUILD_DIR:-$(crale_root)/build}"; }

# Configures a new build folder (CRALE_UNITY=1: unity build, as CI builds).
crale_configure() {
  local root build unity=OFF
  root=$(crale_root); build=$(crale_build_dir)
  [ -n "${CRALE_UNITY:-}" ] && [ "${CRALE_UNITY}" != 0 ] && unity=ON
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCRALE_UNITY="$unity" >/dev/null
  fi
}

crale_build() {
  local build
  build=$(crale_build_dir)
  cmake --build "$build" -- -k 0 ${CRALE_BUILD_JOBS:+-j "$CRALE_BUILD_JOBS"} >"$build/build.log" 2>&1 || { grep -E "error|Error|FAILED" -A3 "$build/build.log" | head -80; echo "build failed: $build/build.log" >&2; return 1; }
}

crale_configure_build() {
  crale_configure && crale_build
}

# Exports the Wine environment for a build folder.
crale_wine_env() {
  local build=$1
  export WINEPREFIX="$build/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export XDG_CONFIG_HOME="$build/xdg"
  export CRALE_BUILD_DIR="$build"
}

# Creates the prefix once: fonts, font substitutes, no crash dialog, a null sound device.
crale_wine_prefix() {
  local build=$1
  crale_wine_env "$build"
  [ -f "$WINEPREFIX/.crale-ready" ] && return 0
  mkdir -p "$XDG_CONFIG_HOME/alsa"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$XDG_CONFIG_HOME/alsa/asoundrc"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  cp -n /usr/share/fonts/truetype/liberation/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  local reg="$build/crale-prefix.reg"
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
"Microsoft Sans Serif"="Tahoma"
"Segoe UI"="Tahoma"
"MS Shell Dlg"="Tahoma"
"MS Shell Dlg 2"="Tahoma"
REG
  wine regedit /S "$reg" >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.crale-ready"
}

# Whether Wine leaves windows to a window manager (Y) or not (N). On our own virtual screen there is none, and
# Wine would wait two seconds for one at every window that is hidden or destroyed.
crale_wine_managed() {
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f >/dev/null 2>&1 </dev/null || true
}

# Starts one Xvfb (unless a display is set) and a persistent wineserver whose services do not hold a pipe.
crale_wine_session() {
  local build=$1
  crale_wine_prefix "$build"
  if [ -z "${DISPLAY:-}" ]; then
    local fd="$build/xvfb.fd"
    rm -f "$fd"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd" >"$build/xvfb.log" 2>&1 &
    CRALE_XVFB_PID=$!
    for _ in $(seq 1 100); do [ -s "$fd" ] && break; sleep 0.1; done
    [ -s "$fd" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$fd")"
  fi
  wineserver -p
  wine wineboot >/dev/null 2>&1 </dev/null || true
  if [ -n "${CRALE_XVFB_PID:-}" ]; then crale_wine_managed N; else crale_wine_managed Y; fi
}

crale_wine_session_end() {
  wineserver -k 2>/dev/null || true
  [ -n "${CRALE_XVFB_PID:-}" ] && kill "$CRALE_XVFB_PID" 2>/dev/null || true
}
