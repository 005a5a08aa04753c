# Sourced by test.sh and run.sh: a private Wine prefix under build/win and a
# display (Xvfb is started when none is set).
export WINEPREFIX="${WINEPREFIX:-$root/build/win/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  # A server is running when the process named in its lock file is alive; a
  # socket left by a server that died does not count.
  xvfb_pid="$(tr -d ' ' </tmp/.X77-lock 2>/dev/null || true)"
  if [ -z "$xvfb_pid" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    rm -f /tmp/.X77-lock /tmp/.X11-unix/X77
    Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 100); do
      [ -e /tmp/.X11-unix/X77 ] && break
      sleep 0.1
    done
  fi
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
