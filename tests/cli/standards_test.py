#!/usr/bin/env python3
"""The standard sizes and threads of the drilling chart, read as its users read
it: two plates whose holes are made to standard sizes (metric and inch, made
with OpenCASCADE by standards_plates), their CSV tables read with Python's
csv module and their JSON tables with json, hole by hole.

Usage: standards_test.py ORVELT STANDARDS_PLATES SOURCE_DIR SCRATCH_DIR
"""
import json
import subprocess
import sys
import unittest

from command_support import read_table, run_orvelt, scratch_path

ORVELT, STANDARDS_PLATES, SOURCE, SCRATCH = sys.argv[1:5]
METRIC = scratch_path(SCRATCH, "metric.step")
INCH = scratch_path(SCRATCH, "inch.step")

# x of each hole: its standard, thread, thread source and callout.
METRIC_HOLES = {
    "10.000": ("tap drill for M6×1 (ISO 2306)", "M6×1", "tap drill (likely)", "Ø5 ↧ 12 118°"),
    "30.000": ("clearance for M6, medium (ISO 273), socket-head counterbore (ISO 4762)", "", "",
               "Ø6.6 THRU ⌴ Ø11 ↧ 6.8"),
    "50.000": ("M3×0.5 thread (modelled at its minor Ø)", "M3×0.5", "minor Ø", "M3×0.5 ↧ 8 118°"),
    "70.000": ("clearance for M6, medium (ISO 273), flat-head countersink (ISO 10642)", "", "",
               "Ø6.6 THRU ⌵ Ø13.44 × 90°"),
    "90.000": ("6.7 mm drill", "", "", "Ø6.7 THRU"),
    "110.000": ("no standard size", "", "", "Ø6.63 THRU"),
    "130.000": ("clearance for M8, medium (ISO 273) or tap drill for M10×1 (ISO 2306)", "", "", "Ø9 THRU"),
    "150.000": ("tap drill for M12×1.75 (ISO 2306)", "M12×1.75", "tap drill (likely)", "Ø10.2 THRU"),
    "170.000": ("#7: tap drill for 1/4-20 UNC or #7: normal clearance for #10 (ASME B18.2.8)", "1/4-20 UNC",
                "tap drill (likely)", "Ø5.105 THRU"),
}

INCH_HOLES = {
    "0.500": ("#7: tap drill for 1/4-20 UNC or #7: normal clearance for #10 (ASME B18.2.8)", "1/4-20 UNC",
              "tap drill (likely)"),
    "1.000": ("F: close clearance for 1/4 (ASME B18.2.8), socket-head counterbore (ASME B18.3) or "
              "F: tap drill for 5/16-18 UNC", "", ""),
    "1.500": ("H: normal clearance for 1/4 (ASME B18.2.8)", "", ""),
    "2.000": ("9/32 drill", "", ""),
    "2.500": ("1/4-20 UNC thread (modelled at its minor Ø)", "1/4-20 UNC", "minor Ø"),
    "3.000": ("letter B drill", "", ""),
    "3.500": ("no standard size", "", ""),
    "4.000": ("#42: tap drill for #4-48 UNF", "#4-48 UNF", "tap drill (likely)"),
}


def setUpModule():
    subprocess.run([STANDARDS_PLATES, METRIC, INCH], check=True)


def rows_by_x(model, name):
    table = scratch_path(SCRATCH, name)
    run_orvelt(ORVELT, "count", model, "--table", table, "-q", "--no-cache")
    return {r["x"]: r for r in read_table(table)[1]}


class Standards(unittest.TestCase):
    def test_metric_plate(self):
        rows = rows_by_x(METRIC, "metric.csv")
        self.assertEqual(set(rows), set(METRIC_HOLES))
        for x, (standard, thread, source, callout) in METRIC_HOLES.items():
            r = rows[x]
            self.assertEqual((r["standard"], r["thread"], r["thread source"], r["callout"]),
                             (standard, thread, source, callout), x)

    def test_inch_plate(self):
        rows = rows_by_x(INCH, "inch.csv")
        self.assertEqual(set(rows), set(INCH_HOLES))
        for x, (standard, thread, source) in INCH_HOLES.items():
            r = rows[x]
            self.assertEqual((r["standard"], r["thread"], r["thread source"]), (standard, thread, source), x)
        # A thread modelled at its minor diameter is called out as the thread.
        self.assertEqual(rows["2.500"]["callout"], "1/4-20 UNC ↧ .500 118°")

    def test_ascii_and_json(self):
        table = scratch_path(SCRATCH, "metric.json")
        run_orvelt(ORVELT, "count", METRIC, "--table", table, "-q", "--ascii")
        with open(table, encoding="utf-8") as f:
            holes = {h["x"]: h for h in json.load(f)["holes"]}
        minor = holes["50.000"]
        self.assertEqual(minor["standard"], "M3x0.5 thread (modelled at its minor DIA)")
        self.assertEqual(minor["thread"], {"designation": "M3x0.5", "source": "minor DIA", "called_out": True,
                                           "modelled_at_minor_diameter": True, "depth": None})
        self.assertEqual(minor["callout"], "M3x0.5 DEPTH 8 118 DEG")
        self.assertIsNone(holes["90.000"]["thread"])
        self.assertFalse(holes["10.000"]["thread"]["called_out"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
