#!/usr/bin/env python3
"""The files `orvelt count` writes, read back as their users read them: the
hole table with Python's csv and json modules, the picture with an XML
parser (and rendered to PNG when rsvg-convert is there).

Usage: outputs_test.py ORVELT SOURCE_DIR SCRATCH_DIR [--models]
  --models: this build reads STEP files; also check the NIST parts' tables
  against the holes NIST documents.
"""
import csv
import json
import math
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from command_support import read_table, run_orvelt, scratch_path

ORVELT, SOURCE, SCRATCH = sys.argv[1:4]
MODELS = "--models" in sys.argv[4:]
SVG = "{http://www.w3.org/2000/svg}"


def run(*args):
    return run_orvelt(ORVELT, *args).stdout


def scratch(name):
    return scratch_path(SCRATCH, name)


read_csv = read_table


def write_part(name, objects):
    path = scratch(name + ".json")
    with open(path, "w") as f:
        json.dump({"part": {"name": name, "objects": objects}}, f)
    return path


class HoleTable(unittest.TestCase):
    def test_example_row_by_row(self):
        table = scratch("counterbored.csv")
        run("count", os.path.join(SOURCE, "examples", "counterbored.json"), "--table", table, "-q")
        raw, rows = read_csv(table)
        self.assertTrue(raw.endswith("\r\n") and "\n" not in raw.replace("\r\n", ""), "RFC 4180 line ends")
        got = [(r["tag"], r["direction"], r["group"], r["hole"], r["x"], r["y"], r["z"], r["diameters"], r["circles"],
                r["objects"], r["origin"]) for r in rows]
        wcs = "WCS origin (0, 0, 0)"
        self.assertEqual(got, [
            ("A1", "part", "1", "1", "20.000", "40.000", "4.000", "6.600 11.000", "2", "1 2", wcs),
            ("A2", "part", "1", "2", "50.000", "40.000", "4.000", "6.600 11.000", "2", "3 4", wcs),
            ("A3", "part", "1", "3", "80.000", "40.000", "4.000", "6.600 11.000", "2", "5 6", wcs),
            ("B1", "part", "2", "4", "50.000", "15.000", "10.000", "5.000", "2", "7 8", wcs),
        ])
        # A hand-written part has no record of its holes' machining.
        features = ["type", "diameter", "depth", "point angle", "counterbore diameter", "counterbore depth",
                    "countersink diameter", "countersink angle", "callout"]
        self.assertEqual({r[k] for r in rows for k in features}, {""})

    def test_table_to_standard_output_and_its_format_by_option(self):
        example = os.path.join(SOURCE, "examples", "counterbored.json")
        table = scratch("counterbored-again.csv")
        run("count", example, "--table", table, "-q")
        out = subprocess.run([ORVELT, "count", example, "--table", "-", "-q"], capture_output=True).stdout
        with open(table, "rb") as f:
            self.assertEqual(out, f.read(), "--table - writes the CSV table, and nothing else")
        rows = list(csv.DictReader(out.decode("utf-8").splitlines()))
        self.assertEqual([r["tag"] for r in rows], ["A1", "A2", "A3", "B1"])
        as_json = json.loads(run("count", example, "--table", "-", "--table-format", "json", "-q"))
        self.assertEqual(len(as_json["counts"][0]["groups"]), 2)
        # Any name, with the format given.
        other = scratch("holes.txt")
        run("count", example, "--table", other, "--table-format", "csv", "-q")
        with open(other, "rb") as f:
            self.assertEqual(out, f.read())

    def test_json_table_nests_what_the_csv_lists(self):
        table = scratch("counterbored-table.json")
        run("count", os.path.join(SOURCE, "examples", "counterbored.json"), "--table", table, "--digits", "2", "--use-z", "-q")
        with open(table, encoding="utf-8") as f:
            t = json.load(f)
        self.assertEqual(t["unit"], "mm")
        (count,) = t["counts"]
        self.assertEqual(count["settings"], {"use_z": True, "digits": 2, "matrix_digits": 14})
        self.assertEqual((count["holes"], count["circles"], count["selected"]), (4, 8, 8))
        g1 = count["groups"][0]
        self.assertEqual(g1["pattern"], [{"diameter": "6.60", "z": "4.00"}, {"diameter": "11.00", "z": "10.00"}])
        self.assertEqual([h["hole"] for h in g1["holes"]], [1, 2, 3])
        circle = g1["holes"][1]["circles"][1]
        self.assertEqual((circle["tag"], circle["diameter"], circle["diameter_exact"]), (4, "11.00", 11.0))
        self.assertEqual(circle["label_at"], [55.5, 40.0, 10.0])

    def test_machining_columns_of_recognised_holes(self):
        # Two counterbored holes and a blind one, as the importer writes a
        # part's holes; the fourth circle has no record and keeps its columns empty.
        cbore = [{"kind": "cylinder", "start": 0, "end": 6.4, "start_diameter": 11, "end_diameter": 11},
                 {"kind": "cylinder", "start": 6.4, "end": 10, "start_diameter": 6.6, "end_diameter": 6.6}]
        path = scratch("machined.json")
        with open(path, "w") as f:
            json.dump({"part": {"name": "machined", "unit": "mm", "objects": [
                {"tag": 1, "kind": "edge", "center": [20, 15, 10], "radius": 5.5},
                {"tag": 2, "kind": "edge", "center": [20, 15, 0], "radius": 3.3},
                {"tag": 3, "kind": "edge", "center": [60, 15, 10], "radius": 5.5},
                {"tag": 4, "kind": "edge", "center": [60, 15, 0], "radius": 3.3},
                {"tag": 5, "kind": "edge", "center": [40, 30, 10], "radius": 2.5},
                {"tag": 6, "kind": "circle", "center": [80, 30, 10], "radius": 1},
            ], "holes": [
                {"id": 1, "axis": [0, 0, -1], "entry": [20, 15, 10], "segments": cbore, "rims": [1, 2]},
                {"id": 2, "axis": [0, 0, -1], "entry": [60, 15, 10], "segments": cbore, "rims": [3, 4]},
                {"id": 3, "axis": [0, 0, -1], "entry": [40, 30, 10], "end": "drill point", "point_angle": 118,
                 "segments": [{"kind": "cylinder", "start": 0, "end": 10, "start_diameter": 5, "end_diameter": 5},
                              {"kind": "cone", "start": 10, "end": 11.5, "start_diameter": 5, "end_diameter": 0}],
                 "rims": [5]},
            ]}}, f)
        table, as_json = scratch("machined.csv"), scratch("machined-table.json")
        out = run("count", path, "--table", table, "-q")
        raw, rows = read_csv(table)
        self.assertIn("countersink angle,far counterbore diameter (mm),far counterbore depth (mm),", raw)
        # The chart's rows are the recognised holes, from the side they are
        # machined at, a letter per machining (the smaller drill first); the
        # plug-in's group of each beside it.
        columns = ["tag", "setup", "type", "diameter", "depth", "point angle", "counterbore diameter",
                   "counterbore depth", "countersink diameter", "countersink angle", "callout", "group", "diameters"]
        self.assertEqual([[r[c] for c in columns] for r in rows], [
            ["A1", "+Z", "BLIND", "5.000", "10.000", "118", "", "", "", "", "Ø5 ↧ 10 118°", "2", "5.000"],
            ["B1", "+Z", "THRU", "6.600", "", "", "11.000", "6.400", "", "", "Ø6.6 THRU ⌴ Ø11 ↧ 6.4", "1",
             "11.000 6.600"],
            ["B2", "+Z", "THRU", "6.600", "", "", "11.000", "6.400", "", "", "Ø6.6 THRU ⌴ Ø11 ↧ 6.4", "1",
             "11.000 6.600"],
        ])
        self.assertTrue(out.startswith("Drilling chart\n  3 holes in 1 setup: from +Z 3 (A, B)\n"), out)
        self.assertIn("    A: 1 × Ø5 ↧ 10 118° — tap drill for M6×1 (ISO 2306)\n"
                      "    B: 2 × Ø6.6 THRU ⌴ Ø11 ↧ 6.4 — clearance for M6, medium (ISO 273), socket-head counterbore "
                      "(ISO 4762)\n", out)
        # The plug-in's groups named by the chart's letters; the fourth
        # circle is no hole of the chart, and the account says so.
        self.assertIn("  B: 2 × Ø6.6 THRU ⌴ Ø11 ↧ 6.4 (group 1, 2 circles each)\n", out)
        self.assertIn("  A: 1 × Ø5 ↧ 10 118° (group 2, 1 circle)\n", out)
        self.assertIn("  -: 1 × Ø2.000 (group 3, 1 circle)\n", out)
        self.assertIn("  the count's hole 4 (group 3) is no hole of the chart: no recognised hole with a cylinder has "
                      "its circles\n", out)
        # Plain symbols on request, everywhere a callout is written.
        out = run("count", path, "--table", table, "--ascii", "-q")
        self.assertIn("  B: 2 x DIA 6.6 THRU CBORE DIA 11 DEPTH 6.4 (group 1, 2 circles each)\n", out)
        self.assertIn("    B: 2 x DIA 6.6 THRU CBORE DIA 11 DEPTH 6.4 - clearance for M6, medium (ISO 273), socket-head "
                      "counterbore (ISO 4762)\n", out)
        _, rows = read_csv(table)
        self.assertEqual(rows[0]["callout"], "DIA 5 DEPTH 10 118 DEG")
        # The JSON table: the printed values, the exact ones beside, null where nothing is known.
        run("count", path, "--table", as_json, "-q")
        with open(as_json, encoding="utf-8") as f:
            table_json = json.load(f)
        blind = table_json["holes"][0]
        self.assertEqual({k: blind[k] for k in ("tag", "type", "diameter", "depth", "point_angle", "callout",
                                                "counterbore_diameter", "setup")},
                         {"tag": "A1", "type": "BLIND", "diameter": "5.000", "depth": "10.000", "point_angle": "118",
                          "callout": "Ø5 ↧ 10 118°", "counterbore_diameter": None, "setup": "+Z"})
        self.assertEqual(blind["exact"]["depth"], 10)
        self.assertEqual(table_json["holes"][2]["objects"], [3, 4])
        # The plug-in's own counts beside, as for a part without holes.
        groups = table_json["counts"][0]["groups"]
        self.assertEqual([h["tag"] for g in groups for h in g["holes"]], ["B1", "B2", "A1", "-"])
        self.assertIsNone(groups[2]["holes"][0]["type"])

    def test_tags_and_numbers_run_on_across_directions(self):
        # Two Ø5 holes along Z and one Ø4 along X: each direction's count has
        # its group 1, the chart names them A and B and numbers 1 to 3.
        part = write_part("two ways", [
            {"tag": 1, "kind": "circle", "center": [10, 10, 0], "radius": 2.5},
            {"tag": 2, "kind": "circle", "center": [30, 10, 0], "radius": 2.5},
            {"tag": 3, "kind": "circle", "center": [0, 20, -5], "radius": 2, "axis": [1, 0, 0]},
        ])
        table, as_json = scratch("two-ways.csv"), scratch("two-ways.json")
        out = run("count", part, "--wcs", "all", "--table", table, "-q")
        run("count", part, "--wcs", "all", "--table", as_json, "-q")
        _, rows = read_csv(table)
        self.assertEqual([(r["tag"], r["hole"], r["group"], r["direction"], r["objects"]) for r in rows], [
            ("A1", "1", "1", "along +Z", "1"), ("A2", "2", "1", "along +Z", "2"), ("B1", "3", "1", "along +X", "3")])
        self.assertIn("  A: 2 × Ø5.000 (group 1, 1 circle each)\n", out)
        self.assertIn("  B: 1 × Ø4.000 (group 1, 1 circle)\n", out)
        with open(as_json, encoding="utf-8") as f:
            counts = json.load(f)["counts"]
        self.assertEqual([(g["letters"], [(h["tag"], h["hole"], h["objects"]) for h in g["holes"]])
                          for c in counts for g in c["groups"]],
                         [("A", [("A1", 1, [1]), ("A2", 2, [2])]), ("B", [("B1", 3, [3])])])

    def test_origin_moves_the_table_only(self):
        example = os.path.join(SOURCE, "examples", "counterbored.json")
        table, listing = scratch("datum.csv"), scratch("datum.listing")
        plain_listing = scratch("plain.listing")
        out = run("count", example, "--origin", "10,20.5,-3", "--table", table, "--listing", listing, "-q")
        run("count", example, "--listing", plain_listing, "-q")
        _, rows = read_csv(table)
        self.assertEqual([(r["x"], r["y"], r["z"], r["absolute x"], r["origin"]) for r in rows][:2], [
            ("10.000", "19.500", "4.000", "20", "point (10, 20.5, -3)"),
            ("40.000", "19.500", "4.000", "50", "point (10, 20.5, -3)")])
        self.assertIn("  X, Y from (10, 20.5, -3) (--origin)\n", out)
        with open(listing, "rb") as a, open(plain_listing, "rb") as b:
            self.assertEqual(a.read(), b.read(), "the tool's report is not moved")
        # min: the plate's corner fillets reach x 0 and y 0.
        as_json = scratch("datum.json")
        run("count", example, "--origin", "MIN", "--table", as_json, "-q")
        with open(as_json, encoding="utf-8") as f:
            (count,) = json.load(f)["counts"]
        self.assertEqual(count["origin"], {"from": "part minimum", "absolute": [0, 0, 4], "wcs": [0, 0, 4]})
        self.assertEqual([h["x"] for h in count["groups"][0]["holes"]], ["20.000", "50.000", "80.000"])

    def test_origin_mistakes(self):
        example = os.path.join(SOURCE, "examples", "counterbored.json")
        for value, message in [("1,2", "--origin takes 3 numbers (X,Y,Z in absolute coordinates), not 2"),
                               ("x,0,0", "'x' in 'x,0,0' is not a number")]:
            r = subprocess.run([ORVELT, "count", example, "--origin", value], capture_output=True, text=True)
            self.assertEqual(r.returncode, 2, r.stderr)
            self.assertIn(message, r.stderr)
        r = subprocess.run([ORVELT, "run", example, "--origin", "min"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2, r.stderr)

    def test_wcs_and_quoting(self):
        # Seen from the front, the hole drilled along Y; the direction names the view.
        part = write_part("side hole", [
            {"tag": 1, "kind": "circle", "center": [5, -3, 7], "radius": 2, "axis": [0, 1, 0]},
        ])
        table = scratch("front.csv")
        run("count", part, "--wcs", "front", "--table", table, "-q")
        _, rows = read_csv(table)
        self.assertEqual([(r["direction"], r["x"], r["y"], r["z"], r["absolute x"], r["absolute y"]) for r in rows],
                         [("front", "5.000", "7.000", "3.000", "5", "-3")])


@unittest.skipUnless(MODELS, "this build reads no model files")
class NistTables(unittest.TestCase):
    """Each documented hole set is one group of the table with as many rows
    as NIST lists holes of that size (data README)."""

    def table(self, name, *options):
        path = scratch(name + ".csv")
        run("count", os.path.join(SOURCE, "tests", "data", "nist", name + ".stp"), "--table", path, "-q", *options)
        raw, rows = read_csv(path)
        return raw.split("\r\n", 1)[0], rows

    def groups(self, rows):
        """Rows by their sizes, smallest first (the report lists them as found)."""
        by_size = {}
        for r in rows:
            key = " ".join(sorted(r["diameters"].split(), key=float))
            by_size.setdefault(key, []).append(r)
        return by_size

    def test_ftc08_mounting_and_datum_holes(self):
        header, rows = self.table("nist_ftc_08_asme1_rc")
        self.assertIn("x (inch)", header)
        sizes = {d: len(rs) for d, rs in self.groups(rows).items()}
        # The documented sets, and the Ø1.2031 opening cut open by a Ø.250 hole.
        self.assertEqual(sizes, {"0.213": 10, "0.250": 2, "0.238": 4, "0.228": 2, "0.242": 2, "1.203": 1})
        # Each hole is its two rims; hole numbers run 1.. without gaps.
        self.assertTrue(all(len(r["objects"].split()) == 2 for r in rows))
        self.assertEqual(sorted(int(r["hole"]) for r in rows), list(range(1, 22)))

    def test_ftc06_counterbores(self):
        _, rows = self.table("nist_ftc_06_asme1_rd")
        sizes = {d: len(rs) for d, rs in self.groups(rows).items()}
        self.assertEqual(sizes["0.563 0.813"], 2)         # 2X Ø.562 cbore Ø.812
        # 4X Ø.281 cbore Ø.40; the Ø1.75 face around each bounds no hole.
        self.assertEqual(sizes["0.281 0.400"], 4)
        # The holes along Y in the same table: 4X Ø.415 cbore Ø.625.
        self.assertEqual(sizes["0.415 0.625"], 4)
        self.assertEqual({r["direction"] for r in self.groups(rows)["0.415 0.625"]}, {"along +Y"})
        # Along Y: 4X Ø.415 cbore Ø.625.
        _, front = self.table("nist_ftc_06_asme1_rd", "--wcs", "front")
        self.assertEqual(len(self.groups(front)["0.415 0.625"]), 4)
        # The chart holds every hole of the model; the plug-in counted those along Y.
        self.assertEqual(len(front), 12)
        self.assertEqual({r["direction"] for r in front}, {"front", ""})
        self.assertEqual({r["setup"] for r in front if r["direction"] == "front"}, {"+Y"})


class Picture(unittest.TestCase):
    def labels(self, svg):
        root = ET.parse(svg).getroot()
        group = {g.get("class"): g.findall(SVG + "text") for g in root.iter(SVG + "g")}
        size = {g.get("class"): g.get("font-size") for g in root.iter(SVG + "g")}
        return root, group, size

    def test_example_picture(self):
        svg = scratch("counterbored.svg")
        run("count", os.path.join(SOURCE, "examples", "counterbored.json"), "--svg", svg, "-q")
        root, group, _ = self.labels(svg)
        # In English each hole carries its tag, once; the tool's group labels
        # and the hole numbers are the report view's.
        self.assertEqual([t.text for t in group["labels"]], ["A1", "A2", "A3", "B1"])
        self.assertEqual(group["holes"], [])
        # Counted circles in their group's colour: six of group 1, two of group 2.
        strokes = [c.get("stroke") for c in root.iter(SVG + "circle") if c.get("r") != "6"]
        self.assertEqual((strokes.count("#1f77b4"), strokes.count("#d62728")), (6, 2), strokes)
        legend = [t.text for t in group["legend"]]
        self.assertEqual(legend[0], "A: 3 × Ø6.600 + Ø11.000 (group 1, 2 circles each)")
        self.assertIn("unit: mm", legend)
        self.assertIn("DejaVu Sans", root.get("font-family"))
        if shutil.which("rsvg-convert"):
            png = scratch("counterbored.png")
            subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
            with open(png, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_labels_of_close_concentric_circles_do_not_overlap(self):
        # Rims 0.2 apart on a part 100 wide: the tool's label points are
        # pixels apart, the labels would print over each other.
        part = write_part("close rims", [
            {"tag": 1, "kind": "circle", "center": [0, 0, 0], "radius": 1.0},
            {"tag": 2, "kind": "circle", "center": [0, 0, 0], "radius": 1.2},
            {"tag": 3, "kind": "circle", "center": [0, 0, 0], "radius": 1.4},
            {"tag": 4, "kind": "circle", "center": [100, 50, 0], "radius": 1.0},
        ])
        svg = scratch("close.svg")
        run("count", part, "--svg", svg, "--svg-report-text", "-q")
        _, group, sizes = self.labels(svg)
        size = float(sizes["labels"])
        boxes = [(float(t.get("x")), float(t.get("y")), len(t.text)) for t in group["labels"]]
        self.assertEqual(len(boxes), 4)
        for i, (x, y, n) in enumerate(boxes):
            for (x2, y2, n2) in boxes[i + 1:]:
                apart = x + 0.6 * size * n <= x2 or x2 + 0.6 * size * n2 <= x or abs(y - y2) >= size
                self.assertTrue(apart, f"labels at ({x}, {y}) and ({x2}, {y2}) overlap")

    def test_any_part_makes_well_formed_svg(self):
        # Markup and control characters in the name, and circles so far
        # apart that their span overflows a double: still XML, every
        # coordinate a number.
        name = 'plate <7> & "8"\x1b[31m\x07\x7f'
        path = scratch("far.json")
        with open(path, "w") as f:
            json.dump({"part": {"name": name, "objects": [
                {"tag": 1, "kind": "circle", "center": [-1.5e308, 0, 0], "radius": 1.0},
                {"tag": 2, "kind": "circle", "center": [1.5e308, 1e308, 0], "radius": 2.0},
                {"tag": 3, "kind": "circle", "center": [0, -1e308, 0], "radius": 1e300},
            ]}}, f)
        svg = scratch("far.svg")
        run("count", path, "--svg", svg, "-q")
        root = ET.parse(svg).getroot()
        title = next(root.iter(SVG + "text")).text
        self.assertTrue(title.startswith('plate <7> & "8"\\u001b[31m\\u0007\\u007f: 3 circles counted'), title)
        numbers = [float(v) for v in root.get("viewBox").split()]
        for e in root.iter():
            for k in ("x", "y", "cx", "cy", "r", "x1", "y1", "x2", "y2", "width", "height", "font-size"):
                if e.get(k) is not None and not e.get(k).endswith("%"):
                    numbers.append(float(e.get(k)))
            if e.get("points"):
                numbers += [float(v) for p in e.get("points").split() for v in p.split(",")]
        self.assertTrue(all(math.isfinite(n) for n in numbers), [n for n in numbers if not math.isfinite(n)])
        circles = [c for c in root.iter(SVG + "circle") if c.get("stroke") and c.get("r") != "6"]
        self.assertGreaterEqual(len(circles), 3)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
