#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the libretro core in Debian's RetroArch beside the window host,
# all at once, each under a virtual X server of its own on two cores of its
# own (taskset), so that they share the machine's load:
# - CPU: RetroArch with the core, and the window host, in the first carol
#   (device 5, then Enter on the menu): user and system seconds of the
#   program and of its X server over the same 30 s, 22 s to 52 s after each
#   started, and of each thread of the program;
# - pace: the whole show in RetroArch at its own pace, the presses of
#   docs/whole-show.keys played in as the pad's (Select on the device
#   screen, Start, Down and A on the menu): retro_run calls counted from
#   outside the core (run_counter.c) against the retraces the recorder
#   needs for the same keys, and the gaps between calls that a 70.086 Hz
#   display would show as a picture held twice or one never shown.
# Under a virtual X server nothing waits for a display's refresh, so
# RetroArch keeps the core's 70.086 frames a second by its own clock
# (vrr_runloop_enable). Takes about six and a half minutes.
#   platform/libretro/measure/measure_frontend.sh [BUILD_DIR]
# (BUILD_DIR: an optimised build with xmasdemo, xmasdemo-record and the
# core built; default build/). RETROARCH_CPUS, WINDOW_CPUS and SHOW_CPUS
# choose the cores (default 2,3 4,5 6,7).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
self=$here/$(basename "$0")
top=$(cd "$here/../../.." && pwd)
if [[ ${1:-} == --cpu ]]; then
  work=$3 build=$4
else
  build=$(cd "${1:-$top/build}" && pwd)
  work=$build/platform/libretro/measure
fi

# One program under its own X server: prints its CPU and its threads'.
# The script runs itself for it inside xvfb-run, with --cpu NAME WORK BUILD.
measure_cpu() {
  local name=$1 pid xpid t0
  t0=$(date +%s.%N)
  xpid=$(pgrep -f "Xvfb $DISPLAY " | head -1)
  if [[ $name == retroarch ]]; then
    retroarch --config "$work/retroarch.cfg" -L "$build/xmasdemo_libretro.so" -P "$work/carol/pad.bsv" \
      --max-frames 4200 >"$work/retroarch_carol.log" 2>&1 &
    pid=$!
  else
    (cd "$build/run" && SDL_AUDIODRIVER=dummy exec ../xmasdemo --scale 3) >"$work/window.log" 2>&1 &
    pid=$!
    sleep 7
    xdotool windowfocus "$(xdotool search --sync --onlyvisible --name . | head -1)"
    xdotool key 5
    sleep 10
    xdotool key Return
  fi
  sleep "$(echo "22 - ($(date +%s.%N) - $t0)" | bc)"
  local a b xa xb
  a=$(awk '{print $14 + $15}' /proc/$pid/stat)
  xa=$(awk '{print $14 + $15}' /proc/$xpid/stat)
  for t in /proc/$pid/task/*; do echo "$(basename "$t") $(tr ' ' _ <"$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done |
    sort >"$work/$name.threads_before"
  sleep 30
  b=$(awk '{print $14 + $15}' /proc/$pid/stat)
  xb=$(awk '{print $14 + $15}' /proc/$xpid/stat)
  for t in /proc/$pid/task/*; do echo "$(basename "$t") $(tr ' ' _ <"$t/comm") $(awk '{print $14 + $15}' "$t/stat")"; done |
    sort >"$work/$name.threads_after"
  local hz size
  hz=$(getconf CLK_TCK)
  size=$(xdotool search --onlyvisible --name . getwindowgeometry 2>/dev/null | awk '/Geometry/ {print $2; exit}')
  echo "$name ($size): $(echo "scale=2; ($b - $a) / $hz" | bc) s, its X server $(echo "scale=2; ($xb - $xa) / $hz" | bc) s;" \
    "threads: $(join "$work/$name.threads_before" "$work/$name.threads_after" |
      awk -v hz="$hz" '$5 > $3 {printf "%s %.2f s, ", $2, ($5 - $3) / hz}')"
  kill $pid
  wait $pid 2>/dev/null || true
}

for tool in retroarch xvfb-run xdotool taskset python3 cc bc; do
  command -v $tool >/dev/null || { echo "this needs $tool" >&2; exit 1; }
done
if [[ ${1:-} == --cpu ]]; then
  measure_cpu "$2"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work"/{home,runtime,system,show,carol}
chmod 700 "$work/runtime"
ln -s "$build/run" "$work/system/xmasdemo"
cc -O2 -shared -fPIC -o "$work/run_counter.so" "$here/run_counter.c" -ldl
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY

cat >"$work/retroarch.cfg" <<EOF
video_driver = "gl"
input_driver = "null"
input_joypad_driver = "null"
audio_driver = "null"
video_font_enable = "false"
menu_enable_widgets = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
vrr_runloop_enable = "true"
load_dummy_on_core_shutdown = "false"
system_directory = "$work/system"
EOF

rate=70.086
# The whole show's presses at the retraces of its keys; the device screen's
# at retrace 420, where it is up.
show_presses=420:SELECT:5
first=1
while read -r seconds key; do
  [[ -z "$seconds" || "$seconds" == \#* ]] && continue
  if ((first)); then first=0; continue; fi
  retrace=$(python3 -c "import math; print(math.ceil($seconds * $rate))")
  case $key in
    Down) button=DOWN ;;
    *) button=$([[ $show_presses == *START* ]] && echo A || echo START) ;;
  esac
  show_presses+=",$retrace:$button:$key"
done <"$top/docs/whole-show.keys"
python3 "$here/../pad_movie.py" "$work/show" 30000 ${show_presses//,/ } >/dev/null
python3 "$here/../pad_movie.py" "$work/carol" 4200 420:SELECT:5 1120:START:Enter >/dev/null

echo "$(nproc) cores; load before:$(uptime | sed 's/.*load average://')"
taskset -c "${SHOW_CPUS:-6,7}" xvfb-run -a -n 80 env LD_PRELOAD="$work/run_counter.so" RUN_COUNTER_OUT="$work/show/runs.txt" \
  retroarch --config "$work/retroarch.cfg" -L "$build/xmasdemo_libretro.so" -P "$work/show/pad.bsv" \
  --max-frames 30000 >"$work/retroarch_show.log" 2>&1 &
show=$!
taskset -c "${RETROARCH_CPUS:-2,3}" xvfb-run -a -n 82 "$self" --cpu retroarch "$work" "$build" >"$work/retroarch_cpu.txt" &
in_retroarch=$!
taskset -c "${WINDOW_CPUS:-4,5}" xvfb-run -a -n 84 -s "-screen 0 1280x1024x24" "$self" --cpu window "$work" "$build" \
  >"$work/window_cpu.txt" &
in_window=$!
wait $in_retroarch $in_window
echo "CPU over 30 s of the first carol, user + system:"
cat "$work/retroarch_cpu.txt" "$work/window_cpu.txt"
echo "load after the CPU runs:$(uptime | sed 's/.*load average://')"
wait $show || true
"$build/xmasdemo-record" --keys "$work/show/keys.txt" --out "$work/show/recording" --data "$build/run" >/dev/null 2>&1 || true
retraces=$(wc -l <"$work/show/recording/trace.txt")
echo "The whole show in RetroArch at its own pace (the recorder's show: frames 0 to $retraces):"
cat "$work/show/runs.txt"
grep -o 'Average monitor Hz.*' "$work/retroarch_show.log" || true
echo "load at the end:$(uptime | sed 's/.*load average://')"
