#!/usr/bin/env python3
"""orvelt diff as its users run it: pairs of revisions, each kind of change
alone and all together, read back from the CSV table (Python's csv), the
JSON and the picture (an XML parser), with the exit status.

Without DIFF_PLATES: revisions made here as part files (holes as their
circles). With it (a program that writes revisions of a plate as STEP,
tests/model/diff_plates.cpp): the models, machining and units included.

Usage: diff_test.py ORVELT SOURCE_DIR SCRATCH_DIR [DIFF_PLATES]
"""
import json
import os
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

from command_support import read_table, run_orvelt, scratch_path, table_rows

ORVELT, SOURCE, SCRATCH = sys.argv[1:4]
PLATES = sys.argv[4] if len(sys.argv) > 4 else None
SVG = "{http://www.w3.org/2000/svg}"

# Holes as (x, y, drill) or (x, y, drill, counterbore): a plate 10 thick,
# each hole a circle at its top and one at its bottom, and a counterbore's
# circle at its top.
BASE = [(10, 10, 6), (30, 10, 6.6, 11), (50, 10, 5), (70, 10, 8)]


def write_part(name, holes, unit="mm", per_mm=1.0):
    objects, tag = [], 0
    for hole in holes:
        x, y, d = hole[:3]
        circles = [(d, 0), (d, 10)] + ([(hole[3], 10)] if len(hole) > 3 else [])
        for diameter, z in circles:
            tag += 1
            objects.append({"tag": tag, "kind": "circle", "center": [x * per_mm, y * per_mm, z * per_mm],
                            "radius": diameter / 2 * per_mm})
    path = scratch_path(SCRATCH, name + ".json")
    with open(path, "w") as f:
        json.dump({"part": {"name": name, "unit": unit, "objects": objects}}, f)
    return path


def diff(old, new, *options, status=None):
    r = subprocess.run([ORVELT, "diff", old, new, *options], capture_output=True, text=True)
    if status is not None and r.returncode != status:
        raise AssertionError(f"orvelt diff {old} {new} {' '.join(options)}: exit {r.returncode}, "
                             f"expected {status}\n{r.stdout}{r.stderr}")
    return r


def table_of(old, new, *options, status=1):
    """The rows of the table diff writes to standard output."""
    return table_rows(diff(old, new, "--table", "-", *options, status=status).stdout)


def changes(rows):
    return sorted((r["change"], r["old tag"], r["new tag"]) for r in rows)


def summary(stdout):
    return stdout.split("Summary\n")[1].splitlines()


