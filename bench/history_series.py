#!/usr/bin/env python3
"""The history's series at given commits against those commits' reports.

    history_series.py HISTORY.json COMMIT REPORT [COMMIT REPORT ...]

HISTORY.json is what brindle-history --json wrote; each REPORT is the console report of
COMMIT (brindle-history report COMMIT, or brindle /S in its checkout). For
every directory the summary rows, in the report's order, and for every table
the modules' rows (the rows of one base name added up) must be the series'
values at that commit. Prints one line per commit that differs; exit status
1 if any does.
"""
import codecs
import json
import re
import sys

# The JSON keeps valid UTF-8 and gives any other byte the character of its
# value: a report's bytes read the same way compare with its names.
codecs.register_error(
    "byte_as_character",
    lambda error: ("".join(chr(b) for b in error.object[error.start:error.end]), error.end),
)


def text(name):
    return name.decode("utf-8", "byte_as_character")

COUNTERS = 7
ROW = re.compile(rb"^(.*?)((?: +-?[0-9]+){7})$")


def value_at(node, index):
    runs = node["runs"]
    k = 0
    while k + 1 < len(runs["from"]) and runs["from"][k + 1] <= index:
        k += 1
    values = [runs[name][k] for name in COUNTERS_NAMES]
    return None if values[0] is None else values


def expected(tree, index):
    """Summary rows (name, counters) in post-order, and each directory's
    modules {path: {name: counters}}."""
    summaries, tables = [], {}

    def walk(node):
        here = value_at(node, index)
        if here is None:
            return
        modules = {}
        for child in node.get("children", []):
            if child["kind"] == "module":
                counts = value_at(child, index)
                if counts is not None:
                    modules[child["name"]] = counts
            else:
                walk(child)
        if modules:
            tables[node["path"]] = modules
        summaries.append((node["name"], here))

    # Deep trees: the recursion limit follows the depth.
    sys.setrecursionlimit(100000)
    walk(tree)
    return summaries, tables


def actual(report):
    summaries, tables, table = [], {}, None
    for line in report.split(b"\r\n"):
        if line.startswith(b": Directory: "):
            table = tables.setdefault(text(line[len(b": Directory: "):]), {})
            continue
        match = ROW.match(line)
        if not match or line.startswith(b":   ") or line.startswith(b": ==="):
            continue
        label = match.group(1).rstrip(b" ")
        counts = [int(n) for n in match.group(2).split()]
        summary = re.match(rb"^:(.*) \((\d+)\)$", label)
        if summary and not label.startswith(b": ("):
            summaries.append((summary.group(1), counts))
            continue
        # ": (N)", the files with an empty base name that open a table, and
        # a row of spaces are the module named "".
        name = "" if label.startswith(b": (") or not label else text(label)
        if table is not None:
            sums = table.setdefault(name, [0] * COUNTERS)
            table[name] = [a + b for a, b in zip(sums, counts)]
    return summaries, tables


def main(argv):
    global COUNTERS_NAMES
    history = json.load(open(argv[1], encoding="utf-8"))
    COUNTERS_NAMES = history["counters"]
    index = {c["id"]: i for i, c in enumerate(history["commits"])}
    failed = 0
    for commit, path in zip(argv[2::2], argv[3::2]):
        if commit not in index:
            print(f"{commit}: not in the history")
            failed = 1
            continue
        want_summaries, want_tables = expected(history["tree"], index[commit])
        got_summaries, got_tables = actual(open(path, "rb").read())
        want = [counts for _, counts in want_summaries]
        got = [counts for _, counts in got_summaries]
        if want != got or want_tables != got_tables:
            print(f"{commit}: the series differ from the report")
            failed = 1
    return failed


COUNTERS_NAMES = []
if __name__ == "__main__":
    sys.exit(main(sys.argv))
