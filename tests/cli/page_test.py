#!/usr/bin/env python3
"""The 3D page (orvelt count --html) opened in a real browser, headless
Chromium with WebGL through SwiftShader, as a user opens it: it draws,
marks every hole of the chart, selects a hole from its row and a row from
its hole, filters by setup, fetches nothing and reports no error; and its
screenshot is a picture, not a blank.

Usage: page_test.py ORVELT CHART_PLATE SOURCE_DIR SCRATCH_DIR

Exits 77 (skipped) when no Chromium can be found (scripts/setup installs
it); the checks of the command line run regardless.
"""
import json
import os
import struct
import sys
import time
import unittest
import zlib

from command_support import read_table, run_orvelt, scratch_path

ORVELT, CHART_PLATE, SOURCE, SCRATCH = sys.argv[1:5]
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from browser import Browser, find_chromium  # noqa: E402

CHROMIUM = find_chromium()
PLATE = scratch_path(SCRATCH, "every_kind.step")
browser = None


def setUpModule():
    global browser
    import subprocess
    subprocess.run([CHART_PLATE, PLATE], check=True)
    if CHROMIUM:
        browser = Browser(CHROMIUM)


def tearDownModule():
    if browser:
        browser.close()


def page_and_table(model, name, *options):
    """The page and the CSV table of one count of `model`."""
    page, table = scratch_path(SCRATCH, name + ".html"), scratch_path(SCRATCH, name + ".csv")
    run_orvelt(ORVELT, "count", model, "--quiet", "--html", page, "--table", table, *options)
    return page, read_table(table)[1]


def png_pixels(png):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def html_dataset():
    return browser.evaluate("Object.assign({}, document.documentElement.dataset)")


def open_page(path):
    browser.events.clear()
    browser.open(path)
    drawn = browser.wait_for("document.documentElement.dataset.ready === '1' || "
                             "!!document.documentElement.dataset.error", timeout=60)
    return drawn, html_dataset()


def rect_of(selector):
    return browser.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                            ".getBoundingClientRect(); return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()")


def wait_still():
    browser.wait_for("!document.documentElement.dataset.moving", timeout=10)
    time.sleep(0.2)