@unittest.skipIf(PLATES, "part files are checked by the test without models")
class PartFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = write_part("base", BASE)

    def revision(self, name, holes, **kwargs):
        return write_part(name, holes, **kwargs)

    def test_each_change_alone(self):
        moved = [(10.2, 9.9, 6)] + BASE[1:]
        resized = BASE[:2] + [(50, 10, 5.5), BASE[3]]
        counterbore = [BASE[0], (30, 10, 6.6, 12)] + BASE[2:]
        removed = BASE[:3]
        added = BASE + [(90, 30, 4)]
        cases = [
            ("moved", moved, [("moved", "A1", "A1")]),
            ("resized", resized, [("resized", "C1", "C1")]),
            ("counterbore", counterbore, [("machining", "B1", "B1")]),
            ("removed", removed, [("removed", "D1", "")]),
            ("added", added, [("added", "", "E1")]),
        ]
        for name, holes, expected in cases:
            with self.subTest(name):
                rows = table_of(self.base, self.revision(name, holes))
                self.assertEqual(changes(rows), expected)
        # What the row of the moved hole says: both places and how far.
        row = table_of(self.base, self.revision("moved", moved))[0]
        self.assertEqual([row[k] for k in ("old x", "old y", "old z", "new x", "new y", "new z", "offset")],
                         ["10.000", "10.000", "10.000", "10.200", "9.900", "10.000", "0.224"])
        self.assertEqual((row["old callout"], row["new callout"], row["setup"]), ("Ø6.000", "Ø6.000", "part"))

    def test_all_together_with_the_summary(self):
        holes = [(10.2, 10, 6), (30, 10, 6.6, 12), (50, 10, 5.5), (90, 30, 4)]
        new = self.revision("together", holes)
        r = diff(self.base, new, status=1)
        self.assertEqual(summary(r.stdout),
                         [f"  {new} against {self.base}: 1 moved, 1 resized, 1 machining, 1 removed, 1 added; "
                          "none the same",
                          "  part: 1 moved, 1 resized, 1 machining, 1 removed, 1 added; none the same"])
        self.assertIn("A1: moved 0.200 (X +0.200) from 10.000, 10.000, 10.000 to 10.200, 10.000, 10.000", r.stdout)
        self.assertIn("C1: resized Ø5.000 to Ø5.500", r.stdout)
        self.assertIn("B1: machining (diameters) Ø6.600 + Ø11.000 to Ø6.600 + Ø12.000", r.stdout)
        quiet = diff(self.base, new, "--quiet", status=1).stdout
        self.assertTrue(quiet.startswith("Summary\n"), quiet)

    def test_several_changes_of_one_hole_are_one_row(self):
        rows = table_of(self.base, self.revision("both", [(10.5, 10, 7)] + BASE[1:]))
        self.assertEqual(changes(rows), [("moved, resized", "A1", "A1")])

    def test_two_holes_swapped_in_size(self):
        swapped = BASE[:2] + [(50, 10, 8), (70, 10, 5)]
        rows = table_of(self.base, self.revision("swapped", swapped))
        # Matched by place, not by size: two resized holes, each with its new size.
        self.assertEqual(sorted((r["change"], r["old callout"], r["new callout"]) for r in rows),
                         [("resized", "Ø5.000", "Ø8.000"), ("resized", "Ø8.000", "Ø5.000")])

    def test_tolerance(self):
        far = self.revision("far", [(10, 13.5, 6)] + BASE[1:])  # 3.5 away: more than half of Ø6
        self.assertEqual(changes(table_of(self.base, far)), [("added", "", "A1"), ("removed", "A1", "")])
        self.assertEqual(changes(table_of(self.base, far, "--tolerance", "4")), [("moved", "A1", "A1")])
        self.assertEqual(changes(table_of(self.base, far, "--tolerance", "0.2inch")), [("moved", "A1", "A1")])
        near = self.revision("near", [(10.2, 10, 6)] + BASE[1:])
        self.assertEqual(changes(table_of(self.base, near, "--tolerance=0.1mm")),
                         [("added", "", "A1"), ("removed", "A1", "")])

    def test_different_units(self):
        inch = self.revision("inch", BASE, unit="inch", per_mm=1 / 25.4)
        r = diff(self.base, inch, status=0)
        self.assertIn("unit: mm (" + inch + " converted from inch)", r.stdout)
        self.assertIn("nothing changed; 4 the same", r.stdout)
        # Against the inch revision, a hole moved 0.254 mm moved 0.010 inch.
        moved = self.revision("moved_mm", [(10.254, 10, 6)] + BASE[1:])
        row = table_of(inch, moved)[0]
        self.assertEqual((row["change"], row["offset"], row["new x"]), ("moved", "0.010", "0.404"))

    def test_a_part_against_itself(self):
        r = diff(self.base, self.base, "--table", scratch_path(SCRATCH, "itself.csv"), status=0)
        self.assertIn("nothing changed; 4 the same", r.stdout)
        raw, rows = read_table(scratch_path(SCRATCH, "itself.csv"))
        self.assertEqual(rows, [])
        self.assertTrue(raw.startswith("change,old tag,new tag,old x (mm)"), raw)

    def test_errors_exit_2_and_name_the_file(self):
        missing = scratch_path(SCRATCH, "missing.json")
        for old, new, options, named in [
            (self.base, missing, [], missing),
            (missing, self.base, [], missing),
            (self.base, self.base, ["--table", "diff.json"], "--json"),
            (self.base, self.base, ["--tolerance", "fast"], "--tolerance"),
            (self.base, self.base, ["--tolerance", "2parsecs"], "parsecs"),
            (self.base, self.base + ".txt", [], ".txt"),
            (missing, self.base, ["--svg", self.base], "never replaces"),
        ]:
            with self.subTest(old=old, new=new, options=options):
                r = diff(old, new, *options, status=2)
                self.assertIn(named, r.stderr)
        r = subprocess.run([ORVELT, "diff", self.base], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2)
        self.assertIn("two files", r.stderr)

    def test_tolerance_with_a_unit_needs_the_old_unit(self):
        unstated = scratch_path(SCRATCH, "unstated.json")
        with open(self.base) as f:
            part = json.load(f)
        del part["part"]["unit"]
        with open(unstated, "w") as f:
            json.dump(part, f)
        r = diff(unstated, self.base, "--tolerance", "1mm", status=2)
        self.assertIn("does not state its unit", r.stderr)
        # A plain number is in its lengths; the other revision's are taken as the same.
        r = diff(unstated, self.base, "--tolerance", "1", status=0)
        self.assertIn("does not state its unit", r.stderr)


