#!/usr/bin/env python3
"""The 3D page's size and drawing time.

For each public NIST part and the 2,000-hole plate: the page's size against
the model file's, the time `orvelt count MODEL --html` takes, and the time
headless Chromium (WebGL through SwiftShader) takes from opening the page
to its data-ready (three.js and the triangles inflated, the scene built
and drawn once): the median of five openings, each in a fresh tab of one
browser.

Usage: page_bench.py ORVELT PAGE_PLATE SOURCE_DIR SCRATCH_DIR
"""
import os
import statistics
import subprocess
import sys
import time

ORVELT, PAGE_PLATE, SOURCE, SCRATCH = sys.argv[1:5]
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from browser import Browser, find_chromium  # noqa: E402

OPENINGS = 5


def make_page(model, page):
    start = time.monotonic()
    subprocess.run([ORVELT, "count", model, "--quiet", "--no-cache", "--html", page], check=True,
                   stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def draw_time(chromium, page):
    times = []
    for _ in range(OPENINGS):
        with Browser(chromium) as b:
            start = time.monotonic()
            b.open(page)
            if not b.wait_for("document.documentElement.dataset.ready === '1'", timeout=120, poll=0.01):
                raise SystemExit(page + ": never drawn: " + str(b.errors()))
            times.append(time.monotonic() - start)
            holes = b.evaluate("document.documentElement.dataset.holes")
    return statistics.median(times), holes


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    chromium = find_chromium()
    if not chromium:
        raise SystemExit("page_bench: no Chromium (scripts/setup installs it)")
    plate = os.path.join(SCRATCH, "plate_2000_holes.brep")
    if not os.path.exists(plate):
        subprocess.run([PAGE_PLATE, plate], check=True)
    nist = os.path.join(SOURCE, "tests", "data", "nist")
    models = [os.path.join(nist, f) for f in sorted(os.listdir(nist)) if f.endswith(".stp")] + [plate]
    print("| model | model file | page | page / model | `orvelt count --html` | opened and drawn | holes |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for model in models:
        page = os.path.join(SCRATCH, os.path.splitext(os.path.basename(model))[0] + ".html")
        made = make_page(model, page)
        drawn, holes = draw_time(chromium, page)
        size, page_size = os.path.getsize(model), os.path.getsize(page)
        print(f"| {os.path.basename(model)} | {size / 1000:.0f} kB | {page_size / 1000:.0f} kB | "
              f"{page_size / size:.2f} | {made:.2f} s | {drawn:.2f} s | {holes} |", flush=True)


if __name__ == "__main__":
    main()
