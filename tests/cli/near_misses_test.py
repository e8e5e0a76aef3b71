#!/usr/bin/env python3
"""The near misses of `orvelt count` as a user meets them: the transcript's
section, the table's near_boundary column (read with Python's csv module),
the JSON, and the picture's marks (read with an XML parser, rendered to PNG
when rsvg-convert is there).

Usage: near_misses_test.py ORVELT SOURCE_DIR SCRATCH_DIR [--models]
  --models: this build reads STEP files; also check NIST FTC-08 at 2 and 0
  decimals.
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from command_support import run_orvelt, scratch_path

ORVELT, SOURCE, SCRATCH = sys.argv[1:4]
MODELS = "--models" in sys.argv[4:]
SVG = "{http://www.w3.org/2000/svg}"
EXAMPLE = os.path.join(SOURCE, "examples", "near_misses.json")


def run(*args, status=0):
    return run_orvelt(ORVELT, *args, status=status)


def scratch(name):
    return scratch_path(SCRATCH, name)


def section(text):
    """The lines of the Near misses section, or None when it is absent."""
    lines = text.splitlines()
    starts = [i for i, l in enumerate(lines) if l.startswith("Near misses: ")]
    if not starts:
        return None
    out = []
    for line in lines[starts[0]:]:
        if out and not line.startswith("  "):
            break
        out.append(line)
    return out


class Transcript(unittest.TestCase):
    def test_every_kind_with_its_tags(self):
        self.assertEqual(section(run("count", EXAMPLE).stdout), [
            "Near misses: where rounding to 3 decimals decided the count",
            "  within 0.05 of a unit (0.001) of a rounding boundary:",
            "    hole 5 (tags 5, 6): centre X 85.0005 sits 0.00000 from the boundary between 85.000 and 85.001",
            "  groups that would be one if each value could move by one unit (0.001):",
            "    groups 1 (tag 1) and 2 (tag 2): Ø5.000 vs Ø5.001",
            "  holes with centres closer than one unit (0.001), split by the rounding:",
            "    holes 3 (tag 3) and 4 (tag 4): centres 0.00040 apart",
            "  distinct diameters that print as one:",
            "    --digits 3 merges Ø8.00040 and Ø7.99960 into 8.000 (group 6)",
        ])

    def test_absent_when_there_is_nothing_to_say(self):
        out = run("count", os.path.join(SOURCE, "examples", "counterbored.json")).stdout
        self.assertNotIn("Near misses", out)
        self.assertIsNone(section(run("count", os.path.join(SOURCE, "examples", "counterbored.json"), "-q").stdout))

    def test_near_fraction(self):
        # 85.0005 lies a trillionth of a unit below the boundary: --near 0
        # leaves it out, the other kinds do not depend on the fraction.
        lines = section(run("count", EXAMPLE, "--near", "0", "-q").stdout)
        self.assertFalse(any("85.0005" in l for l in lines))
        self.assertTrue(any("centres 0.00040 apart" in l for l in lines))
        # At 0.5 every value is near: 8 holes, X and Y and the diameters.
        wide = section(run("count", EXAMPLE, "--near=0.5", "-q").stdout)
        self.assertEqual(sum(1 for l in wide if " sits " in l), 8 * 2 + 10)
        for bad in ("0.6", "-0.01", "5%", "abc"):
            r = run("count", EXAMPLE, "--near", bad, status=2)
            self.assertIn("--near expects a fraction of one unit of the last decimal from 0 to 0.5", r.stderr)
            self.assertEqual(r.stdout, "")


class Files(unittest.TestCase):
    def test_table_column_and_json(self):
        table, table_json, record = scratch("near.csv"), scratch("near-table.json"), scratch("near-record.json")
        run("count", EXAMPLE, "-q", "--table", table, "--json", record)
        run("count", EXAMPLE, "-q", "--table", table_json)
        with open(table, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        marked = {r["hole"]: r["near_boundary"] for r in rows if r["near_boundary"]}
        self.assertEqual(marked, {"5": "x 85.0005"})
        self.assertEqual(len(rows), 8)

        with open(table_json, encoding="utf-8") as f:
            count = json.load(f)["counts"][0]
        holes = {h["hole"]: h for g in count["groups"] for h in g["holes"]}
        self.assertEqual(holes[5]["near_boundary"], [{
            "value": "x", "unrounded": 85.0005, "between": ["85.000", "85.001"],
            "distance": holes[5]["near_boundary"][0]["distance"],
            "distance_in_units": holes[5]["near_boundary"][0]["distance_in_units"]}])
        self.assertLess(holes[5]["near_boundary"][0]["distance"], 1e-14)
        self.assertEqual(holes[1]["near_boundary"], [])

        with open(record, encoding="utf-8") as f:
            near = json.load(f)["runs"][0]["near_misses"]
        self.assertEqual(near["fraction"], 0.05)
        self.assertEqual([e["hole"] for e in near["near_boundary"]], [5])
        self.assertEqual(near["near_equal_groups"], [{
            "groups": [1, 2], "tags": [[1], [2]], "differing": [[{"diameter": "5.000"}, {"diameter": "5.001"}]]}])
        self.assertEqual([(s["holes"], s["tags"]) for s in near["split_holes"]], [([3, 4], [[3], [4]])])
        self.assertAlmostEqual(near["split_holes"][0]["distance"], 0.0004, places=12)
        self.assertEqual(near["merged_sizes"], [
            {"group": 6, "printed": "8.000", "diameters": [8.0004, 7.9996], "tags": [7, 8]}])

    def test_picture_marks(self):
        svg = scratch("near.svg")
        run("count", EXAMPLE, "-q", "--svg", svg)
        root = ET.parse(svg).getroot()
        groups = {g.get("class"): g for g in root.iter(SVG + "g") if g.get("class")}
        self.assertEqual(len(groups["near-boundary"].findall(SVG + "circle")), 1)
        self.assertEqual(len(groups["split-holes"].findall(SVG + "circle")), 1)
        legend = [t.text for t in groups["legend"].iter(SVG + "text")]
        self.assertIn("highlighted: a hole with a value within 0.05 of a unit (0.001) of a rounding boundary", legend)
        self.assertIn("dashed red: two holes closer than one unit (0.001), split by the rounding", legend)
        # The halo surrounds hole 5 (tag E1, at its circle's right edge),
        # the ring both circles of holes 3 and 4.
        halo = groups["near-boundary"].find(SVG + "circle")
        hole5 = [t for t in groups["labels"].iter(SVG + "text") if t.text == "E1"][0]
        rim = float(halo.get("cx")) + float(halo.get("r")) - 5
        self.assertLess(abs(rim - float(hole5.get("x"))), 1)
        self.assertEqual(halo.get("cy"), hole5.get("y"))
        if shutil.which("rsvg-convert"):
            subprocess.run(["rsvg-convert", svg, "-o", scratch("near.png")], check=True)

    def test_a_played_session_marks_them_too(self):
        record, svg = scratch("run.json"), scratch("run.svg")
        run("run", EXAMPLE, "--json", record, "--svg", svg)
        with open(record, encoding="utf-8") as f:
            near = json.load(f)["near_misses"]
        self.assertEqual([e["hole"] for e in near["near_boundary"]], [5])
        self.assertEqual(len(near["split_holes"]), 1)
        root = ET.parse(svg).getroot()
        halos = [c for g in root.iter(SVG + "g") if g.get("class") == "near-boundary" for c in g.iter(SVG + "circle")]
        self.assertEqual(len(halos), 1)

    def test_no_marks_without_near_misses(self):
        svg = scratch("plain.svg")
        run("count", os.path.join(SOURCE, "examples", "counterbored.json"), "-q", "--svg", svg)
        root = ET.parse(svg).getroot()
        marks = [c for g in root.iter(SVG + "g") if g.get("class") in ("near-boundary", "split-holes")
                 for c in g.iter(SVG + "circle")]
        self.assertEqual(marks, [])
        self.assertFalse(any((t.text or "").startswith("highlighted") for t in root.iter(SVG + "text")))


@unittest.skipUnless(MODELS, "this build reads no STEP files")
class Nist(unittest.TestCase):
    FTC08 = os.path.join(SOURCE, "tests", "data", "nist", "nist_ftc_08_asme1_rc.stp")

    def test_coarse_decimals_merge_the_sizes(self):
        two = section(run("count", self.FTC08, "--digits", "2", "-q").stdout)
        self.assertIn("    --digits 2 merges Ø0.2420 and Ø0.2375 into 0.24 (group 1)", two)
        zero = section(run("count", self.FTC08, "--digits", "0", "-q").stdout)
        self.assertIn("    --digits 0 merges Ø0.2420, Ø0.2280, Ø0.2500, Ø0.2130 and Ø0.2375 into 0 (group 1)", zero)

    def test_inch_sizes_on_a_boundary(self):
        # 0.2375 in (Ø6.0325 mm) sits exactly on a boundary at 3 decimals:
        # said once for its four holes, not once per hole.
        lines = section(run("count", self.FTC08, "-q").stdout)
        self.assertIn("    .2375 prints .238 at 3 decimals: 4 holes (17, 18, 19, 20)", lines)
        self.assertFalse(any("diameter 0.2375 sits" in l for l in lines))

    def test_standard_sizes_on_a_boundary_are_named(self):
        # FTC-06's 9/16 and 13/16 counterbored holes, in inch and in mm
        # (5/16 = 7.9375 mm would print as 7.938 too; 9/16 = 14.2875 mm).
        ftc06 = os.path.join(SOURCE, "tests", "data", "nist", "nist_ftc_06_asme1_rd.stp")
        inch = section(run("count", ftc06, "-q").stdout)
        self.assertIn("    9/16 = .5625 prints .563 at 3 decimals: 2 holes (1, 2)", inch)
        self.assertIn("    13/16 = .8125 prints .813 at 3 decimals: 2 holes (1, 2)", inch)
        mm = section(run("count", ftc06, "--units", "mm", "--digits", "3", "-q").stdout)
        self.assertIn("    9/16 = 14.2875 mm prints 14.288 at 3 decimals: 2 holes (1, 2)", mm)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
