#!/usr/bin/env python3
"""Checks that the library's and the tool's folders include each other in one
direction only.

The folders are layered bottom to top (see docs/architecture.md). A file may
include headers of its own folder and of the layers below it; the stages of
one layer never include each other (what two stages share belongs in core/).
The tool's folders (tools/vimoratag/<folder>/) sit above the library and see
only its public header and config/. The tests of a folder (tests/<folder>/,
tests/tools/<folder>/) obey the same rule as the folder; the tool's tests may
also use the internal library and the tests' own helpers.
Any include that points up or sideways is reported, and so is any circle in
the folder include graph; either fails the check.
"""
import collections
import os
import re
import subprocess
import sys

# Bottom to top; folders in one tuple form one layer.
LAYERS = [
    ("include", "platform", "bounded", "log", "core"),
    ("config",),
    ("score", "similarity", "transition", "theme", "diag"),
    ("tag",),
    ("analyzer",),
    ("api",),
]
LIBRARY_FOLDERS = {folder for layer in LAYERS for folder in layer}

# The tool, bottom to top, above the library; "tools/vimoratag" itself is the
# entry point that registers the commands.
TOOL = "tools/vimoratag"
TOOL_LAYERS = [
    ("common",),
    ("session", "config_lint"),
    ("capture", "video"),
    ("replay", "report"),
    ("photos", "tuning"),
    ("commands", "manual"),
    ("",),
]
TOOL_FOLDERS = {(TOOL + "/" + f).rstrip("/") for layer in TOOL_LAYERS for f in layer}
# What the tool may use of the library.
TOOL_SEES = ("include", "config")

LAYERS = LAYERS + [tuple((TOOL + "/" + f).rstrip("/") for f in layer) for layer in TOOL_LAYERS]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
BOTTOM = set(LAYERS[0])
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def target_folder(path):
    if "/" not in path:
        return "include"  # the public header, QvVimoraTag.h
    if path.startswith(TOOL + "/"):
        return os.path.dirname(path)
    return path.split("/", 1)[0]


def allowed(src, dst, test=False):
    if src == dst:
        return True
    if src in TOOL_FOLDERS and dst in LIBRARY_FOLDERS:
        return test or dst in TOOL_SEES
    if src in BOTTOM and dst in BOTTOM:
        # The bottom folders have their own order: include < platform < bounded < log < core.
        order = LAYERS[0]
        return order.index(dst) < order.index(src)
    return RANK[dst] < RANK[src]


def files(root):
    out = subprocess.check_output(["git", "ls-files", "*.cpp", "*.h"], cwd=root, text=True)
    for path in out.split():
        parts = path.split("/")
        if parts[0] == "tools":
            if os.path.dirname(path) in RANK:
                yield path, os.path.dirname(path)
            elif path.startswith(TOOL + "/"):
                yield path, None  # a folder the check does not know
        elif parts[0] in RANK:
            yield path, parts[0]
        elif parts[:2] == ["tests", "tools"]:
            folder = (TOOL + "/" + "/".join(parts[2:-1])).rstrip("/")
            yield path, folder if folder in RANK else None
        elif parts[0] == "tests" and len(parts) > 2 and parts[1] in RANK:
            yield path, parts[1]


def find_circle(graph):
    def walk(node, stack):
        for nxt in sorted(graph[node]):
            if nxt == stack[0]:
                return stack + [nxt]
            if nxt not in stack:
                found = walk(nxt, stack + [nxt])
                if found:
                    return found
        return None

    for start in sorted(graph):
        found = walk(start, [start])
        if found:
            return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    graph = collections.defaultdict(set)
    bad = []
    for path, folder in files(root):
        if folder is None:
            bad.append(f"{path}: its folder has no place in the layers of scripts/check-layers.py")
            continue
        test = path.startswith("tests/")
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                dst = target_folder(m.group(1))
                if dst not in RANK:
                    if dst.startswith(TOOL):
                        bad.append(f"{path}:{number}: includes {m.group(1)}, in a folder the layers do not know")
                    continue  # tests/ helpers and the like
                if not test and dst != folder:
                    graph[folder].add(dst)
                if not allowed(folder, dst, test):
                    why = f"{dst}/ is not below {folder}/"
                    if folder in TOOL_FOLDERS and dst in LIBRARY_FOLDERS:
                        why = "the tool sees only QvVimoraTag.h and config/ of the library"
                    bad.append(f"{path}:{number}: {folder}/ includes {m.group(1)} ({why})")
    circle = find_circle(graph)
    for line in bad:
        print(line)
    if circle:
        print("folders include each other in a circle: " + " -> ".join(circle))
    if bad or circle:
        return 1
    print(f"layers ok: {sum(len(v) for v in graph.values())} folder dependencies, all downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
