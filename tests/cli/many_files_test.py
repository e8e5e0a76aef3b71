#!/usr/bin/env python3
"""A count of several files or a folder, as a user runs it: its table never
replaces what the count reads, is written after standard output and has one
header for files with and without PMI, and a row for a file with no hole; file names that begin with a dash
are files; a folder's entries that cannot be read are named; a signal to
the count stops its per-file counts and leaves no scratch folder.

Usage: many_files_test.py ORVELT SOURCE_DIR SCRATCH_DIR
"""
import csv
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from command_support import run_orvelt  # noqa: E402

ORVELT, SOURCE, SCRATCH = sys.argv[1:4]
EXAMPLE = os.path.join(SOURCE, "examples", "counterbored.json")
TYPICAL = os.path.join(SOURCE, "examples", "typical.json")


def folder(name):
    """A fresh folder of the test's own."""
    path = os.path.join(SCRATCH, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def with_pmi(path, source=EXAMPLE):
    """A copy of a part file carrying one diameter dimension, as an AP242
    model's import does (on no hole: the table still gets its PMI columns)."""
    with open(source, encoding="utf-8") as f:
        session = json.load(f)
    session["part"]["dimensions"] = [{"id": 12, "kind": "diameter", "nominal": 6.6, "unit": "mm",
                                      "tolerance": "none", "faces": [{"face": 1, "is": "other"}]}]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(session, f)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Outputs(unittest.TestCase):
    def test_the_table_never_replaces_what_the_count_reads(self):
        d = folder("reads")
        a, b = os.path.join(d, "a.json"), os.path.join(d, "b.json")
        shutil.copy(EXAMPLE, a)
        shutil.copy(TYPICAL, b)
        os.link(a, os.path.join(d, "link.json"))
        plugin = os.path.join(os.path.dirname(ORVELT), "vesmar.so")
        before = {p: read(p) for p in (a, b, plugin)}
        for table, extra in ((a, []), (b, []), (os.path.join(d, "link.json"), []),
                             (plugin, ["--table-format", "csv"])):
            with self.subTest(table=table):
                r = run_orvelt(ORVELT, "count", a, b, "--table", table, *extra, status=2)
                self.assertIn("an output never replaces what the run reads", r.stderr)
                self.assertEqual(r.stdout, "", "refused before any count")
        self.assertEqual({p: read(p) for p in before}, before)
        # The folder's own files are inputs too.
        r = run_orvelt(ORVELT, "count", d, "--table", a, status=2)
        self.assertIn("--table " + a + " is a file this count reads", r.stderr)
        self.assertEqual(read(a), before[a])

    def test_a_failed_standard_output_changes_no_file(self):
        d = folder("full")
        table = os.path.join(d, "t.csv")
        with open(table, "w") as f:
            f.write("old")
        with open("/dev/full", "w") as full:
            r = subprocess.run([ORVELT, "count", EXAMPLE, TYPICAL, "--table", table], stdout=full,
                               stderr=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 2)
        self.assertIn("cannot write standard output", r.stderr)
        self.assertEqual(read(table), b"old")

    def test_one_header_for_files_with_and_without_pmi(self):
        d = folder("pmi")
        files = [shutil.copy(EXAMPLE, os.path.join(d, "a_plain.json")),
                 with_pmi(os.path.join(d, "b_pmi.json")),
                 shutil.copy(TYPICAL, os.path.join(d, "c_plain.json"))]
        for fmt in ("csv", "json"):
            table = os.path.join(d, "all." + fmt)
            run_orvelt(ORVELT, "count", *files, "--quiet", "--table", table)
            if fmt == "json":
                joined = json.loads(read(table))
                self.assertEqual([f["file"] for f in joined], files)
                self.assertIn("pmi", joined[1]["table"]["counts"][0]["groups"][0]["holes"][0])
                continue
            rows = list(csv.reader(io.StringIO(read(table).decode("utf-8"), newline="")))
            header = rows[0]
            self.assertEqual(header[:3], ["file", "unit", "tag"])
            self.assertEqual(header[-2:], ["pmi", "tolerance"])
            self.assertEqual(len(rows), 1 + 4 + 4 + 3)
            for row in rows[1:]:
                self.assertEqual(len(row), len(header), row)
            by_file = {}
            for row in rows[1:]:
                by_file.setdefault(row[0], []).append(dict(zip(header, row)))
            self.assertEqual(by_file[files[0]][0]["tolerance"], "")
            self.assertEqual(by_file[files[0]][0]["diameters"], "6.600 11.000")
            self.assertEqual(by_file[files[2]][0]["tag"], "A1")

    def test_a_file_with_no_hole_has_a_row_saying_so(self):
        d = folder("no_hole")
        with open(EXAMPLE, encoding="utf-8") as f:
            empty = json.load(f)
        empty["part"]["objects"] = []
        del empty["script"]
        with open(os.path.join(d, "b_empty.json"), "w", encoding="utf-8") as f:
            json.dump(empty, f)
        files = [shutil.copy(EXAMPLE, os.path.join(d, "a_plate.json")), os.path.join(d, "b_empty.json")]
        table = os.path.join(d, "all.csv")
        run_orvelt(ORVELT, "count", *files, "--quiet", "--table", table, status=1)
        rows = list(csv.DictReader(io.StringIO(read(table).decode("utf-8"), newline="")))
        self.assertEqual([r["file"] for r in rows], [files[0]] * 4 + [files[1]])
        self.assertEqual(rows[-1]["tag"], "0 holes")

    def test_names_that_begin_with_a_dash_are_files(self):
        d = folder("dashes")
        os.chdir(d)
        shutil.copy(EXAMPLE, "-q.json")
        shutil.copy(TYPICAL, "--help.json")
        os.makedirs("-d")
        shutil.copy(EXAMPLE, os.path.join("-d", "x.json"))
        alone = run_orvelt(ORVELT, "count", "-q", "--", "-q.json").stdout
        r = run_orvelt(ORVELT, "count", "-q", "--", "-q.json", "--help.json", "-d")
        self.assertIn("== -q.json ==\n" + alone, r.stdout)
        self.assertIn("== --help.json ==\nSummary\n  A: 3 × Ø14.000 + Ø9.000", r.stdout)
        self.assertIn("== -d/x.json ==\n" + alone, r.stdout)
        self.assertTrue(r.stdout.endswith("\n3 of 3 files counted, 11 holes\n"), r.stdout)

    def test_what_a_folder_holds_but_cannot_be_read_is_named(self):
        d = folder("specials")
        shutil.copy(EXAMPLE, os.path.join(d, "a.json"))
        os.mkfifo(os.path.join(d, "pipe.json"))
        os.symlink("nowhere.stp", os.path.join(d, "dangling.stp"))
        os.symlink("loop.json", os.path.join(d, "loop.json"))
        os.makedirs(os.path.join(d, "sub.json"))  # a subfolder is not counted
        r = subprocess.run([ORVELT, "count", d, "--quiet"], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 2)
        for name in ("pipe.json", "dangling.stp", "loop.json"):
            self.assertIn(os.path.join(d, name) + ": not counted (exit status 2)", r.stderr)
        self.assertNotIn("sub.json", r.stderr + r.stdout)
        self.assertTrue(r.stdout.endswith("\n1 of 4 files counted, 4 holes\n"), r.stdout)


def processes_mentioning(text):
    """The processes whose command line holds `text`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if text.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def process_state(pid):
    """The state letter and parent of a process (None, None once it is gone)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
            return fields[0], int(fields[1])
    except OSError:
        return None, None


def stopped(pid):
    return process_state(pid)[0] == "T"


def children_mentioning(parent, text):
    """The processes started by `parent` whose command line holds `text`
    (not what those start in turn with the same command line)."""
    return [pid for pid in processes_mentioning(text) if process_state(pid)[1] == parent]


def end_all(command, tmp):
    """Kills what a failed check may have left running (or stopped)."""
    if command.poll() is None:
        command.kill()
        command.wait()
    for pid in processes_mentioning(tmp):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Signals(unittest.TestCase):
    """A signal to the count alone, or to its whole group as ^C sends it:
    its per-file counts end with it and its scratch folder goes."""

    @classmethod
    def setUpClass(cls):
        cls.d = folder("signals")
        plate = os.path.join(cls.d, "plate.json")
        subprocess.run([sys.executable, os.path.join(SOURCE, "examples", "make_plate.py"), "--holes", "6000",
                        "-o", plate], check=True)
        cls.files = [plate] + [shutil.copy(plate, os.path.join(cls.d, f"plate{i}.json")) for i in range(3)]

    def check(self, sig, group, stop_children):
        tmp = folder("signal-tmp")
        table = os.path.join(self.d, "t.csv")
        if os.path.exists(table):
            os.remove(table)
        env = dict(os.environ, TMPDIR=tmp)
        p = subprocess.Popen([ORVELT, "count", *self.files, "--jobs", "4", "--quiet", "--table", table],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                             start_new_session=group)
        # stop_children: each per-file count is stopped as soon as it is
        # seen, so that none can finish (and the table be written) before the
        # signal comes, however busy the machine; the command must continue
        # them to end them. A signal to the group ends the per-file counts by
        # itself, and the command must then still not write the table.
        seen = set()
        self.addCleanup(end_all, p, tmp)
        deadline = time.time() + 10
        while time.time() < deadline and len(seen) < 4:
            for pid in set(children_mentioning(p.pid, tmp)) - seen:
                if stop_children:
                    try:
                        os.kill(pid, signal.SIGSTOP)
                    except ProcessLookupError:
                        pass
                seen.add(pid)
            time.sleep(0.005)
        self.assertEqual(len(seen), 4, "the per-file counts started")
        if stop_children:
            deadline = time.time() + 10  # a stop takes effect once the process runs again
            while time.time() < deadline and not any(stopped(pid) for pid in seen):
                time.sleep(0.01)
            self.assertTrue(any(stopped(pid) for pid in seen), "a per-file count ended before it was stopped")
        if group:
            os.killpg(p.pid, sig)
        else:
            p.send_signal(sig)
        self.assertEqual(p.wait(timeout=20), -sig)
        deadline = time.time() + 2
        while time.time() < deadline and processes_mentioning(tmp):
            time.sleep(0.02)
        self.assertEqual(processes_mentioning(tmp), [], "a per-file count runs on")
        self.assertEqual(os.listdir(tmp), [], "left behind")
        self.assertFalse(os.path.exists(table))

    def test_a_signal_to_the_count_alone(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig):
                self.check(sig, group=False, stop_children=True)

    def test_a_signal_to_its_group(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                self.check(sig, group=True, stop_children=False)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
