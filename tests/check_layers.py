#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, bottom up, and what each may include besides itself:
  core <- host <- tool                      (the plug-in)
  part (the part model) <- hostsim
  core/hostsim <- format (numbers as text)
  part/hostsim/format <- model, and part/hostsim/core/format/standards <- count <- report <- cli
Usage: check_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

ALLOWED = {
    "core": set(),
    "host": {"core"},
    "tool": {"core", "host"},
    "part": set(),
    "hostsim": {"part"},
    "format": {"core", "hostsim"},
    "model": {"part", "hostsim", "format"},
    "standards": set(),
    "count": {"core", "part", "hostsim", "format", "standards"},
    "report": {"core", "part", "hostsim", "format", "standards", "count"},
    "cli": {"core", "part", "hostsim", "format", "model", "standards", "count", "report"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main(src):
    root = pathlib.Path(src)
    wrong = []
    for layer, allowed in ALLOWED.items():
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".inc"):
                continue
            for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                top = included.split("/")[0] if "/" in included else layer
                if top in ALLOWED and top != layer and top not in allowed:
                    wrong.append(f"{path.relative_to(root)} includes {included} ({layer} may use: "
                                 f"{', '.join(sorted(allowed)) or 'nothing else'})")
    for line in wrong:
        print(line)
    if wrong:
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
