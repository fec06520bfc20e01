#!/usr/bin/env bash
# Opens the Standalone plug-in under a virtual display, waits for its window, writes a
# screenshot of the editor, quits the program as Ctrl+C would and checks that it exits cleanly.
# On the way it clicks like a user (real X input through XTEST): the product name brings the
# About page up, a click on it sends it back, a right-button click on the art opens the
# settings menu (so does one on the bottom bar, but not one on the About page), and a click on
# the program selector opens its list.
#   run_standalone.sh STANDALONE_PROGRAM SCREENSHOT.png
# Exit status 77 (a skip for ctest) when xvfb-run or another tool is missing, or the program
# was not built.
set -u

skip=77
program="${1:?Standalone program}"
screenshot="${2:?screenshot file}"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${LUMORA_INSIDE_XVFB:-}" ]; then
    for tool in xvfb-run xauth xwininfo python3; do
        if ! command -v "$tool" > /dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit $skip
        fi
    done
    if ! python3 -c 'import ctypes.util, sys; sys.exit(0 if ctypes.util.find_library("Xtst") else 1)'; then
        echo "SKIP: the XTEST client library (libXtst) is not installed"
        exit $skip
    fi
    if [ ! -x "$program" ]; then
        echo "SKIP: $program has not been built"
        exit $skip
    fi

    # Xvfb keeps its screen as an XWD file in this folder: the screenshot needs no other tool.
    fbdir="$(mktemp -d)"
    trap 'rm -rf "$fbdir"' EXIT
    LUMORA_INSIDE_XVFB=1 LUMORA_FBDIR="$fbdir" \
        xvfb-run -a -s "-screen 0 1400x500x24 -fbdir $fbdir" bash ${LUMORA_TRACE:+-x} "$0" "$@"
    exit $?
fi

# Inside the virtual display from here on. The program's settings go to a private HOME.
home="$(mktemp -d)"
export HOME="$home"
log="$home/standalone.log"

"$program" > "$log" 2>&1 &
pid=$!

fail()
{
    echo "FAIL: $*"
    kill -KILL "$pid" 2> /dev/null
    sed 's/^/  program: /' "$log"
    rm -rf "$home"
    exit 1
}

value() { echo "$geometry" | sed -n "s/^ *$1: *\(-\?[0-9]*\).*/\1/p" | head -n 1; }

# Wait (up to 30 s) for the window to be mapped at its full size, then let it paint.
geometry=""
shown=""
for _ in $(seq 1 150); do
    kill -0 "$pid" 2> /dev/null || fail "the program exited before showing its window"
    # xwininfo -name does not match the UTF-8 window names that JUCE sets; the tree lists them.
    id="$(xwininfo -root -tree 2> /dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Lumora-20C": .*/\1/p' | head -n 1)"
    if [ -n "$id" ] && geometry="$(xwininfo -id "$id" 2> /dev/null)" \
        && echo "$geometry" | grep -q "Map State: IsViewable" \
        && [ "$(value "Width")" -ge 1280 ] && [ "$(value "Height")" -ge 379 ]; then
        shown=yes
        break
    fi
    sleep 0.2
done
[ -n "$shown" ] || fail "no viewable window named Lumora-20C of at least 1280 x 379 appeared"

x="$(value "Absolute upper-left X")"
y="$(value "Absolute upper-left Y")"
width="$(value "Width")"
height="$(value "Height")"
echo "window at ($x, $y), $width x $height"

sleep 2
kill -0 "$pid" 2> /dev/null || fail "the program exited while its window was open"

# The editor fills the bottom 1280 x 379 inside JUCE's window frame (the title bar and a
# notification bar may sit above it).
frame=$(((width - 1280) / 2))
ex=$((x + frame))
ey=$((y + height - frame - 379))
python3 "$here/xwd_to_png.py" "$LUMORA_FBDIR/Xvfb_screen0" "$screenshot" "$ex" "$ey" 1280 379
python3 "$here/xwd_to_png.py" "$LUMORA_FBDIR/Xvfb_screen0" "${screenshot%.png}-window.png" \
    "$x" "$y" "$width" "$height" > /dev/null
case $? in
    0) ;;
    2) fail "the screenshot is blank" ;;
    *) fail "no screenshot could be written" ;;
esac

screen="$LUMORA_FBDIR/Xvfb_screen0"
cp "$screen" "$home/first.xwd"

click() { python3 "$here/xinput.py" click "$((ex + $1))" "$((ey + $2))" "$3" || fail "no X input"; }
menu_open() { xwininfo -root -tree 2> /dev/null | grep -q '^ *0x[0-9a-f]* "menu": '; }
# Waits up to 10 s (a loaded machine) for a condition (a command) to hold.
eventually()
{
    for _ in $(seq 1 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
label_differs() { ! python3 "$here/xinput.py" same "$home/first.xwd" "$screen" "$((ex + 1140))" "$((ey + 15))" 117 14; }
editor_as_first() { python3 "$here/xinput.py" same "$home/first.xwd" "$screen" "$ex" "$ey" 1280 379; }
menu_closed() { ! menu_open; }

click 1057 280 1
eventually label_differs || fail "a click on the product name did not bring up the About page"
click 600 200 1
eventually editor_as_first || fail "a click on the About page did not send it back"
menu_open && fail "a left-button click on the art opened the settings menu"
click 600 200 3
eventually menu_open || fail "a right-button click on the art did not open the settings menu"
python3 "$here/xinput.py" key Escape
eventually menu_closed || fail "Escape did not close the settings menu"
click 500 365 3
eventually menu_open || fail "a right-button click on the bottom bar did not open the settings menu"
python3 "$here/xinput.py" key Escape
eventually menu_closed || fail "Escape did not close the settings menu"
click 1057 280 1
eventually label_differs || fail "a second click on the product name did not bring up the About page"
click 1190 22 1
sleep 0.5
label_differs || fail "a click on the version label sent the About page back"
click 300 300 3
eventually editor_as_first || fail "a right-button click on the About page did not send it back"
sleep 0.3
menu_open && fail "a right-button click on the About page opened the settings menu"
click 840 361 1
eventually menu_open || fail "a click on the program selector did not open its list"
python3 "$here/xinput.py" key Escape
eventually menu_closed || fail "Escape did not close the program list"
echo "About page, settings menu and program list answer the mouse"

# JUCE quits its application on SIGINT.
kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "the program did not quit within 10 s"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
grep -q "Leaked objects" "$log" && fail "the program reported leaked objects"

echo "PASS: window shown, screenshot in $screenshot, clean exit"
rm -rf "$home"
exit 0
