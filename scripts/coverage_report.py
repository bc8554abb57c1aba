#!/usr/bin/env python3
"""Line and branch coverage per folder from `llvm-cov export` (scripts/coverage.sh).

Usage: coverage_report.py COVERAGE_JSON SOURCE_ROOT

A branch is one outcome (true or false) of a condition. The library's floor is
counted over the branches the six exported functions can reach: EXCLUDED lists,
by file and line, the outcomes that no caller of the six functions can produce,
with the reason. An excluded outcome that the corpora do reach after all is
reported, so the list stays true. Exits 1 below the floor.
"""
import json
import os
import sys

# Of the branches the six functions can reach, the corpora must reach this share.
BRANCH_FLOOR = 90.0

# The library's folders; everything else reported (the tool's session reader)
# is shown but has no floor.
LIBRARY = ("api", "analyzer", "tag", "score", "similarity", "transition", "theme", "diag", "config", "log",
           "bounded", "platform", "core", "include")

# (file, line, reason): every outcome of the conditions on that line that the
# corpora leave unreached is left out of the floor.
EXCLUDED = [
]


def branch_outcomes(file_entry):
    """(line, reached) for both outcomes of every branch of the file, macro expansions included."""
    entries = list(file_entry.get("branches", []))
    for expansion in file_entry.get("expansions", []):
        entries += expansion.get("branches", [])
    seen = set()
    for b in entries:
        key = tuple(b[:4])
        if key in seen:
            continue
        seen.add(key)
        line, true_count, false_count = b[0], b[4], b[5]
        yield line, true_count > 0
        yield line, false_count > 0


def line_counts(file_entry):
    summary = file_entry["summary"]["lines"]
    return summary["count"], summary["covered"]


def main():
    data = json.load(open(sys.argv[1]))
    root = os.path.realpath(sys.argv[2]) + "/"
    excluded = {(f, line): reason for f, line, reason in EXCLUDED}
    folders = {}
    missed = []
    stale = set(excluded)
    for entry in data["data"][0]["files"]:
        name = os.path.realpath(entry["filename"])
        if not name.startswith(root):
            continue
        rel = name[len(root):]
        parts = rel.split("/")
        folder = "/".join(parts[:2]) if parts[0] == "tools" else parts[0]
        stats = folders.setdefault(folder, {"lines": 0, "lines_hit": 0, "br": 0, "br_hit": 0, "br_excl": 0})
        count, covered = line_counts(entry)
        stats["lines"] += count
        stats["lines_hit"] += covered
        for line, reached in branch_outcomes(entry):
            stats["br"] += 1
            if reached:
                stats["br_hit"] += 1
                continue
            if (rel, line) in excluded:
                stats["br_excl"] += 1
                stale.discard((rel, line))
            else:
                missed.append((rel, line))
    print("%-18s %15s %15s %12s %22s" % ("folder", "lines", "branches", "excluded", "reachable branches"))
    lib = {"br": 0, "br_hit": 0, "br_excl": 0, "lines": 0, "lines_hit": 0}
    for folder in sorted(folders):
        s = folders[folder]
        reachable = s["br"] - s["br_excl"]
        print("%-18s %6d/%-5d%3.0f%% %6d/%-5d%3.0f%% %12d %12d/%-5d%5.1f%%" % (
            folder, s["lines_hit"], s["lines"], pct(s["lines_hit"], s["lines"]), s["br_hit"], s["br"],
            pct(s["br_hit"], s["br"]), s["br_excl"], s["br_hit"], reachable, pct(s["br_hit"], reachable)))
        if folder in LIBRARY:
            for k in lib:
                lib[k] += s[k]
    reachable = lib["br"] - lib["br_excl"]
    share = pct(lib["br_hit"], reachable)
    print("%-18s %6d/%-5d%3.0f%% %6d/%-5d%3.0f%% %12d %12d/%-5d%5.1f%%" % (
        "library", lib["lines_hit"], lib["lines"], pct(lib["lines_hit"], lib["lines"]), lib["br_hit"], lib["br"],
        pct(lib["br_hit"], lib["br"]), lib["br_excl"], lib["br_hit"], reachable, share))
    print("\nexcluded (no caller of the six functions reaches them):")
    for f, line, reason in EXCLUDED:
        print("  %s:%d  %s%s" % (f, line, reason, "  [reached now: drop it]" if (f, line) in stale else ""))
    lib_missed = [m for m in missed if m[0].split("/")[0] in LIBRARY]
    print("\nlibrary branches not reached (%d outcomes):" % len(lib_missed))
    for f, line in sorted(set(lib_missed)):
        print("  %s:%d" % (f, line))
    if share < BRANCH_FLOOR:
        print("\nFAILED: library branch coverage %.1f%% is below the floor of %.1f%%" % (share, BRANCH_FLOOR))
        return 1
    print("\nlibrary branch coverage %.1f%% (floor %.1f%%)" % (share, BRANCH_FLOOR))
    return 0


def pct(a, b):
    return 100.0 * a / b if b else 100.0


if __name__ == "__main__":
    sys.exit(main())
