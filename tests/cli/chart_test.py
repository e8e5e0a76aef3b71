#!/usr/bin/env python3
"""The drilling chart of models, read as its users read it: the hole table of
a plate with every kind of hole (made with OpenCASCADE by chart_plate) with
Python's csv and json modules, value by value; the setups, both ends, walls
and bodies of parts drilled from both faces, at both ends, through a tube and
of several solids (made by chart_parts); and the counterbore depths NIST's
drawing of FTC-06 gives.

Usage: chart_test.py ORVELT CHART_PLATE SOURCE_DIR SCRATCH_DIR CHART_PARTS
"""
import json
import os
import subprocess
import sys
import unittest

from command_support import read_table, run_orvelt, scratch_path

ORVELT, CHART_PLATE, SOURCE, SCRATCH, CHART_PARTS = sys.argv[1:6]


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
    os.makedirs(scratch("parts"), exist_ok=True)
    subprocess.run([CHART_PARTS, scratch("parts")], check=True)


def chart_of(name, *options):
    """The CSV chart of one of chart_parts' files, and the transcript."""
    table = scratch(name + ".csv")
    out = run("count", os.path.join(scratch("parts"), name + ".step"), "--table", table, "-q", *options)
    return read_csv(table), out


def machining(rows):
    """Each row as (setup, either side, walls, body, callout)."""
    return sorted((r["setup"], r["either side"], r["walls"], r["body"], r["callout"]) for r in rows)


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
        # A count without --origin min reads no box: the part it keeps is
        # never the one a count with it is served.
        run("count", PLATE, "-q")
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