@unittest.skipUnless(CHROMIUM, "no Chromium on PATH nor in ORVELT_CHROMIUM")
class ModelPage(unittest.TestCase):
    """The plate of every kind of hole: through, counterbored, blind (flat
    and drill point), countersunk, chamfered, and one along X."""

    @classmethod
    def setUpClass(cls):
        cls.page, cls.rows = page_and_table(PLATE, "every_kind")
        cls.tags = [r["tag"] for r in cls.rows]
        browser.call("Network.enable")
        cls.drawn, cls.dataset = open_page(cls.page)
        cls.opening_errors = browser.errors()
        cls.requests = browser.requests()
        browser.call("Network.disable")

    def test_draws_every_hole_of_the_chart_without_error(self):
        self.assertTrue(self.drawn, "the page never set data-ready")
        self.assertNotIn("error", self.dataset)
        self.assertEqual(self.dataset.get("holes"), str(len(self.rows)))
        self.assertEqual(self.opening_errors, [])
        labels = browser.evaluate("[...document.querySelectorAll('#labels .tag')].map(e => e.textContent)")
        table = browser.evaluate("[...document.querySelectorAll('#chart tr.hole')].map(r => r.dataset.tag)")
        self.assertEqual(sorted(labels), sorted(self.tags))
        self.assertEqual(table, self.tags)
        text = browser.evaluate("document.body.innerText")
        for tag in self.tags:
            self.assertIn(tag, text)

    def test_fetches_nothing_but_itself(self):
        page_url = "file://" + os.path.abspath(self.page)
        self.assertEqual([u for u in self.requests if u != page_url and not u.startswith(("data:", "blob:"))], [])

    def test_row_selects_its_hole_and_turns_it_to_the_viewer(self):
        tag = next(r["tag"] for r in self.rows if r["type"] == "THRU" and r["counterbore diameter"])
        at = rect_of(f'#chart tr.hole[data-tag="{tag}"]')
        browser.click(at["x"], at["y"])
        wait_still()
        self.assertEqual(html_dataset().get("selected"), tag)
        self.assertEqual(browser.evaluate("[...document.querySelectorAll('#chart tr.selected')].map(r => r.dataset.tag)"),
                         [tag])
        # Turned toward the viewer: the hole at the middle of the view, its
        # faces drawn in the highlight's yellow there.
        point = browser.evaluate(f"window.orveltPage.screenPoint({json.dumps(tag)})")
        view = browser.evaluate("(() => { const r = document.getElementById('view').getBoundingClientRect();"
                                " return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()")
        self.assertAlmostEqual(point["x"], view["x"], delta=3)
        self.assertAlmostEqual(point["y"], view["y"], delta=3)
        width, height, pixels = png_pixels(browser.screenshot())
        yellow = 0
        for y in range(int(point["y"]) - 30, int(point["y"]) + 31):
            for x in range(int(point["x"]) - 30, int(point["x"]) + 31):
                r, g, b = pixels[y][x]
                yellow += r > 200 and 150 < g < 225 and b < 90
        self.assertGreater(yellow, 100, "no highlighted face round the selected hole")

    def test_clicking_a_hole_selects_its_row(self):
        first, other = self.tags[0], self.tags[1]
        browser.evaluate(f"window.orveltPage.select({json.dumps(first)})")
        wait_still()
        # Seen from its entry, the neighbouring hole's mouth is on screen.
        point = browser.evaluate(f"window.orveltPage.screenPoint({json.dumps(other)})")
        browser.click(point["x"], point["y"])
        wait_still()
        self.assertEqual(html_dataset().get("selected"), other)
        self.assertEqual(browser.evaluate("document.querySelector('#chart tr.selected').dataset.tag"), other)

    def test_setup_filter_dims_the_other_sides(self):
        setups = {r["tag"]: None for r in self.rows}
        shown = browser.evaluate("[...document.querySelectorAll('#chart tr.hole')].map(r => [r.dataset.tag, "
                                 "r.children[1].textContent])")
        for tag, setup in shown:
            setups[tag] = setup
        names = sorted(set(setups.values()))
        self.assertEqual(names, sorted(browser.evaluate(
            "[...document.querySelectorAll('#setup option')].slice(1).map(o => o.value)")))
        self.assertGreater(len(names), 1, "the plate has holes from two sides")
        side = min(names, key=lambda n: list(setups.values()).count(n))
        browser.evaluate(f"(() => {{ const s = document.getElementById('setup'); s.value = {json.dumps(side)};"
                         " s.dispatchEvent(new Event('change')); })()")
        wait_still()
        lit = browser.evaluate("[...document.querySelectorAll('#chart tr.hole:not(.dim)')].map(r => r.dataset.tag)")
        self.assertEqual(sorted(lit), sorted(t for t, s in setups.items() if s == side))
        browser.evaluate("(() => { const s = document.getElementById('setup'); s.value = '';"
                         " s.dispatchEvent(new Event('change')); })()")
        self.assertEqual(browser.evaluate("document.querySelectorAll('#chart tr.dim').length"), 0)
        self.assertEqual(browser.errors(), [])

    def test_screenshot_is_a_picture(self):
        browser.evaluate("document.getElementById('fit').click()")
        wait_still()
        png = browser.screenshot()
        with open(scratch_path(SCRATCH, "every_kind.png"), "wb") as f:
            f.write(png)
        width, height, pixels = png_pixels(png)
        view = browser.evaluate("(() => { const r = document.getElementById('view').getBoundingClientRect();"
                                " return [r.x, r.y, r.width, r.height]; })()")
        x0, y0, w, h = (int(v) for v in view)
        colours = {pixels[y][x] for y in range(y0, y0 + h, 3) for x in range(x0, x0 + w, 3)}
        self.assertGreater(len(colours), 200, "the model's view is (nearly) one colour")
        # What the drawing adds: the same page with its canvas hidden.
        browser.evaluate("document.querySelector('#view canvas').style.visibility = 'hidden'")
        time.sleep(0.2)
        _, _, bare = png_pixels(browser.screenshot())
        browser.evaluate("document.querySelector('#view canvas').style.visibility = ''")
        drawn = sum(1 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)
                    if sum(abs(a - b) for a, b in zip(pixels[y][x], bare[y][x])) > 24)
        self.assertGreater(drawn, w * h / 4 * 0.1, "the model covers almost nothing of the view")


