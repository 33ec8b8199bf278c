#!/bin/sh
# Builds the Debian package, checks what it holds, unpacks it into a scratch folder and plays
# the show from there: the unpacked program must find its modules relative to itself.
# Usage: package_test.sh BUILD_DIR SCRATCH VERSION MODULE...
set -eu
build=$1 scratch=$2 version=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch" && mkdir -p "$scratch"
timeout 300 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
set -- "$scratch"/package/*.deb "$@"
deb=$1
shift
[ -f "$deb" ] || fail "cpack made no .deb"
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" >"$scratch/contents"
expected="./usr/bin/unchained ./usr/share/man/man6/unchained.6.gz ./usr/share/applications/unchained.desktop
  ./usr/share/icons/hicolor/256x256/apps/unchained.png"
for module in "$@"; do expected="$expected ./usr/lib/unchained/$module.so"; done
for file in $expected; do
  grep -q " $file\$" "$scratch/contents" || fail "the package lacks $file"
done
grep -q '^-rwxr-xr-x .* \./usr/bin/unchained$' "$scratch/contents" || fail "the program is not executable"
[ "$(dpkg-deb -f "$deb" Package)" = unchained ] || fail "the package is not named unchained"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng libsdl2 libavcodec libavformat libavutil; do
  case "$depends" in *"$library"*) ;; *) fail "the package does not depend on $library: $depends" ;; esac
done

root="$(cd "$scratch" && pwd -P)/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/unchained"
[ "$("$program" --version)" = "unchained $version" ] || fail "--version of the unpacked program says $("$program" --version)"

# The manual page is the --help text: every term of it is in the page, rendered without warnings.
zcat "$root/usr/share/man/man6/unchained.6.gz" |
  groff -man -Tascii -ww -rLL=400n -rHY=0 -P-c -P-b -P-u 2>"$scratch/man.warnings" >"$scratch/man.txt"
[ ! -s "$scratch/man.warnings" ] || { cat "$scratch/man.warnings" >&2; fail "the manual page does not render cleanly"; }
"$program" --help | awk -F '  +' '/^  [^ ]/ { print $2 }' | sort -u >"$scratch/help.terms"
[ "$(wc -l <"$scratch/help.terms")" -gt 20 ] || fail "too few terms in --help"
while IFS= read -r term; do
  grep -qF -- "$term" "$scratch/man.txt" || fail "the manual page lacks \"$term\" from --help"
done <"$scratch/help.terms"

desktop="$root/usr/share/applications/unchained.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
[ "$(identify -format '%m %w %h' "$root/usr/share/icons/hicolor/256x256/apps/unchained.png")" = "PNG 256 256" ] ||
  fail "the icon is not a 256x256 PNG"

# The desktop entry's command, headless with Esc at each scene, plays the whole show to its end.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
set -- $exec_line
[ "$1" = unchained ] || fail "the desktop entry does not start unchained: $exec_line"
shift
keys=esc@1s,esc@dots+1s,esc@wobble+1s,esc@cube+1s,esc@balls+1s,esc@credits+1s,esc@water+1s,esc@endscroll+1s
timeout 300 "$program" --headless --keys "$keys" --trace "$scratch/show.jsonl" "$@" || fail "the desktop entry's command failed"
grep -q '"scene":"endscroll"' "$scratch/show.jsonl" || fail "the show did not reach its end scroll"
tail -n 1 "$scratch/show.jsonl" | grep -q '^{"end":true,"exit_code":0,' || fail "the show did not end with exit code 0"

# The video module loads from the unpacked tree: the video is opened before the show's first
# frame, so a show that halts at once still leaves its file (without the module: exit 2, no file).
status=0
timeout 300 "$program" --headless --video "$scratch/halted.mkv" NOT-THE-WORD >/dev/null 2>"$scratch/video.log" || status=$?
[ "$status" -eq 1 ] || { cat "$scratch/video.log" >&2; fail "the video run ended with $status, not the show's 1"; }
[ -s "$scratch/halted.mkv" ] || fail "the video run wrote no video"

# The window module loads from the unpacked tree: the desktop entry's command opens its window
# on a virtual display, and SIGTERM ends it.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
window=""
trap 'kill $xvfb $window 2>/dev/null || true' EXIT
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND is, false past the deadline
  deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
wait_for 30 grep -q '[0-9]' "$scratch/display" || fail "Xvfb did not start"
DISPLAY=":$(cat "$scratch/display")" "$program" --scale 1 "$@" 2>"$scratch/window.log" &
window=$!
window_loaded() { grep -qF "$root/usr/lib/unchained/unchained_window.so" "/proc/$window/maps" 2>/dev/null; }
wait_for 60 window_loaded || { cat "$scratch/window.log" >&2; fail "the window module was not loaded"; }
kill -TERM $window
window_ended() { ! kill -0 $window 2>/dev/null || grep -q '^State:.*zombie' "/proc/$window/status" 2>/dev/null; }
wait_for 30 window_ended || fail "the window did not end on SIGTERM"
status=0
wait $window || status=$?
[ "$status" -eq 143 ] || { cat "$scratch/window.log" >&2; fail "the window ended with $status, not SIGTERM's 143"; }
echo "the package installs and plays from $root"
