#!/usr/bin/env python3
"""Writes a perforated plate as an orvelt part file.

The plate carries HOLES counterbored holes on a square grid, each as two
circular edges of the solid: the through hole (diameter 6.6, at the
counterbore floor) and the counterbore rim (diameter 11, on the top face),
plus the four straight edges of the plate outline. Every hole is its own
cluster and all of them have the same shape, so the count reports one group
whose same-shape count is HOLES: the case where the grouping measures the
most candidates (about n*n/4 for n circles).

  examples/make_plate.py --holes 2000 -o plate.json     # 4,000 circles
  examples/make_plate.py --circles 10000 -o plate.json  # 5,000 holes

--mixed gives every third hole a plain 5 mm hole instead (two groups).
The output depends on the arguments only.
"""
import argparse
import json
import math
import os
import sys
import tempfile


def plate(holes, mixed, pitch=16.0):
    columns = max(1, math.ceil(math.sqrt(holes)))
    rows = math.ceil(holes / columns)
    width, depth, thickness = columns * pitch, rows * pitch, 10.0
    down = [1, 0, 0, 0, -1, 0, 0, 0, -1]  # edge axis pointing into the plate
    objects = []
    tag = 1
    for k in range(holes):
        x = pitch / 2 + (k % columns) * pitch
        y = pitch / 2 + (k // columns) * pitch
        if mixed and k % 3 == 2:
            objects.append({"tag": tag, "kind": "edge", "edge_type": "circular",
                            "center": [x, y, thickness], "radius": 2.5})
            objects.append({"tag": tag + 1, "kind": "edge", "edge_type": "circular",
                            "center": [x, y, 0.0], "radius": 2.5, "matrix": down})
        else:
            objects.append({"tag": tag, "kind": "edge", "edge_type": "circular",
                            "center": [x, y, 4.0], "radius": 3.3, "matrix": down})
            objects.append({"tag": tag + 1, "kind": "edge", "edge_type": "circular",
                            "center": [x, y, thickness], "radius": 5.5})
        tag += 2
    for _ in range(4):
        objects.append({"tag": tag, "kind": "edge", "edge_type": "linear"})
        tag += 1
    name = "plate %d holes%s (%g x %g mm)" % (holes, ", mixed" if mixed else "", width, depth)
    return {"part": {"name": name, "unit": "mm", "objects": objects}}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    size = ap.add_mutually_exclusive_group(required=True)
    size.add_argument("--holes", type=int, help="number of counterbored holes (two circles each)")
    size.add_argument("--circles", type=int, help="number of circles (even)")
    ap.add_argument("--mixed", action="store_true", help="every third hole a plain 5 mm hole")
    ap.add_argument("-o", "--output", required=True, help="part file to write")
    args = ap.parse_args()
    holes = args.holes if args.holes is not None else args.circles // 2
    if holes < 1 or (args.circles is not None and args.circles % 2):
        ap.error("need at least one hole, and an even number of circles")

    part = plate(holes, args.mixed)
    lines = ['{"part": {"name": %s, "unit": "mm", "objects": [' % json.dumps(part["part"]["name"])]
    objs = part["part"]["objects"]
    lines += [json.dumps(o) + ("," if i + 1 < len(objs) else "") for i, o in enumerate(objs)]
    lines.append("]}}")
    # Write beside the target and rename, so a build never sees half a file.
    out_dir = os.path.dirname(os.path.abspath(args.output))
    fd, temp = tempfile.mkstemp(dir=out_dir, prefix=".plate-")
    try:
        with os.fdopen(fd, "w") as f:
            f.write("\n".join(lines) + "\n")
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)  # mkstemp makes it private
        os.replace(temp, args.output)
    except BaseException:
        os.unlink(temp)
        raise
    return 0


if __name__ == "__main__":
    sys.exit(main())
