#!/usr/bin/python3
"""Reads the program's accessibility tree as a screen reader does, over AT-SPI.

  atspi_read.py grid      the grid's name and its first rows, a line per row
  atspi_read.py controls  role and name of each named control that is showing
  atspi_read.py menu      the items of the open popup menu
  atspi_read.py tip       role and text of the tip the application shows
  atspi_read.py unnamed   nodes that are showing but have neither name nor children

Exits 1 when the program is not on the bus.
"""
import sys

import pyatspi


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower() == "kelvorane":
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main():
    app = program()
    if app is None:
        print("no application named kelvorane on the bus")
        return 1
    what = sys.argv[1]
    if what == "grid":
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_TABLE and showing(node):
                table = node.queryTable()
                print(f"table: {node.name}")
                for row in range(min(table.nRows, 5)):
                    cells = [table.getAccessibleAt(row, col).name for col in range(table.nColumns)]
                    print("|".join(cells))
                return 0
        print("no table showing")
        return 1
    if what == "controls":
        for node in walk(app):
            if node.name and showing(node) and node.getRole() != pyatspi.ROLE_TABLE_CELL:
                print(f"{node.getRoleName()}: {node.name}")
        return 0
    if what == "menu":
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_POPUP_MENU and showing(node):
                for item in node:
                    print(item.name)
                return 0
        print("no menu showing")
        return 1
    if what == "tip":
        # The application's own child, as a reader finds a tip that belongs
        # to no window.
        for node in app:
            if node is not None and node.getRole() == pyatspi.ROLE_TOOL_TIP and showing(node):
                print(f"{node.getRoleName()}: {node.name}")
                return 0
        print("no tip showing")
        return 1
    if what == "unnamed":
        for node in walk(app):
            if showing(node) and not node.name and node.childCount == 0 and node.getRole() not in (
                    pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT):
                parent = node.parent
                print(f"{node.getRoleName()} in {parent.getRoleName() if parent else '-'} {parent.name if parent else ''}")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
