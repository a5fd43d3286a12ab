#!/usr/bin/env python3
"""Fails on an include that runs back up the layers of src/.

Each part of the tree may include itself and the parts it lists below; anything else is a
dependency pointing the wrong way (the core reaching a front end, an operation reaching
another, a low folder of records reaching a higher one). The parts are matched by the longest
path prefix, so records' sub-folders are parts of their own.
"""
import pathlib
import re
import sys

OPERATIONS = {"rates", "editing", "checks", "generators", "vcs"}
RECORDS = {"records/text", "records/table", "records/conditions", "records/document"}
CORE = {"app", "records"} | RECORDS | OPERATIONS | {"lint", "recipes"}

MAY_INCLUDE = {
    "app": set(),
    "records": {"app"},
    "records/text": {"app"},
    "records/table": {"app", "records/text"},
    "records/conditions": {"app", "records/text", "records/table"},
    "records/document": {"app"} | RECORDS,
    **{op: {"app", "records"} | RECORDS for op in OPERATIONS},
    "lint": {"app", "records"} | RECORDS | OPERATIONS,
    "recipes": {"app", "records", "lint"} | RECORDS | OPERATIONS,
    "cli": CORE,
    "ui": CORE,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def part_of(path):
    """The longest listed prefix of a path relative to src/, or None."""
    best = None
    for part in MAY_INCLUDE:
        if path == part or path.startswith(part + "/"):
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
