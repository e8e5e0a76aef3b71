#!/usr/bin/env python3
"""Fails when a document names a path that holds on one machine only.

The README, the folders' READMEs and docs/ show commands and figures a
reader repeats on their own machine: a user's home folder, the work tree this
checkout sits in or a Windows user folder in them is of no use there.
Usage: check_machine_paths.py SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys

MACHINE_PATH = re.compile(r"(?<![\w.])(/home/\w|/Users/\w|/root/|[A-Za-z]:\\Users\\)")


def main(src):
    root = pathlib.Path(src)
    # The folder this checkout sits in is a work tree of this machine only.
    work_tree = str(root.resolve().parent)
    patterns = [MACHINE_PATH] + ([re.compile(re.escape(work_tree.rstrip("/") + "/"))] if work_tree != "/" else [])
    listed = subprocess.run(["git", "ls-files", "*.md"], cwd=root, capture_output=True, text=True)
    files = listed.stdout.split() if listed.returncode == 0 else [str(p.relative_to(root)) for p in root.rglob("*.md")]
    found = []
    for name in sorted(files):
        for number, line in enumerate((root / name).read_text(encoding="utf-8", errors="replace").split("\n"), 1):
            if any(p.search(line) for p in patterns):
                found.append(f"{name}:{number}: a path of one machine: {line.strip()}")
    for line in found:
        print(line)
    if found:
        return 1
    print("no document names a path of one machine")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
