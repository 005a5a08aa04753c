#!/usr/bin/env bash
# COM ports for a Windows program under Wine: each is a link in the prefix's
# dosdevices folder (comN) to a serial device of this machine. The links are
# made, the command is run, and when it ends the links and any pseudo-
# terminal pairs made for them are removed.
#
#   tools/com-links.sh [--com N=DEVICE]... [--] COMMAND [ARGUMENTS...]
#
# --com N=DEVICE links COM N (1-256) to DEVICE, a character device such as
# /dev/ttyUSB0; --com N=pty links it to one end of a new pseudo-terminal
# pair. Without --com, COM 1 is linked to the first USB serial adapter
# (/dev/ttyUSB*, then /dev/ttyACM*), or, when there is none, to a new pair.
# For each pair the script prints
#   COMN: the client's end of the line is /dev/pts/M
# so that an emulator of the client can open the other end; a socat process
# joins the two ends and holds them while the command runs.
#
# WINEPREFIX names the prefix (tools/wine-env.sh sets it). The exit status is
# the command's.
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ]; then
  echo "com-links.sh: WINEPREFIX is not set" >&2
  exit 2
fi
devices="$WINEPREFIX/dosdevices"
mkdir -p "$devices"

links=()    # the comN links made
restores=() # "link target" of the links they replaced, put back at the end
holders=()  # the socat processes joining pairs
held=()     # descriptors of this script on the pairs' ends
scratch="$(mktemp -d "${TMPDIR:-/tmp}/com-links.XXXXXX")"

cleanup() {
  for link in "${links[@]}"; do rm -f "$link"; done
  for restore in "${restores[@]}"; do ln -sfn "${restore#* }" "${restore%% *}"; done
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${holders[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

usage() {
  echo "usage: com-links.sh [--com N=DEVICE|N=pty]... [--] COMMAND [ARGUMENTS...]" >&2
  exit 2
}

# Links COM $1 to the device $2; an earlier link of that number (such as
# Wine's own to /dev/ttyS0) is put back at the end.
link_com() {
  local link="$devices/com$1"
  if [ -L "$link" ]; then restores+=("$link $(readlink "$link")"); fi
  rm -f "$link"
  ln -s "$2" "$link"
  links+=("$link")
}

# Makes a pseudo-terminal pair for COM $1: the program's end is linked, the
# client's end printed.
link_new_pair() {
  local n="$1" program_end="$scratch/com$1-program" client_end="$scratch/com$1-client"
  socat "pty,raw,echo=0,link=$program_end" "pty,raw,echo=0,link=$client_end" </dev/null &
  holders+=("$!")
  for _ in $(seq 200); do
    [ -e "$program_end" ] && [ -e "$client_end" ] && break
    kill -0 "$!" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -e "$program_end" ] || [ ! -e "$client_end" ]; then
    echo "com-links.sh: socat made no pseudo-terminal pair for COM$n" >&2
    exit 1
  fi
  # A pseudo-terminal whose last user closes it hangs up, and socat ends
  # there: this script keeps both ends open, so that the program may close
  # and open its port again, and the emulator its end.
  local fd
  exec {fd}<>"$program_end"
  held+=("$fd")
  exec {fd}<>"$client_end"
  held+=("$fd")
  link_com "$n" "$(readlink -f "$program_end")"
  echo "COM$n: the client's end of the line is $(readlink -f "$client_end")"
}

requests=()
while [ $# -gt 0 ]; do
  case "$1" in
    --com) [ $# -ge 2 ] || usage; requests+=("$2"); shift 2 ;;
    --com=*) requests+=("${1#--com=}"); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage

if [ ${#requests[@]} -eq 0 ]; then
  first_device="$(ls /dev/ttyUSB* /dev/ttyACM* 2>/dev/null | head -n 1 || true)"
  requests=("1=${first_device:-pty}")
fi
for request in "${requests[@]}"; do
  n="${request%%=*}"
  device="${request#*=}"
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -lt 1 ] || [ "$n" -gt 256 ] || [ "$request" = "$n" ]; then
    echo "com-links.sh: --com takes N=DEVICE with N from 1 to 256, not '$request'" >&2
    exit 2
  fi
  if [ "$device" = pty ]; then
    link_new_pair "$n"
  elif [ -c "$device" ]; then
    link_com "$n" "$(readlink -f "$device")"
    echo "COM$n: $device"
  else
    echo "com-links.sh: $device is not a serial device" >&2
    exit 2
  fi
done

# The command runs as a child, so that the links outlive it no longer than
# needed; a stop request to this script ends it too.
(
  for fd in "${held[@]}"; do exec {fd}<&-; done
  exec "$@"
) <&0 &
command_pid=$!
trap 'kill "$command_pid" 2>/dev/null || true; exit 143' TERM
trap 'kill "$command_pid" 2>/dev/null || true; exit 130' INT
status=0
wait "$command_pid" || status=$?
exit "$status"
