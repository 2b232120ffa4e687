# Whether the program can open a window, for script/run (which sources this file) and the
# installed launcher (which carries a copy of it). POSIX sh.
#
# Without an X server SDL does not fail: it falls back to drawing coloured text over the terminal.
# So a missing display is caught before anything starts. A driver chosen in SDL_VIDEODRIVER is
# the user's choice and passes. A local display (":N", ":N.S", "unix:N") must have its server's
# socket, in the file system or under Linux's abstract name, which Xlib tries first; a display on
# another host cannot be checked without connecting to it, and passes.

# Prints why no window can be opened and returns 0, or prints nothing and returns 1.
series_display_missing() {
  if [ -n "${SDL_VIDEODRIVER:-}" ]; then return 1; fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "DISPLAY is not set"
    return 0
  fi
  series_rest=${DISPLAY#unix}
  case "$series_rest" in
    :*) ;;
    *) return 1 ;;
  esac
  series_rest=${series_rest#:}
  series_number=${series_rest%%.*}
  case "$series_number" in
    "" | *[!0-9]*) return 1 ;;
  esac
  series_socket=/tmp/.X11-unix/X$series_number
  if [ -S "$series_socket" ]; then return 1; fi
  if grep -q " @$series_socket\$" /proc/net/unix 2>/dev/null; then return 1; fi
  echo "DISPLAY is $DISPLAY, but no X server listens on $series_socket"
  return 0
}

# Ends the calling script with status 1 and says how to run `command` under a virtual X server,
# unless a window can be opened. `name` starts the message.
series_require_display() {
  series_why=$(series_display_missing) || return 0
  echo "$1: no display ($series_why)" >&2
  echo "To run it under a virtual X server: xvfb-run -a $2 (Debian's xvfb package)" >&2
  exit 1
}
