#!/usr/bin/env python3
"""Fails on an include that runs back up the layers of src/.

Each part of the tree may include itself and the parts it lists below; anything else is a
dependency pointing the wrong way (the core reaching a front end, an operation reaching
another, a low folder of records reaching a higher one, a page reaching the window). The parts
are matched by the longest path prefix, a folder or a file's name without its extension, so
records' sub-folders and the window's files are parts of their own.
"""
import pathlib
import re
import sys

OPERATIONS = {"rates", "editing", "checks", "generators", "vcs"}
RECORDS = {"records/text", "records/table", "records/conditions", "records/document"}
CORE = {"app", "records"} | RECORDS | OPERATIONS | {"query", "lint", "recipes"}

MAY_INCLUDE = {
    "app": set(),
    "records": {"app"},
    "records/text": {"app"},
    "records/table": {"app", "records/text"},
    "records/conditions": {"app", "records/text", "records/table"},
    "records/document": {"app"} | RECORDS,
    **{op: {"app", "records"} | RECORDS for op in OPERATIONS},
    # The server as SQL tables: above the operations (it lists drops as checks/ does), below the
    # lint, whose SQL rules run on it.
    "query": {"app", "records"} | RECORDS | OPERATIONS,
    "lint": {"app", "records", "query"} | RECORDS | OPERATIONS,
    "recipes": {"app", "records", "lint", "query"} | RECORDS | OPERATIONS,
    "cli": CORE,
}

# The window's floors, lowest first: each may include the core and the floors before it. The
# handlers reach the window through `windowparts` (which the window implements), never the window
# itself; `commandplan` is what a command's planner returns.
UI_FLOORS = [
    ["ui/panelimits", "ui/memory"],
    ["ui/messages"],
    ["ui/models"],
    ["ui/busybutton"],
    ["ui/worker"],
    ["ui/widgets"],
    ["ui/workspace", "ui/windowparts", "ui/commandplan"],
    ["ui/pages"],
    ["ui/tabletarget"],
    ["ui/dialogs"],
    ["ui/navigation", "ui/serverfolder", "ui/checkcommands", "ui/generatorcommands"],
    ["ui/tablecommands", "ui/editcommands", "ui/findcommands", "ui/tablestatus",
     "ui/recipepanel"],
    ["ui/commands"],
    ["ui/menubar"],
    ["ui/mainwindow"],
    ["ui/main"],
]
below = set(CORE)
for floor in UI_FLOORS:
    for part in floor:
        MAY_INCLUDE[part] = set(below)
    below |= set(floor)

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def part_of(path):
    """The longest listed prefix of a path relative to src/, or None."""
    best = None
    for part in MAY_INCLUDE:
        if path == part or path.startswith(part + "/") or path.startswith(part + "."):
            if best is None or len(part) > len(best):
                best = part
    return best


def main(src):
    root = pathlib.Path(src)
    wrong = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        own = part_of(file.relative_to(root).as_posix())
        if own is None:
            wrong.append(f"{file}: in no layer; add its folder to tests/layers.py")
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for target in INCLUDE.findall(text):
            other = part_of(target)
            if other is None or other == own or other in MAY_INCLUDE[own]:
                continue  # a generated header, a test's own, or a permitted layer
            line = text[: text.find(target)].count("\n") + 1
            wrong.append(f"{file}:{line}: {own} includes {target} ({other})")
    for w in wrong:
        print(w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
