#!/usr/bin/env python3
"""Real pointer and key input on the X display through the XTEST extension, and a comparison
of two saved Xvfb screens. Only the standard library and the X client libraries are used.

    xinput.py click X Y [BUTTON]      press and release BUTTON (1 left, 3 right) at (X, Y)
    xinput.py key KEYSYM              press and release a key, for example Escape
    xinput.py same A.xwd B.xwd X Y W H   exit 0 when the rectangle is identical in both screens
"""

import ctypes
import ctypes.util
import sys
import time

import xwd_to_png


def display():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    handle = x11.XOpenDisplay(None)
    if not handle:
        raise SystemExit("cannot open the X display")
    for f in (x11.XFlush, x11.XCloseDisplay):
        f.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return x11, xtst, handle


def click(x, y, button):
    x11, xtst, d = display()
    xtst.XTestFakeMotionEvent(d, -1, x, y, 0)
    x11.XSync(d, 0)
    time.sleep(0.15)
    xtst.XTestFakeButtonEvent(d, button, 1, 0)
    x11.XSync(d, 0)
    time.sleep(0.1)
    xtst.XTestFakeButtonEvent(d, button, 0, 0)
    x11.XSync(d, 0)
    x11.XCloseDisplay(d)


def key(name):
    x11, xtst, d = display()
    code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(name.encode()))
    xtst.XTestFakeKeyEvent(d, code, 1, 0)
    xtst.XTestFakeKeyEvent(d, code, 0, 0)
    x11.XSync(d, 0)
    x11.XCloseDisplay(d)


def same(a, b, rect):
    _, _, rows_a = xwd_to_png.to_rgb_rows(xwd_to_png.read_xwd(a), rect)
    _, _, rows_b = xwd_to_png.to_rgb_rows(xwd_to_png.read_xwd(b), rect)
    return rows_a == rows_b


def main(argv):
    if len(argv) >= 4 and argv[1] == "click":
        click(int(argv[2]), int(argv[3]), int(argv[4]) if len(argv) > 4 else 1)
        return 0
    if len(argv) == 3 and argv[1] == "key":
        key(argv[2])
        return 0
    if len(argv) == 8 and argv[1] == "same":
        return 0 if same(argv[2], argv[3], tuple(int(v) for v in argv[4:8])) else 1
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
