#!/usr/bin/env python3
"""Keeps the folders in their layers.

Each folder of the program is a layer; a library may link, and a source file
may include, only what its own layer or a lower one holds:

    comm < app < friends < lobby/models < lobby/gamebase < lobby
         < gamehost < games < app/program, qml

Usage:
    check_layers.py --root SOURCE_DIR --targets TARGETS_FILE
        TARGETS_FILE holds one line per target of the build,
        "name|source folder|linked item;linked item;...".
    check_layers.py --self-test
        checks the checker on small made-up trees.

Exit status 0 when nothing crosses upwards; 1 with one line per crossing.
"""

import argparse
import os
import re
import sys
import tempfile

# Longest prefix wins: app/program is above everything, app near the bottom.
LAYERS = [
    ("comm", 0),
    ("app", 1),
    ("friends", 2),
    ("lobby/models", 3),
    ("lobby/gamebase", 4),
    ("lobby", 5),
    ("gamehost", 6),
    ("games", 7),
    ("app/program", 8),
    ("qml", 8),
]

# Folders of tests, benchmarks and tools stand above the program and may use
# anything; they are not checked.
UNCHECKED = ("tests", "bench", "scripts", "resources", "cmake", "build")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(root, path):
    rel = os.path.relpath(os.path.abspath(path), os.path.abspath(root))
    return rel.replace(os.sep, "/")


def layer_of(folder):
    """The layer of a folder relative to the root, None for an unchecked one."""
    if folder == "." or folder.split("/")[0] in UNCHECKED or folder.startswith(".."):
        return None
    best = None
    for prefix, level in LAYERS:
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, level)
    return best


def read_targets(path):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, links = line.split("|", 2)
            targets[name] = (folder, [item for item in links.split(";") if item])
    return targets


def link_crossings(root, targets):
    problems = []
    for name, (source_dir, links) in sorted(targets.items()):
        own = layer_of(folder_of(root, source_dir))
        if own is None:
            continue
        for item in links:
            if item not in targets:
                continue  # a system or toolkit library
            other = layer_of(folder_of(root, targets[item][0]))
            if other is None:
                problems.append("%s (%s) links %s, which is no part of the program" % (name, own[0], item))
            elif other[1] > own[1]:
                problems.append("%s (%s) links %s of the higher layer %s" % (name, own[0], item, other[0]))
    return problems


def unplaced_targets(root, targets):
    """Library targets in a folder that no layer names."""
    problems = []
    for name, (source_dir, _links) in sorted(targets.items()):
        folder = folder_of(root, source_dir)
        if layer_of(folder) is None and folder != "." and folder.split("/")[0] not in UNCHECKED:
            problems.append("%s lives in %s, which has no layer" % (name, folder))
    return problems


def program_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        folder = folder_of(root, dirpath)
        top = folder.split("/")[0]
        if folder != "." and (top in UNCHECKED or top.startswith(".")):
            dirnames[:] = []
            continue
        for filename in filenames:
            if filename.endswith(SOURCE_SUFFIXES):
                yield folder, os.path.join(dirpath, filename)


def include_crossings(root):
    headers = {}
    files = list(program_files(root))
    for folder, path in files:
        if path.endswith((".h", ".hpp")):
            headers.setdefault(os.path.basename(path), []).append(folder)
    problems = []
    for folder, path in files:
        own = layer_of(folder)
        if own is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            places = headers.get(os.path.basename(included))
            if not places or folder in places:
                continue  # generated, or the folder's own
            lowest = min((layer_of(p) for p in places if layer_of(p)), key=lambda layer: layer[1], default=None)
            if lowest and lowest[1] > own[1]:
                problems.append("%s (%s) includes %s of the higher layer %s"
                                % (folder_of(root, path), own[0], included, lowest[0]))
    return problems


def check(root, targets):
    return unplaced_targets(root, targets) + link_crossings(root, targets) + include_crossings(root)


# ---------------------------------------------------------------- self-test

def make_tree(base, files):
    for rel, text in files.items():
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


SELF_TEST_CASES = [
    # name, files, targets {name: (folder, links)}, expected problem fragments
    ("downward links and includes pass",
     {"app/a.h": "", "lobby/l.cpp": '#include "a.h"\n#include "l.h"\n', "lobby/l.h": ""},
     {"appshell": ("app", ["comm", "Qt5::Core"]), "comm": ("comm", []), "lobby": ("lobby", ["appshell"])},
     []),
    ("a library linking a higher layer",
     {},
     {"lobby": ("lobby", ["gamehost"]), "gamehost": ("gamehost", ["lobby"])},
     ["lobby (lobby) links gamehost of the higher layer gamehost"]),
    ("the game host linking a game module",
     {},
     {"gamehost": ("gamehost", ["cribbage"]), "cribbage": ("games/cribbage", ["gamehost"])},
     ["gamehost (gamehost) links cribbage of the higher layer games"]),
    ("the longer prefix decides: app below app/program",
     {},
     {"appshell": ("app", ["appstartup"]), "appstartup": ("app/program", ["appshell"])},
     ["appshell (app) links appstartup of the higher layer app/program"]),
    ("models below the lobby",
     {},
     {"lobbymodels": ("lobby/models", ["lobby"]), "lobby": ("lobby", ["lobbymodels"])},
     ["lobbymodels (lobby/models) links lobby of the higher layer lobby"]),
    ("a file of app including a lobby header",
     {"app/a.cpp": '#include "zanmobilelobby.h"\n', "lobby/zanmobilelobby.h": ""},
     {},
     ["app/a.cpp (app) includes zanmobilelobby.h of the higher layer lobby"]),
    ("a game base header may be included by the lobby, not the other way",
     {"lobby/gamebase/t.h": '#include "w.h"\n', "lobby/w.h": "", "lobby/w.cpp": '#include "t.h"\n'},
     {},
     ["lobby/gamebase/t.h (lobby/gamebase) includes w.h of the higher layer lobby"]),
    ("a library in a folder without a layer",
     {},
     {"stray": ("newfolder", [])},
     ["stray lives in newfolder, which has no layer"]),
    ("tests may use anything",
     {"tests/t.cpp": '#include "zanmobilelobby.h"\n', "lobby/zanmobilelobby.h": ""},
     {"testsupport": ("tests", ["lobby"]), "lobby": ("lobby", [])},
     []),
]


def self_test():
    failures = 0
    for name, files, targets, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as base:
            make_tree(base, files)
            resolved = {t: (os.path.join(base, folder), links) for t, (folder, links) in targets.items()}
            found = check(base, resolved)
            if sorted(found) != sorted(expected):
                failures += 1
                print("FAIL %s:\n  expected %s\n  found    %s" % (name, expected, found))
            else:
                print("PASS %s" % name)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root")
    parser.add_argument("--targets")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    targets = read_targets(args.targets)
    if not targets:
        print("no targets listed in %s" % args.targets)
        return 1
    problems = check(args.root, targets)
    for problem in problems:
        print(problem)
    print("%d targets, %d crossings" % (len(targets), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
