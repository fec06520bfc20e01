#!/usr/bin/env bash
# Opens the Standalone plug-in under a virtual display, waits for its window, writes a
# screenshot of the editor, quits the program as Ctrl+C would and checks that it exits cleanly.
# On the way it clicks like a user (real X input, through xdotool): the product name brings the
# About page up, a click on it sends it back, a right-button click on the art opens the
# settings menu (so does one on the bottom bar, but not one on the About page), and a click on
# the program selector opens its list. Every step waits for what it checks, up to a time limit,
# so a loaded machine makes the test slower, not different.
#   run_standalone.sh STANDALONE_PROGRAM SCREENSHOT.png
# Exit status 77 (a skip for ctest) when xvfb-run, xdotool or ImageMagick is missing, or the
# program was not built.
set -u

skip=77
program="${1:?Standalone program}"
screenshot="${2:?screenshot file}"

if [ -z "${LUMORA_INSIDE_XVFB:-}" ]; then
    for tool in xvfb-run xauth xdotool import identify; do
        if ! command -v "$tool" > /dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit $skip
        fi
    done
    if [ ! -x "$program" ]; then
        echo "SKIP: $program has not been built"
        exit $skip
    fi

    LUMORA_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1400x500x24" bash ${LUMORA_TRACE:+-x} "$0" "$@"
    exit $?
fi

# Inside the virtual display from here on. The program's settings go to a private HOME.
home="$(mktemp -d)"
export HOME="$home"
log="$home/standalone.log"

# An AddressSanitizer build: JUCE opens the X libraries itself and closes them at exit, after
# which LeakSanitizer would take what Xlib's globals still hold for leaks it cannot even name.
# Loaded with the program (the sanitizer's runtime first), libX11 stays mapped to the end.
launch=("$program")
asan_runtime="$(ldd "$program" 2> /dev/null | awk '/libasan\.so/ { print $3 }')"
[ -n "$asan_runtime" ] && launch=(env "LD_PRELOAD=$asan_runtime libX11.so.6" "$program")

"${launch[@]}" > "$log" 2>&1 &
pid=$!

fail()
{
    echo "FAIL: $*"
    kill -KILL "$pid" 2> /dev/null
    sed 's/^/  program: /' "$log"
    rm -rf "$home"
    exit 1
}

# Waits up to the given seconds for a condition (a command) to hold.
within()
{
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The window: viewable, named Lumora-20C and at least the editor's size; sets X, Y, WIDTH, HEIGHT.
window_shown()
{
    kill -0 "$pid" 2> /dev/null || fail "the program exited before showing its window"
    local id
    id="$(xdotool search --onlyvisible --name '^Lumora-20C$' 2> /dev/null | head -n 1)"
    [ -n "$id" ] && eval "$(xdotool getwindowgeometry --shell "$id")" && [ "$WIDTH" -ge 1280 ] && [ "$HEIGHT" -ge 379 ]
}
within 60 window_shown || fail "no viewable window named Lumora-20C of at least 1280 x 379 appeared"
echo "window at ($X, $Y), $WIDTH x $HEIGHT"

# The editor fills the bottom 1280 x 379 inside JUCE's window frame (the title bar and a
# notification bar may sit above it). Positions below are the editor's own.
frame=$(((WIDTH - 1280) / 2))
ex=$((X + frame))
ey=$((Y + HEIGHT - frame - 379))

# The pixels of a rectangle of the editor (x y width height) as raw RGB, which compares byte
# for byte.
grab() { import -window root -crop "${3}x${4}+$((ex + $1))+$((ey + $2))" -depth 8 "rgb:$5"; }
editor_now() { grab 0 0 1280 379 "$1"; }
label_now() { grab 1140 15 117 14 "$1"; }

# Painted: not (nearly) one colour, and the same in two grabs one after the other.
painted()
{
    editor_now "$home/previous.rgb" && editor_now "$home/first.rgb" && cmp -s "$home/previous.rgb" "$home/first.rgb" \
        && [ "$(identify -size 1280x379 -depth 8 -format %k "rgb:$home/first.rgb")" -gt 16 ]
}
within 30 painted || fail "the editor was not painted"
kill -0 "$pid" 2> /dev/null || fail "the program exited while its window was open"
label_now "$home/first-label.rgb"

import -window root -crop "1280x379+$ex+$ey" "$screenshot" || fail "no screenshot could be written"
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "${screenshot%.png}-window.png" || fail "no screenshot could be written"
echo "$screenshot: 1280 x 379"

click() { xdotool mousemove "$((ex + $1))" "$((ey + $2))" click "$3" || fail "no X input"; }
key() { xdotool key "$1" || fail "no X input"; }
menu_open() { [ -n "$(xdotool search --onlyvisible --name '^menu$' 2> /dev/null)" ]; }
menu_closed() { ! menu_open; }
label_differs() { label_now "$home/label.rgb" && ! cmp -s "$home/first-label.rgb" "$home/label.rgb"; }
editor_as_first() { editor_now "$home/editor.rgb" && cmp -s "$home/first.rgb" "$home/editor.rgb"; }
editor_as_first_or_menu() { menu_open || editor_as_first; }

click 1057 280 1
within 20 label_differs || fail "a click on the product name did not bring up the About page"
click 600 200 1
within 20 editor_as_first || fail "a click on the About page did not send it back"
# The editor opens its menu in the same mouse event, so it would be showing by now.
menu_open && fail "a left-button click on the art opened the settings menu"
click 600 200 3
within 20 menu_open || fail "a right-button click on the art did not open the settings menu"
key Escape
within 20 menu_closed || fail "Escape did not close the settings menu"
click 500 365 3
within 20 menu_open || fail "a right-button click on the bottom bar did not open the settings menu"
key Escape
within 20 menu_closed || fail "Escape did not close the settings menu"
click 1057 280 1
within 20 label_differs || fail "a second click on the product name did not bring up the About page"
# A click on the version label must leave the page in front; the right-button click after it,
# handled after it, then sends the page back. Had the label's click sent the page back, that
# right-button click would land on the art and open the settings menu.
click 1190 22 1
click 300 300 3
within 20 editor_as_first_or_menu || fail "a right-button click on the About page did not send it back"
menu_open && fail "a click on the version label sent the About page back, or a right-button click on the page opened the settings menu"
within 20 editor_as_first || fail "a right-button click on the About page did not send it back"
click 840 361 1
within 20 menu_open || fail "a click on the program selector did not open its list"
key Escape
within 20 menu_closed || fail "Escape did not close the program list"
echo "About page, settings menu and program list answer the mouse"

# JUCE quits its application on SIGINT.
kill -INT "$pid"
program_gone() { ! kill -0 "$pid" 2> /dev/null; }
within 20 program_gone || fail "the program did not quit within 20 s"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
grep -q "Leaked objects" "$log" && fail "the program reported leaked objects"

echo "PASS: window shown, screenshot in $screenshot, clean exit"
rm -rf "$home"
exit 0
