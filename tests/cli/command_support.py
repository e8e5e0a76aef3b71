"""What the command's Python tests share: running orvelt, their scratch
folder, and reading its CSV tables as a CSV reader does."""
import csv
import os
import subprocess


def run_orvelt(orvelt, *args, status=0):
    """Runs orvelt with `args`; fails the test unless it exits with `status`."""
    r = subprocess.run([orvelt, *args], capture_output=True, text=True)
    if r.returncode != status:
        raise AssertionError(f"orvelt {' '.join(args)}: exit {r.returncode}, expected {status}\n{r.stderr}")
    return r


def scratch_path(folder, name):
    """`name` in the test's scratch folder, which is made when missing."""
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def table_rows(text):
    """The rows of a CSV table, keyed by column name without its unit."""
    return [{k.split(" (")[0]: v for k, v in r.items()} for r in csv.DictReader(text.splitlines())]


def read_table(path):
    """The raw text of a CSV table file and its rows (table_rows)."""
    with open(path, newline="", encoding="utf-8") as f:
        raw = f.read()
    return raw, table_rows(raw)
