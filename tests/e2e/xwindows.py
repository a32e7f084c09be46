#!/usr/bin/python3
"""Lists windows of the X display (DISPLAY), one per line:
id width height x y map-state, with x y on the root and the map state in
xwininfo's words (IsViewable, IsUnviewable, IsUnMapped).

  xwindows.py INSTANCE CLASS   the windows anywhere in the tree whose WM_CLASS is that pair
  xwindows.py --top            the top-level windows (the root's children)

The server is grabbed while the tree is walked, so the listing is one moment
of it; a window that is gone when it is looked at (destroyed before the grab)
is left out, with what was below it, and does not end the walk.
Exits 1 when the display cannot be opened.
"""
import sys

from Xlib import X, display, error

STATES = {X.IsUnmapped: "IsUnMapped", X.IsUnviewable: "IsUnviewable", X.IsViewable: "IsViewable"}


def line(root, window):
    """The window's line, or None when it is gone."""
    try:
        geometry = window.get_geometry()
        state = window.get_attributes().map_state
        origin = window.translate_coords(root, 0, 0)
    except error.XError:
        return None
    # translate_coords gives where the root's origin is in the window.
    return f"0x{window.id:x} {geometry.width} {geometry.height} {-origin.x} {-origin.y} {STATES[state]}"


def children(window):
    try:
        return window.query_tree().children
    except error.XError:
        return []


def matching(window, wanted, found):
    try:
        wm_class = window.get_wm_class()
    except error.XError:
        return
    if wm_class == wanted:
        found.append(window)
    for child in children(window):
        matching(child, wanted, found)


def main():
    try:
        d = display.Display()
    except (error.DisplayError, error.DisplayConnectionError) as e:
        print(f"xwindows: {e}", file=sys.stderr)
        return 1
    # Errors come as exceptions from calls with a reply; the rest are not ours.
    d.set_error_handler(lambda *_: None)
    root = d.screen().root
    d.grab_server()
    try:
        if sys.argv[1:] == ["--top"]:
            windows = children(root)
        elif len(sys.argv) == 3:
            windows = []
            for child in children(root):
                matching(child, (sys.argv[1], sys.argv[2]), windows)
        else:
            print(__doc__, file=sys.stderr)
            return 2
        lines = [line(root, w) for w in windows]
    finally:
        d.ungrab_server()
        d.sync()
    for text in lines:
        if text:
            print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