@unittest.skipUnless(PLATES, "needs the plates written by diff_plates (a build that reads models)")
class Models(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = scratch_path(SCRATCH, "plates")
        os.makedirs(cls.folder, exist_ok=True)
        subprocess.run([PLATES, cls.folder], check=True)
        cls.a, cls.b, cls.inch, cls.far = (os.path.join(cls.folder, n + ".step")
                                           for n in ("rev_a", "rev_b", "rev_a_inch", "rev_a_far"))

    def test_every_kind_of_change(self):
        table, record, picture = (scratch_path(SCRATCH, n) for n in ("plates.csv", "plates.json", "plates.svg"))
        r = diff(self.a, self.b, "--table", table, "--json", record, "--svg", picture, status=1)
        rows = {r["change"]: r for r in read_table(table)[1]}
        self.assertEqual(sorted(rows), ["added", "machining", "moved", "removed", "resized"])
        self.assertEqual((rows["moved"]["old x"], rows["moved"]["new x"], rows["moved"]["offset"]),
                         ("10.000", "10.200", "0.200"))
        self.assertEqual((rows["machining"]["old callout"], rows["machining"]["new callout"]),
                         ("Ø6.6 THRU ⌴ Ø11 ↧ 6.4", "Ø6.6 THRU ⌴ Ø11 ↧ 8"))
        self.assertEqual((rows["resized"]["old callout"], rows["resized"]["new callout"]),
                         ("Ø8 ↧ 12 FLAT BTM", "Ø10 ↧ 12 FLAT BTM"))
        self.assertEqual((rows["removed"]["old x"], rows["removed"]["old callout"], rows["removed"]["new tag"]),
                         ("70.000", "Ø5 THRU", ""))
        self.assertEqual((rows["added"]["new x"], rows["added"]["new y"], rows["added"]["new callout"]),
                         ("110.000", "30.000", "Ø4 THRU"))
        # Setups as the chart names them, by the side the tool enters from;
        # bodies as the model numbers its solids.
        self.assertEqual({(r["setup"], r["body"]) for r in rows.values()}, {("+Z", "1")})
        self.assertEqual(summary(r.stdout)[1:], [
            "  +Z: 1 moved, 1 resized, 1 machining, 1 removed, 1 added; 1 the same",
            "  +X: nothing changed; 1 the same"])

        with open(record, encoding="utf-8") as f:
            doc = json.load(f)
        self.assertTrue(doc["changed"])
        self.assertEqual(doc["summary"], {"moved": 1, "resized": 1, "machining": 1, "removed": 1, "added": 1,
                                          "same": 2})
        # Every hole of both revisions, the same ones too, each with its changes.
        self.assertEqual(len([h for h in doc["holes"] if h["old"]]), 6)
        self.assertEqual(len([h for h in doc["holes"] if h["new"]]), 6)
        machining = [h for h in doc["holes"] if "machining" in h["change"]][0]
        self.assertEqual(machining["machining"], ["counterbore depth"])
        self.assertAlmostEqual(machining["new"]["features"]["counterbore_depth"], 8, places=6)
        moved = [h for h in doc["holes"] if "moved" in h["change"]][0]
        self.assertAlmostEqual(moved["offset"]["x"], 0.2, places=6)

        svg = ET.parse(picture).getroot()
        circles = svg.findall(f".//{SVG}g[@class='holes']/{SVG}circle")
        dashed_red = [c for c in circles if c.get("stroke-dasharray") == "6 4"]
        bold = [c for c in circles if float(c.get("stroke-width")) >= 3]
        self.assertEqual((len(dashed_red), len(bold)), (1, 1))
        self.assertEqual(len(svg.findall(f".//{SVG}line[@marker-end]")), 1)

    def test_ascii_callouts(self):
        rows = {r["change"]: r for r in table_of(self.a, self.b, "--ascii")}
        self.assertEqual(rows["machining"]["new callout"], "DIA 6.6 THRU CBORE DIA 11 DEPTH 8")
        self.assertIn("resized DIA 8.000 to DIA 10.000", diff(self.a, self.b, "--ascii", status=1).stdout)

    def test_units_and_a_model_against_itself(self):
        for old, new in [(self.a, self.inch), (self.inch, self.a), (self.a, self.a)]:
            with self.subTest(old=old, new=new):
                r = diff(old, new, status=0)
                self.assertIn("nothing changed; 6 the same", r.stdout)
        nist = os.path.join(SOURCE, "tests", "data", "nist", "nist_ftc_06_asme1_rd.stp")
        self.assertIn("nothing changed; 12 the same", diff(nist, nist, "-q", status=0).stdout)
        # One part exported twice (NIST's first edition and its AP242 one): no hole changed.
        rd, ap242 = (os.path.join(SOURCE, "tests", "data", "nist", f"nist_ctc_01_asme1_{e}.stp")
                     for e in ("rd", "ap242-e1"))
        self.assertIn("nothing changed; 10 the same", diff(rd, ap242, "-q", status=0).stdout)

    def test_moved_farther_than_the_tolerance(self):
        rows = table_of(self.a, self.far)
        self.assertEqual(sorted((r["change"], r["old y"], r["new y"]) for r in rows),
                         [("added", "", "14.000"), ("removed", "10.000", "")])
        self.assertEqual([r["change"] for r in table_of(self.a, self.far, "--tolerance", "5")], ["moved"])

    def test_a_model_that_cannot_be_read_is_named(self):
        damaged = os.path.join(SOURCE, "tests", "data", "damaged", "step_reader_crash.stp")
        r = diff(self.a, damaged, status=2)
        self.assertIn(damaged, r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