@unittest.skipUnless(CHROMIUM, "no Chromium on PATH nor in ORVELT_CHROMIUM")
class PartFilePage(unittest.TestCase):
    """A part file has circles and no faces; its name is the user's text."""

    def test_circles_near_misses_and_a_hostile_name(self):
        with open(os.path.join(SOURCE, "examples", "near_misses.json"), encoding="utf-8") as f:
            session = json.load(f)
        name = "</script><script>window.pwned = 1</script><!-- & \"plate\""
        session["part"]["name"] = name
        source = scratch_path(SCRATCH, "named.json")
        with open(source, "w", encoding="utf-8") as f:
            json.dump(session, f)
        page, rows = page_and_table(source, "named")
        drawn, dataset = open_page(page)
        self.assertTrue(drawn)
        self.assertEqual(dataset.get("holes"), str(len(rows)))
        self.assertEqual(browser.errors(), [])
        self.assertIsNone(browser.evaluate("window.pwned"))
        self.assertEqual(browser.evaluate("document.querySelector('header h1').textContent"), name)
        notes = dict(browser.evaluate("[...document.querySelectorAll('#chart tr.hole')].map(r => [r.dataset.tag, "
                                      "(r.querySelector('.notes') || {}).textContent || ''])"))
        boundary = [r["tag"] for r in rows if r["near_boundary"]]
        self.assertTrue(boundary)
        for tag in boundary:
            self.assertIn("rounding boundary", notes[tag])


class CommandLine(unittest.TestCase):
    def test_standard_output_and_several_files(self):
        out = run_orvelt(ORVELT, "count", os.path.join(SOURCE, "examples", "counterbored.json"), "--html", "-").stdout
        self.assertTrue(out.startswith("<!DOCTYPE html>"))
        self.assertTrue(out.rstrip().endswith("</html>"))
        r = run_orvelt(ORVELT, "count", os.path.join(SOURCE, "examples", "counterbored.json"),
                       os.path.join(SOURCE, "examples", "near_misses.json"), "--html", scratch_path(SCRATCH, "x.html"),
                       status=2)
        self.assertIn("--html writes the output of one file's count", r.stderr)

    def test_page_after_a_cached_count_has_the_faces(self):
        # The cache keeps a part read without triangles: a page asked for
        # later must not be served that part.
        run_orvelt(ORVELT, "count", PLATE, "--quiet")
        page = scratch_path(SCRATCH, "cached.html")
        run_orvelt(ORVELT, "count", PLATE, "--quiet", "--html", page)
        with open(page, encoding="utf-8") as f:
            html = f.read()
        start = html.index('<script type="application/json" id="orvelt-data">') + len(
            '<script type="application/json" id="orvelt-data">')
        data = json.loads(html[start:html.index("</script>", start)])
        self.assertIsNotNone(data["mesh"])
        self.assertGreater(data["mesh"]["triangles"], 100)

if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if not CHROMIUM:
        print("page_test: no Chromium found (scripts/setup installs it): the browser checks were skipped")
        sys.exit(77)
