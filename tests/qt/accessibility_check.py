#!/usr/bin/env python3
"""Reads the running orvane window through AT-SPI as a screen reader does, and drives it the
same way: Browse is pressed, the names are set in the file dialog and Open pressed, then
Start Change. Checks every entry of both lists, in order, after each, and the accessible
name of every edit.

    accessibility_check.py FOLDER    (FOLDER: the program's working folder, with its files)
Exits 0 when every check holds; prints each failure."""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

failures = []
def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


def wait_for(what, find, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        found = find()
        if found:
            return found
        time.sleep(0.1)
    print("gave up waiting for", what, flush=True)
    sys.exit(2)


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        # A list's entries are read on their own; walking 1000s of them here is not needed.
        if child is not None and node.getRole() != pyatspi.ROLE_LIST:
            yield from walk(child, depth + 1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "orvane":
            return app
    return None


def find(root, role, name=None, startswith=None):
    for node in walk(root):
        if node.getRole() != role:
            continue
        if name is not None and node.name != name:
            continue
        if startswith is not None and not node.name.startswith(startswith):
            continue
        return node
    return None


def window_titled(app, prefix):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name.startswith(prefix):
            return window
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "SetFocus") or i == 0:
            action.doAction(i)
            return
    fail("no action on " + node.name)


def entries(list_node):
    items = []
    for i in range(list_node.childCount):
        item = list_node.getChildAtIndex(i)
        if item is None:
            fail("entry %d of %s cannot be read" % (i, list_node.name))
            items.append(None)
            continue
        if item.getRole() != pyatspi.ROLE_LIST_ITEM:
            fail("entry %d of %s has role %s" % (i, list_node.name, item.getRoleName()))
        items.append(item.name)
    return items


def lists(window):
    found = [node for node in walk(window) if node.getRole() == pyatspi.ROLE_LIST]
    # In the window's order: the selection list, then the result list.
    found.sort(key=lambda node: node.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)[0])
    return found


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check(what, got, expected):
    if got != expected:
        fail("%s: got %r, expected %r" % (what, got, expected))
    else:
        print("ok:", what, flush=True)


def main():
    folder = sys.argv[1]
    names = sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))
    app = wait_for("the program on the accessibility bus", application)
    window = wait_for("the window", lambda: window_titled(app, "Orvane Ver"))

    edits = [node for node in walk(window) if node.getRole() == pyatspi.ROLE_TEXT]
    check("the edits' accessible names", sorted(node.name for node in edits), sorted([
        "ディレクトリ", "ヘッダ文字列", "スタート番号", "拡張子のフィルタ", "拡張子名",
        "選択されたファイル数", "リネームされたファイル数", "Machine Name", "User Name"]))
    header = [node for node in edits if node.name == "ヘッダ文字列"]
    check("one edit named ヘッダ文字列", len(header), 1)

    selected, renamed = wait_for("the two lists", lambda: (lambda l: l if len(l) == 2 else None)(
        lists(window)))
    check("the lists' names", [selected.name, renamed.name],
          ["選択されたファイル数", "リネームされたファイル数"])
    check("the selection list is empty at start", entries(selected), [])

    press(find(window, pyatspi.ROLE_PUSH_BUTTON, name="参照"))
    picker = wait_for("the file dialog", lambda: window_titled(app, "変換処理ファイルの選択"))
    name_box = wait_for("the file name box", lambda: find(picker, pyatspi.ROLE_TEXT,
                                                          startswith="File name"))
    name_box.queryEditableText().setTextContents(" ".join('"%s"' % n for n in names))
    open_button = wait_for("Open", lambda: (lambda b: b if b is not None and
                                            b.getState().contains(pyatspi.STATE_ENABLED)
                                            else None)(
        find(picker, pyatspi.ROLE_PUSH_BUTTON, name="Open")))
    press(open_button)
    wait_for("the dialog to close", lambda: window_titled(app, "変換処理ファイルの選択") is None)

    wait_for("the selection list to fill", lambda: selected.childCount == len(names) or None)
    check("every entry of the selection list after Browse", entries(selected), names)
    check("the result list after Browse", entries(renamed), [])
    count = [node for node in edits if node.name == "選択されたファイル数"][0]
    check("the selected count", text_of(count), str(len(names)))

    press(find(window, pyatspi.ROLE_PUSH_BUTTON, name="Start Change"))
    expected = ["%04d.jpg" % i for i in range(len(names))]
    wait_for("the result list to fill", lambda: renamed.childCount == len(names) or None)
    check("every entry of the result list after the run", entries(renamed), expected)
    check("the selection list after the run", entries(selected), names)
    check("the files renamed", sorted(os.listdir(folder)), expected)

    press(find(window, pyatspi.ROLE_PUSH_BUTTON, name="閉じる"))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
