#!/usr/bin/python3
"""The real program read as a screen reader reads it: through AT-SPI.

Starts an X server (Xvfb) and the program on it with the accessibility bridge on,
scanning a folder that holds a folder of 100,000 files and a chain 40 folders deep,
then walks what the accessibility bus offers: the outline is a tree of items with
their levels, kinds, open states and named columns, before and after opening the
wide folder, whose item tells when it opens and closes; the sunburst, inspector and
collector keep their texts; switched from the View menu, the treemap reads as one
picture named after its focus, in the sunburst's place, and the sunburst comes back
the same way.

Run under a session bus of its own: dbus-run-session -- screen_reader_test.py PROGRAM XVFB
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

WIDE = 100_000
CHAIN = 40
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def pump():
    """Delivers the accessibility events that arrived."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        try:
            value = probe()
        except Exception:  # the program is still building what is asked for
            value = None
        if value:
            return value
        time.sleep(0.2)
    raise SystemExit(f"timed out waiting for {what}")


# The outline's open and close events as they arrive: (state, on, name of the item).
heard = []


def hear(event):
    try:
        name = event.source.name
    except Exception:
        name = None
    heard.append((event.type.minor, event.detail1, name))


def heard_open_change(name, opened, timeout=10.0):
    """Whether the item `name` told that it opened (or closed): expanded on or off,
    collapsed off or on."""
    wanted = {("expanded", 1 if opened else 0, name), ("collapsed", 0 if opened else 1, name)}
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        if wanted <= set(heard):
            heard.clear()
            return True
        time.sleep(0.05)
    print("heard:", heard, flush=True)
    heard.clear()
    return False


def make_folder(root):
    scan = os.path.join(root, "scan")
    wide = os.path.join(scan, "wide")
    os.makedirs(wide)
    for i in range(WIDE):
        with open(os.path.join(wide, f"f{i:06d}"), "wb"):
            pass
    # Some bytes in the wide folder, so that it sorts first by size.
    with open(os.path.join(wide, "big.bin"), "wb") as out:
        out.write(b"w" * 4_000_000)
    deep = scan
    for level in range(1, CHAIN + 1):
        deep = os.path.join(deep, f"level{level}")
    os.makedirs(deep)
    with open(os.path.join(deep, "deep.bin"), "wb") as out:
        out.write(b"d" * 100_000)
    with open(os.path.join(scan, "notes.txt"), "wb") as out:
        out.write(b"n" * 5_000)
    return scan