class SidesEndsAndBodies(unittest.TestCase):
    def test_holes_from_both_faces_are_charted_from_their_sides(self):
        rows, out = chart_of("both_faces", "--origin", "min")
        self.assertEqual(machining(rows), [
            ("+Z", "", "1", "1", "Ø6.6 THRU ⌴ Ø11 ↧ 6.8"), ("+Z", "", "1", "1", "Ø6.6 THRU ⌴ Ø11 ↧ 6.8"),
            ("-Z", "", "1", "1", "Ø6.6 THRU ⌴ Ø11 ↧ 6.8"), ("-Z", "", "1", "1", "Ø6.6 THRU ⌴ Ø11 ↧ 6.8"),
            ("-Z", "", "1", "1", "Ø8 ↧ 12 FLAT BTM"),
            # The plain hole joins the side that holds more holes of its axis.
            ("-Z", "yes", "1", "1", "Ø5 THRU"),
        ])
        self.assertIn("  6 holes in 2 setups: from −Z 4 (A–C), from +Z 2 (D); 1 either side\n", out)
        # From the corner of each view: the plate turned over reads its X from the other end.
        at = {(r["setup"], r["x"], r["y"]) for r in rows if r["callout"].startswith("Ø6.6")}
        self.assertEqual(at, {("+Z", "20.000", "15.000"), ("+Z", "80.000", "15.000"),
                              ("-Z", "20.000", "45.000"), ("-Z", "80.000", "45.000")})
        for r in rows:
            self.assertEqual(r["x along"], "+X" if r["setup"] == "+Z" else "-X")
            self.assertEqual(r["y along"], "+Y")
        # Tags read across each setup's view, Y then X.
        self.assertEqual([(r["tag"], r["x"]) for r in rows if r["setup"] == "+Z"], [("D1", "20.000"), ("D2", "80.000")])
        # The plug-in groups the four counterbored holes as one; the account says the chart does not.
        self.assertIn("holds holes of 2 letters of the chart, B and D", out)

    def test_both_ends_and_a_back_spotface(self):
        rows, _ = chart_of("both_ends")
        self.assertEqual(machining(rows), [("+Z", "yes", "1", "1", "Ø7 THRU ⌴ Ø10 ↧ 10 BOTH ENDS")])
        self.assertEqual((rows[0]["far counterbore diameter"], rows[0]["far counterbore depth"]), ("10.000", "10.000"))
        rows, _ = chart_of("both_ends", "--ascii")
        self.assertEqual(rows[0]["callout"], "DIA 7 THRU CBORE DIA 10 DEPTH 10 BOTH ENDS")
        # Spotfaced on its bottom face only: made from the bottom.
        rows, _ = chart_of("back_spotface")
        self.assertEqual(machining(rows), [("-Z", "", "1", "1", "Ø7 THRU ⌴ Ø12 ↧ 2")])
        self.assertAlmostEqual(float(rows[0]["absolute z"]), 0, places=6)
        self.assertEqual(rows[0]["axis"], "+Z")

    def test_a_cross_hole_through_both_walls_of_a_tube_is_one_pass(self):
        rows, out = chart_of("tube")
        cross = [r for r in rows if r["diameter"] == "5.000"]
        self.assertEqual(machining(cross), [("+X", "yes", "2", "1", "Ø5 THRU")])
        self.assertEqual(len(cross[0]["recognised holes"].split()), 2)
        self.assertIn("A: 1 × Ø5 THRU, through 2 walls, either side — tap drill for M6×1 (ISO 2306)\n", out)

    def test_holes_of_several_bodies_are_rows_of_their_own(self):
        # Two solids stacked, one hole through both: two rows, one per body,
        # where the plug-in finds one hole.
        rows, out = chart_of("stacked")
        self.assertEqual(machining(rows), [("+Z", "yes", "1", "1", "Ø5 THRU"), ("+Z", "yes", "1", "2", "Ø5 THRU")])
        self.assertEqual({r["group"] for r in rows}, {"1"})
        self.assertIn("the count's hole 1 along +Z is 2 holes of the chart, A1 and A2 (holes of 2 bodies on one axis)",
                      out)
        self.assertIn("A: 2 × Ø5 THRU, either side, bodies 1, 2 — tap drill for M6×1 (ISO 2306)\n", out)
        # Side by side, and one part placed twice in an assembly: a body each.
        for name, apart in (("side_by_side", 1000), ("assembly", 100)):
            rows, _ = chart_of(name)
            self.assertEqual(sorted(r["body"] for r in rows), ["1", "2"], name)
            xs = sorted(float(r["x"]) for r in rows)
            self.assertAlmostEqual(xs[1] - xs[0], apart, places=6, msg=name)

    def test_bodies_by_the_names_the_file_gives_them(self):
        # A part placed twice is named by its part and each instance; a part
        # of two unnamed solids by its part and each solid's number.
        rows, out = chart_of("named")
        by_x = sorted((round(float(r["x"])), r["body"]) for r in rows)
        self.assertEqual(by_x, [(20, "bracket (bracket left)"), (120, "bracket (bracket right)"),
                                (320, "base: 1"), (320, "base: 2")])
        self.assertIn("bodies bracket (bracket left), bracket (bracket right)", out)
        table = scratch("named.json")
        run("count", os.path.join(scratch("parts"), "named.step"), "--table", table, "-q")
        with open(table, encoding="utf-8") as f:
            holes = json.load(f)["holes"]
        self.assertEqual(sorted((h["body"], h["body_name"]) for h in holes),
                         [(1, "bracket (bracket left)"), (2, "bracket (bracket right)"), (3, "base: 1"),
                          (4, "base: 2")])
        # The part file keeps the names.
        part = scratch("named_part.json")
        run("import", os.path.join(scratch("parts"), "named.step"), "-o", part)
        from_part = scratch("named_part.csv")
        run("count", part, "--table", from_part, "--table-format", "csv", "-q")
        self.assertEqual(sorted(r["body"] for r in read_csv(from_part)), sorted(r["body"] for r in rows))

    def test_the_json_chart_matches_the_csv(self):
        path = os.path.join(scratch("parts"), "both_faces.step")
        table = scratch("both_faces.json")
        run("count", path, "--table", table, "-q")
        with open(table, encoding="utf-8") as f:
            chart = json.load(f)
        rows = {r["tag"]: r for r in chart_of("both_faces")[0]}
        self.assertEqual(sorted(h["tag"] for h in chart["holes"]), sorted(rows))
        self.assertEqual([(s["setup"], s["holes"], s["letters"]) for s in chart["setups"]],
                         [("-Z", 4, ["A", "B", "C"]), ("+Z", 2, ["D"])])
        self.assertEqual(chart["setups"][0]["x_along"], [-1, 0, 0])
        for h in chart["holes"]:
            self.assertEqual((h["callout"], h["setup"], h["x"], h["walls"], h["body"]),
                             (rows[h["tag"]]["callout"], rows[h["tag"]]["setup"], rows[h["tag"]]["x"],
                              int(rows[h["tag"]]["walls"]), int(rows[h["tag"]]["body"])))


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
