#!/usr/bin/env python3
"""Checks that the library's folders include each other in one direction only.

The folders are layered bottom to top (see docs/architecture.md). A file may
include headers of its own folder and of the layers below it; the stages of
one layer never include each other (what two stages share belongs in core/).
The tests of a folder (tests/<folder>/) obey the same rule as the folder.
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
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
BOTTOM = set(LAYERS[0])
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def target_folder(path):
    if "/" not in path:
        return "include"  # the public header, QvVimoraTag.h
    return path.split("/", 1)[0]


def allowed(src, dst):
    if src == dst:
        return True
    if src in BOTTOM and dst in BOTTOM:
        # The bottom folders have their own order: include < platform < bounded < log < core.
        order = LAYERS[0]
        return order.index(dst) < order.index(src)
    return RANK[dst] < RANK[src]


def files(root):
    out = subprocess.check_output(["git", "ls-files", "*.cpp", "*.h"], cwd=root, text=True)
    for path in out.split():
        parts = path.split("/")
        if parts[0] in RANK:
            yield path, parts[0]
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
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                dst = target_folder(m.group(1))
                if dst not in RANK:
                    continue  # tests/ helpers and the like
                if not path.startswith("tests/") and dst != folder:
                    graph[folder].add(dst)
                if not allowed(folder, dst):
                    bad.append(f"{path}:{number}: {folder}/ includes {m.group(1)} ({dst}/ is not below {folder}/)")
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
