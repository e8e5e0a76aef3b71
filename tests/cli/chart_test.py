#!/usr/bin/env python3
"""The drilling chart of models, read as its users read it: the hole table of
a plate with every kind of hole (made with OpenCASCADE by chart_plate) with
Python's csv and json modules, value by value; and the counterbore depths
NIST's drawing of FTC-06 gives.

Usage: chart_test.py ORVELT CHART_PLATE SOURCE_DIR SCRATCH_DIR
"""
import json
import os
import subprocess
import sys
import unittest

from command_support import read_table, run_orvelt, scratch_path

ORVELT, CHART_PLATE, SOURCE, SCRATCH = sys.argv[1:5]


def run(*args):
    return run_orvelt(ORVELT, *args).stdout


def scratch(name):
    return scratch_path(SCRATCH, name)


def read_csv(path):
    return read_table(path)[1]


PLATE = scratch("every_kind.step")
MACHINING = ["type", "diameter", "depth", "point angle", "counterbore diameter", "counterbore depth",
             "countersink diameter", "countersink angle", "callout"]


def setUpModule():
    subprocess.run([CHART_PLATE, PLATE], check=True)


class EveryKind(unittest.TestCase):
    def test_each_hole_charted_right(self):
        table = scratch("every_kind.csv")
        summary = run("count", PLATE, "--table", table, "-q")
        rows = read_csv(table)
        by_x = {(r["direction"], round(float(r["absolute x"]))): r for r in rows}
        expected = {
            ("along +Z", 10): ["THRU", "6.000", "", "", "", "", "", "", "Ø6 THRU"],
            ("along +Z", 30): ["THRU", "6.600", "", "", "11.000", "6.400", "", "", "Ø6.6 THRU ⌴ Ø11 ↧ 6.4"],
            ("along +Z", 50): ["BLIND", "8.000", "12.000", "180", "", "", "", "", "Ø8 ↧ 12 FLAT BTM"],
            ("along +Z", 70): ["BLIND", "5.000", "10.000", "118", "", "", "", "", "Ø5 ↧ 10 118°"],
            ("along +Z", 90): ["THRU", "4.500", "", "", "", "", "9.000", "90", "Ø4.5 THRU ⌵ Ø9 × 90°"],
            ("along +Z", 110): ["THRU", "6.000", "", "", "", "", "7.000", "90", "Ø6 THRU ⌵ Ø7 × 90°"],
        }
        for key, machining in expected.items():
            self.assertIn(key, by_x, f"no row for the hole at x {key[1]}: {sorted(by_x)}")
            self.assertEqual([by_x[key][c] for c in MACHINING], machining, key)
        along_x = [r for r in rows if r["direction"] == "along +X"]
        self.assertEqual([[r[c] for c in MACHINING] for r in along_x],
                         [["THRU", "5.000", "", "", "", "", "", "", "Ø5 THRU"]])
        self.assertEqual(len(rows), 7)
        # Tags and hole numbers: unique across both directions.
        self.assertEqual(len({r["tag"] for r in rows}), 7)
        self.assertEqual(sorted(int(r["hole"]) for r in rows), list(range(1, 8)))
        self.assertIn("× Ø6.6 THRU ⌴ Ø11 ↧ 6.4 (group", summary)

    def test_json_table_reads_back(self):
        table, csv_table = scratch("every_kind.json"), scratch("every_kind_again.csv")
        run("count", PLATE, "--table", table, "-q")
        run("count", PLATE, "--table", csv_table, "-q")
        with open(table, encoding="utf-8") as f:
            holes = json.load(f)["holes"]
        rows = {r["tag"]: r for r in read_csv(csv_table)}
        self.assertEqual(sorted(h["tag"] for h in holes), sorted(rows))
        for h in holes:
            r = rows[h["tag"]]
            self.assertEqual(h["callout"], r["callout"], h["tag"])
            self.assertEqual(h["type"], r["type"])
            self.assertEqual(h["depth"] or "", r["depth"])
        blind = next(h for h in holes if h["callout"] == "Ø8 ↧ 12 FLAT BTM")
        self.assertAlmostEqual(blind["exact"]["depth"], 12, places=6)

    def test_datum_at_the_plate_corner(self):
        # The model's box reaches the plate's corner (0, 0, 0); its circles
        # alone reach only (7, 7, 0), which would put the first hole at 3, 3.
        part = scratch("every_kind_part.json")
        run("import", PLATE, "-o", part)
        with open(part, encoding="utf-8") as f:
            box = json.load(f)["part"]["box"]
        for got, want in zip(box["min"] + box["max"], [0, 0, 0, 120, 60, 20]):
            self.assertAlmostEqual(got, want, places=6)
        for source in (PLATE, part):
            table = scratch("every_kind_min.csv")
            run("count", source, "--table", table, "--origin", "min", "-q")
            rows = read_csv(table)
            from_top = sorted((r for r in rows if r["setup"] == "+Z"), key=lambda r: float(r["x"]))
            self.assertEqual([(r["x"], r["y"]) for r in from_top][:2],
                             [("10.000", "10.000"), ("30.000", "10.000")], source)
            self.assertTrue(all(r["origin"].startswith("part minimum (") for r in rows))


class Nist(unittest.TestCase):
    def test_drill_printed_as_the_report_prints_its_circle(self):
        # FTC-08's Ø.2375 holes sit on the rounding boundary: the report
        # prints 0.238, and so must the chart, never 0.237 for some of them.
        table = scratch("ftc08.csv")
        run("count", os.path.join(SOURCE, "tests", "data", "nist", "nist_ftc_08_asme1_rc.stp"), "--table", table, "-q")
        rows = read_csv(table)
        for r in rows:
            self.assertIn(r["diameter"], r["diameters"].split(), r["tag"])
        self.assertEqual({r["diameter"] for r in rows if r["diameters"] == "0.238"}, {"0.238"})

class NistFtc06(unittest.TestCase):
    def test_counterbore_depths_as_its_drawing_gives_them(self):
        table = scratch("ftc06.csv")
        run("count", os.path.join(SOURCE, "tests", "data", "nist", "nist_ftc_06_asme1_rd.stp"), "--table", table,
            "--digits", "2", "-q")
        depths = sorted({r["counterbore depth"] for r in read_csv(table) if r["counterbore depth"]})
        self.assertEqual(depths, ["0.31", "0.50", "0.56"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
