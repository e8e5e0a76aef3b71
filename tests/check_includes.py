#!/usr/bin/env python3
"""Fails when a block of project includes is out of order.

A block is a run of `#include "..."` lines with nothing between them; its
lines are sorted by the path they name. A source file's own header may stand
first, before its block. Includes in angle brackets keep the order their
platform needs and are not checked.
Usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def blocks(lines):
    """Each run of project include lines, as (first line number, names)."""
    i = 0
    while i < len(lines):
        if not INCLUDE.match(lines[i]):
            i += 1
            continue
        j = i
        while j < len(lines) and INCLUDE.match(lines[j]):
            j += 1
        yield i + 1, [INCLUDE.match(line).group(1) for line in lines[i:j]]
        i = j


def unsorted(path):
    """The line numbers of blocks out of order in `path`."""
    wrong = []
    for n, (line, names) in enumerate(blocks(path.read_text(encoding="utf-8", errors="replace").split("\n"))):
        if n == 0 and path.suffix == ".cpp" and pathlib.Path(names[0]).stem == path.stem:
            names = names[1:]
        if names != sorted(names):
            wrong.append(line)
    return wrong


def main(src):
    root = pathlib.Path(src)
    listed = subprocess.run(["git", "ls-files", "*.h", "*.cpp", "*.inc"], cwd=root, capture_output=True, text=True)
    files = listed.stdout.split() if listed.returncode == 0 else [
        str(p.relative_to(root)) for p in root.rglob("*") if p.suffix in (".h", ".cpp", ".inc")]
    found = [f"{name}:{line}: includes out of order (sort the block by path)"
             for name in sorted(files) for line in unsorted(root / name)]
    for line in found:
        print(line)
    if found:
        return 1
    print("every block of includes is in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
