#!/usr/bin/env python3
"""The front page tells the truth: its synopsis lists exactly the options each
command takes (as `orvelt COMMAND --help` lists them from the option table),
and every example output it shows is what the command prints today, the first
one being the count scripts/demo runs.

An example is a code block right after a comment `<!-- output of: ARGS -->`
(the standard output of `orvelt ARGS`) or `<!-- NAME of: ARGS -->` (the file
NAME that `orvelt ARGS` writes). Output files are written to a scratch folder.
A chart is a Markdown table right after `<!-- columns A,B,... of: ARGS -->`:
those columns of the CSV table `orvelt ARGS` writes to standard output.

Usage: readme_test.py ORVELT SOURCE_DIR SCRATCH_DIR
"""
import csv
import io
import pathlib
import re
import shlex
import subprocess
import sys

OUTPUT_OPTIONS = {"--svg", "--table", "--json", "--listing", "--syslog", "-o", "--output"}
EXAMPLE = re.compile(r"<!-- (\S+) of: (.*?) -->\n```\n(.*?)```\n", re.S)
CHART = re.compile(r"<!-- columns (\S+) of: (.*?) -->\n((?:\|.*\n)+)")


def section(text, heading):
    start = text.index("\n" + heading + "\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def synopsis_options(readme):
    """The options of each command in the synopsis block of "## The command"."""
    block = section(readme, "## The command").split("```\n")[1]
    options, command = {}, None
    for line in block.splitlines():
        words = line.split()
        if len(words) > 1 and words[0] == "orvelt" and not words[1].startswith("-"):
            command = words[1]
            options[command] = set()
        elif words and words[0] == "orvelt":
            command = None  # orvelt --help | orvelt COMMAND --help | orvelt --version
        if command:
            options[command] |= set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", line))
    return options


def help_options(orvelt, command):
    """Each option `orvelt COMMAND --help` lists, by its name and alias."""
    text = subprocess.run([orvelt, command, "--help"], capture_output=True, text=True, check=True).stdout
    listed = {}
    for line in section("\n" + text, "options:").splitlines():
        m = re.match(r"  (?:(-\w), )?(--[a-z-]+)", line)
        if m and m.group(2) != "--help":
            listed[m.group(2)] = m.group(1)
    return listed


def check_synopsis(orvelt, readme, failures):
    synopsis = synopsis_options(readme)
    for command in ("count", "run", "import", "diff"):
        listed = help_options(orvelt, command)
        aliases = {alias: name for name, alias in listed.items() if alias}
        shown = {aliases.get(o, o) for o in synopsis.get(command, set())}
        missing, extra = sorted(set(listed) - shown), sorted(shown - set(listed))
        if missing or extra:
            failures.append(f"synopsis of {command}: missing {missing}, not options of {command} {extra}")


def run_example(orvelt, source, scratch, what, args):
    words = shlex.split(args)
    for i in range(1, len(words)):
        if words[i - 1] in OUTPUT_OPTIONS and words[i] != "-":
            words[i] = str(scratch / pathlib.Path(words[i]).name)
    done = subprocess.run([orvelt] + words, cwd=source, capture_output=True)
    if what == "output":
        return done.stdout.decode("utf-8")
    return (scratch / what).read_text(encoding="utf-8")


def check_examples(orvelt, source, scratch, readme, failures):
    examples = EXAMPLE.findall(readme)
    if not examples:
        failures.append("no example output found")
    for what, args, shown in examples:
        made = run_example(orvelt, source, scratch, what, args)
        if made != shown:
            failures.append(f"the {what} of `orvelt {args}` is not what the README shows:\n--- README\n{shown}"
                            f"--- orvelt prints\n{made}")
    demo = (source / "scripts" / "demo").read_text(encoding="utf-8")
    demo_args = re.search(r'"\$build"/bin/orvelt (count \S+) --svg', demo)
    first = examples[0][1] if examples else ""
    if not demo_args or not first.startswith(demo_args.group(1) + " --svg"):
        failures.append(f"the first example ({first}) is not the count scripts/demo runs")


def markdown_table(csv_text, columns):
    """Those columns of a CSV table (header names without their unit) as a Markdown table."""
    rows = [{k.split(" (")[0]: v for k, v in r.items()} for r in csv.DictReader(io.StringIO(csv_text))]
    lines = ["| " + " | ".join(columns) + " |", "|" + "---|" * len(columns)]
    lines += ["| " + " | ".join(r[c] for c in columns) + " |" for r in rows]
    return "\n".join(lines) + "\n"


def check_charts(orvelt, source, scratch, readme, failures):
    for columns, args, shown in CHART.findall(readme):
        made = markdown_table(run_example(orvelt, source, scratch, "output", args), columns.split(","))
        if made != shown:
            failures.append(f"the chart of `orvelt {args}` is not what the README shows:\n--- README\n{shown}"
                            f"--- orvelt writes\n{made}")


def main(orvelt, source, scratch):
    source, scratch = pathlib.Path(source), pathlib.Path(scratch)
    scratch.mkdir(parents=True, exist_ok=True)
    readme = (source / "README.md").read_text(encoding="utf-8")
    failures = []
    check_synopsis(orvelt, readme, failures)
    check_examples(orvelt, source, scratch, readme, failures)
    check_charts(orvelt, source, scratch, readme, failures)
    for f in failures:
        print(f)
    if not failures:
        print("the README's synopsis and example outputs are true")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