def start_x(xvfb):
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("the X server did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def find(root, test, depth=0):
    """The first element under `root` for which `test` holds, not looking into trees
    and tables (their rows are many)."""
    if depth > 40:
        return None
    for child in children(root):
        if child is None:
            continue
        if test(child):
            return child
        if child.getRole() not in (pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            found = find(child, test, depth + 1)
            if found is not None:
                return found
    return None


def states(obj):
    return obj.getState()


def action(obj, name):
    actions = obj.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            return actions.doAction(i)
    raise AssertionError(f"{obj.name!r} has no action {name!r}")


def is_tree_item(obj):
    # Qt 6.4's bridge sends a tree item as a table cell of its tree (as for its own
    # tree views).
    return (obj.getRole() in (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)
            and obj.parent.getRole() == pyatspi.ROLE_TREE)


def dump(root, depth=0):
    for child in children(root):
        if child is None or depth > 30:
            continue
        print("  " * depth + f"{child.getRoleName()}: {child.name!r}", flush=True)
        if child.getRole() not in (pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE):
            dump(child, depth + 1)


def level_of(item):
    found = re.search(r"\blevel (\d+)\b", item.description)
    return int(found.group(1)) if found else None


def read_outline(tree, scan):
    top = tree.getChildAtIndex(0)
    check(is_tree_item(top), f"the first row is a tree item, not {top.getRoleName()}")
    check(top.name == "scan", f"the first row is named after the folder: {top.name!r}")
    check(top.description.startswith("Folder, level 1, Size: "), f"the first row says its kind and level: {top.description!r}")
    check(", % of Folder: " in top.description, f"the share column is read by its name: {top.description!r}")
    check(states(top).contains(pyatspi.STATE_EXPANDABLE) and states(top).contains(pyatspi.STATE_EXPANDED),
          "the open top row is expandable and expanded")
    rows = {tree.getChildAtIndex(i).name: tree.getChildAtIndex(i) for i in range(1, tree.childCount)}
    check(set(rows) == {"wide", "level1", "notes.txt"}, f"the top row's children: {sorted(rows)}")
    wide = rows["wide"]
    check(wide.description.startswith("Folder, level 2, "), f"a folder sounds like a folder: {wide.description!r}")
    check(states(wide).contains(pyatspi.STATE_EXPANDABLE) and states(wide).contains(pyatspi.STATE_COLLAPSED)
          and not states(wide).contains(pyatspi.STATE_EXPANDED), "a closed folder is expandable and collapsed")
    notes = rows["notes.txt"]
    check(notes.description.startswith("File, level 2, "), f"a file sounds like a file: {notes.description!r}")
    check(not states(notes).contains(pyatspi.STATE_EXPANDABLE), "a file is not expandable")
    return wide


def main():
    program, xvfb = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="plenwick-atspi-") as root:
        scan = make_folder(root)
        home = os.path.join(root, "home")
        os.makedirs(home)
        server, display = start_x(xvfb)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        plenwick = subprocess.Popen([program, scan], env=env)
        try:
            run(scan)
        finally:
            plenwick.terminate()
            try:
                plenwick.wait(10)
            except subprocess.TimeoutExpired:
                plenwick.kill()
            server.terminate()
            server.wait()
    if failures:
        print(f"{len(failures)} checks failed", flush=True)
        sys.exit(1)
    print("all checks passed", flush=True)


def run(scan):
    desktop = pyatspi.Registry.getDesktop(0)
    pyatspi.Registry.registerEventListener(hear, "object:state-changed:expanded", "object:state-changed:collapsed")
    app = wait_for("the program on the accessibility bus",
                   lambda: next((a for a in children(desktop) if a is not None and a.name in ("Plenwick", "plenwick")), None))
    tree = wait_for("the outline", lambda: find(app, lambda o: o.getRole() == pyatspi.ROLE_TREE and o.name == "Files"))
    wait_for("the scan's rows", lambda: tree.childCount >= 4 and tree.getChildAtIndex(0).name == "scan")

    # ---- The outline, as it comes ----
    wide = read_outline(tree, scan)
    check(tree.childCount == 4, f"one item a row, no header: {tree.childCount}")

    # ---- Opening the folder of 100,000 ----
    rows_before = tree.childCount
    started = time.monotonic()
    action(wide, "Toggle")
    wait_for("the wide folder's rows", lambda: tree.childCount == rows_before + WIDE + 1)
    opened_in = time.monotonic() - started
    print(f"opened {WIDE + 1} rows in {opened_in:.2f} s", flush=True)
    check(opened_in < 10, f"the folder opens quickly with a reader listening: {opened_in:.2f} s")
    check(states(wide).contains(pyatspi.STATE_EXPANDED), "the opened folder says so")
    check(heard_open_change("wide", True), "opening the folder sends expanded and collapsed state changes")
    wide_row = wide.getIndexInParent()
    started = time.monotonic()
    for row in (wide_row + 1, wide_row + 2, wide_row + WIDE // 2, wide_row + WIDE + 1):
        item = tree.getChildAtIndex(row)
        check(is_tree_item(item), f"row {row} is a tree item, not {item.getRoleName()}")
        check(level_of(item) == 3 and item.description.startswith("File, "),
              f"row {row} ({item.name}) is a file at level 3: {item.description!r}")
    read_in = time.monotonic() - started
    check(read_in < 5, f"rows far down read quickly: {read_in:.2f} s")
    first = tree.getChildAtIndex(wide_row + 1)
    check(first.name == "big.bin", f"the largest first: {first.name!r}")
    after = tree.getChildAtIndex(wide_row + WIDE + 2)
    check(level_of(after) == 2, f"the row after the folder is back at level 2: {after.name!r} {after.description!r}")

    # ---- The chain, opened level by level ----
    action(wide, "Toggle")
    wait_for("the wide folder closed", lambda: tree.childCount == rows_before)
    check(heard_open_change("wide", False), "closing the folder sends expanded and collapsed state changes")
    item = next(tree.getChildAtIndex(i) for i in range(tree.childCount) if tree.getChildAtIndex(i).name == "level1")
    for level in range(1, CHAIN + 1):
        check(item.name == f"level{level}" and level_of(item) == level + 1,
              f"chain level {level}: {item.name!r} {item.description!r}")
        count = tree.childCount
        action(item, "Toggle")
        wait_for(f"level{level} open", lambda: tree.childCount == count + 1)
        item = tree.getChildAtIndex(item.getIndexInParent() + 1)
    check(item.name == "deep.bin" and level_of(item) == CHAIN + 2, f"the deepest file: {item.name!r} {item.description!r}")

    # ---- The other views keep their texts ----
    sunburst = find(app, lambda o: o.name.startswith("Sunburst chart of scan, "))
    check(sunburst is not None, "the sunburst reads its label")
    if sunburst is not None:
        check(" Largest items: wide, " in sunburst.name, f"the sunburst names the largest items: {sunburst.name!r}")
    splitter = find(app, lambda o: o.name == "Inspector width")
    check(splitter is not None, "the inspector's handle reads \u201cInspector width\u201d")
    if splitter is not None:
        check(splitter.queryValue() is not None, "the inspector width has a value")
    check(find(app, lambda o: o.name == "Inspector") is not None, "the inspector reads its name")

    # Collect the deepest file from the inspector: the collector's bar and chip say so.
    action(item, "SetFocus")
    collect = wait_for("the inspector's collect button", lambda: find(app, lambda o: o.name == "Collect"
                                                                      and o.getRole() == pyatspi.ROLE_PUSH_BUTTON))
    action(collect, collect.queryAction().getName(0))
    chip = wait_for("the collector's chip", lambda: find(app, lambda o: o.name == "Remove deep.bin from Collector"))
    check(chip is not None, "the collector's chip reads its remove button")
    check(find(app, lambda o: o.name == "Delete collected items") is not None, "the collector's delete button")
    check(find(app, lambda o: o.name.endswith(" to free")) is not None, "the collector tells what it frees")
    check("In the Collector" in item.description, f"the collected row says so: {item.description!r}")

    # ---- A placeholder is not read beside the rows it stands in for ----
    check(find(app, lambda o: o.name == "Nothing Scanned") is None, "no “Nothing Scanned” beside the results")
    ancestor = tree.parent
    while ancestor is not None and ancestor.getRole() != pyatspi.ROLE_APPLICATION:
        check(ancestor.name != "Nothing Scanned", "the tree sits in no element named “Nothing Scanned”")
        ancestor = ancestor.parent

    # ---- The charts switched from the View menu ----
    collector = find(app, lambda o: o.name == "Collector" and o.getRole() == pyatspi.ROLE_FILLER)
    check(collector is not None, "the collector bar reads its name")
    treemap = switch_chart(app, "Treemap", lambda o: o.name == "Treemap of scan")
    read_chart(treemap, collector, "the treemap")
    check(find(app, lambda o: o.name.startswith("Sunburst chart of ")) is None, "the sunburst is gone")
    sunburst = switch_chart(app, "Sunburst", lambda o: o.name.startswith("Sunburst chart of scan, "))
    read_chart(sunburst, collector, "the sunburst")
    check(find(app, lambda o: o.name.startswith("Treemap of ")) is None, "the treemap is gone")


def switch_chart(app, title, named):
    """Picks the chart `title` in the View menu and waits for the element `named`."""
    bar = find(app, lambda o: o.getRole() == pyatspi.ROLE_MENU_BAR)
    view = next(c for c in children(bar) if c.name == "View")
    entry = find(view, lambda o: o.name == title and o.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                                     pyatspi.ROLE_RADIO_MENU_ITEM))
    action(entry, entry.queryAction().getName(0))
    return wait_for(f"the {title.lower()} on the accessibility bus", lambda: find(app, named))


def read_chart(chart, collector, what):
    """A chart is one picture, read where the chart is: above the collector's bar."""
    check(chart.getRole() == pyatspi.ROLE_IMAGE, f"{what} is a picture, not {chart.getRoleName()}")
    check(chart.childCount == 0, f"{what} is one element: {chart.childCount} children")
    check(states(chart).contains(pyatspi.STATE_SHOWING), f"{what} is on screen")
    # The chart or the view that holds it, beside the bar.
    holder = chart
    while collector is not None and holder is not None and holder.parent is not None \
            and holder.parent != collector.parent:
        holder = holder.parent
    if collector is not None and holder is not None and holder.parent == collector.parent:
        check(holder.getIndexInParent() < collector.getIndexInParent(),
              f"{what} is read before the collector's bar: {holder.getIndexInParent()}, {collector.getIndexInParent()}")
    else:
        check(False, f"{what} sits beside the collector's bar")


if __name__ == "__main__":
    main()
