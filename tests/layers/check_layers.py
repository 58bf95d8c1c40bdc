#!/usr/bin/env python3
"""Keeps the folders in their layers, and the README's drawing of them true.

Each folder of the program is a layer. The README's Architecture section
lists, for each folder, the folders whose headers it includes directly, one
line each, indented:

    lobby          -> friends, lobby/models, lobby/gamebase, app, comm

That list is the graph: a source file may include only headers of its own
folder or of a folder the list lets it reach, a library may link only
libraries of such folders, and every edge the list draws is one the sources
take (so the drawing can neither hide a dependency nor keep a stale one).

Usage:
    check_layers.py --root SOURCE_DIR --targets TARGETS_FILE [--readme README]
        TARGETS_FILE holds one line per target of the build,
        "name|source folder|linked item;linked item;...". README defaults
        to SOURCE_DIR/README.md.
    check_layers.py --self-test
        checks the checker on small made-up trees.

Exit status 0 when the sources keep to the drawn graph and it to them; 1 with
one line per difference.
"""

import argparse
import os
import re
import sys
import tempfile

# Folders of tests, benchmarks and tools stand above the program and may use
# anything; they are not checked.
UNCHECKED = ("tests", "bench", "scripts", "resources", "cmake", "build")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
EDGE_LINE = re.compile(r"^ {4}([a-z][a-z0-9_/]*)\s+->\s*(.*?)\s*$")


def read_graph(text):
    """The folder graph drawn in a README's Architecture section:
    {folder: set of folders it uses directly}. Raises ValueError when the
    section has no list or a line names a folder the list does not hold."""
    section = re.search(r"^## Architecture\s*$(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise ValueError("the README has no Architecture section")
    graph = {}
    for line in section.group(1).splitlines():
        match = EDGE_LINE.match(line)
        if not match:
            continue
        folder, uses = match.group(1), match.group(2)
        uses = re.sub(r"\(.*?\)", "", uses).strip()
        graph[folder] = set() if uses in ("", "nothing") else {u.strip() for u in uses.split(",")}
    if not graph:
        raise ValueError("the README's Architecture section lists no folder and its uses")
    for folder, uses in graph.items():
        for used in uses:
            if used not in graph:
                raise ValueError("the README's graph has %s use %s, which it does not list" % (folder, used))
    return graph


def reachable(graph):
    """Every folder each folder may use: the drawn edges, followed through."""
    closure = {}
    for folder in graph:
        seen, todo = set(), list(graph[folder])
        while todo:
            used = todo.pop()
            if used not in seen:
                seen.add(used)
                todo.extend(graph.get(used, ()))
        closure[folder] = seen
    return closure


def folder_of(root, path):
    rel = os.path.relpath(os.path.abspath(path), os.path.abspath(root))
    return rel.replace(os.sep, "/")


def layer_of(graph, folder):
    """The folder of the graph that holds a folder (the longest prefix wins:
    lobby/models sits below lobby, not inside it); None for an
    unchecked one or one the graph does not name."""
    if folder == "." or folder.split("/")[0] in UNCHECKED or folder.startswith(".."):
        return None
    best = None
    for prefix in graph:
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best):
                best = prefix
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


def link_crossings(root, targets, graph):
    closure = reachable(graph)
    problems = []
    for name, (source_dir, links) in sorted(targets.items()):
        own = layer_of(graph, folder_of(root, source_dir))
        if own is None:
            continue
        for item in links:
            if item not in targets:
                continue  # a system or toolkit library
            other = layer_of(graph, folder_of(root, targets[item][0]))
            if other is None:
                problems.append("%s (%s) links %s, which is no part of the program" % (name, own, item))
            elif other != own and other not in closure[own]:
                problems.append("%s (%s) links %s of %s, which the README's graph does not let it use"
                                % (name, own, item, other))
    return problems


def unplaced_targets(root, targets, graph):
    """Library targets in a folder that the graph does not name."""
    problems = []
    for name, (source_dir, _links) in sorted(targets.items()):
        folder = folder_of(root, source_dir)
        if layer_of(graph, folder) is None and folder != "." and folder.split("/")[0] not in UNCHECKED:
            problems.append("%s lives in %s, which the README's graph does not list" % (name, folder))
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


def include_differences(root, graph):
    """Includes the graph does not allow, and edges it draws that no include takes."""
    closure = reachable(graph)
    headers = {}
    files = list(program_files(root))
    for folder, path in files:
        if path.endswith((".h", ".hpp")):
            headers.setdefault(os.path.basename(path), []).append(folder)
    problems = []
    taken = set()
    for folder, path in files:
        own = layer_of(graph, folder)
        if own is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            places = headers.get(os.path.basename(included))
            if not places or folder in places:
                continue  # generated, or the folder's own
            owners = {layer_of(graph, p) for p in places} - {None}
            if own in owners:
                continue
            allowed = owners & (graph[own] | closure[own])
            if not allowed:
                problems.append("%s (%s) includes %s of %s, which the README's graph does not let it use"
                                % (folder_of(root, path), own, included, " or ".join(sorted(owners))))
                continue
            direct = owners & graph[own]
            if direct:
                taken.update((own, d) for d in direct)
            else:
                problems.append("%s (%s) includes %s of %s directly: draw the edge %s -> %s in the README"
                                % (folder_of(root, path), own, included, sorted(allowed)[0], own, sorted(allowed)[0]))
    for folder, uses in sorted(graph.items()):
        for used in sorted(uses):
            if (folder, used) not in taken:
                problems.append("the README draws %s -> %s, but no source of %s includes a header of %s"
                                % (folder, used, folder, used))
    return problems


def check(root, targets, graph):
    return (unplaced_targets(root, targets, graph) + link_crossings(root, targets, graph)
            + include_differences(root, graph))


# ---------------------------------------------------------------- self-test

def make_tree(base, files):
    for rel, text in files.items():
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


# A small graph of two stacks meeting at the top, as the program's is.
SELF_TEST_README = """# x

## Architecture

    comm           -> nothing
    app            -> comm
    friends        -> app
    lobby/models   -> app
    lobby/gamebase -> nothing (the toolkit only)
    lobby          -> friends, lobby/models, lobby/gamebase
    games          -> lobby/gamebase
    program        -> lobby, games

## Next
    stray          -> comm
"""

SELF_TEST_FILES = {
    "comm/c.h": "", "app/a.h": '#include "c.h"\n', "friends/f.h": '#include "a.h"\n',
    "lobby/models/m.h": '#include "a.h"\n', "lobby/gamebase/g.h": "",
    "lobby/l.h": '#include "f.h"\n#include "m.h"\n#include "g.h"\n', "lobby/l.cpp": '#include "l.h"\n',
    "games/x.h": "", "games/x.cpp": '#include "g.h"\n',
    "program/p.cpp": '#include "l.h"\n', "program/q.cpp": '#include "x.h"\n',
}


def with_files(**changes):
    files = dict(SELF_TEST_FILES)
    files.update(changes)
    return {k: v for k, v in files.items() if v is not None}


SELF_TEST_CASES = [
    # name, files, targets {name: (folder, links)}, expected problem fragments
    ("the drawn graph, kept",
     SELF_TEST_FILES,
     {"appshell": ("app", ["comm", "Qt5::Core"]), "comm": ("comm", []), "lobby": ("lobby", ["friends", "comm"]),
      "friends": ("friends", ["appshell"])},
     []),
    ("a library linking a folder above it",
     SELF_TEST_FILES,
     {"lobby": ("lobby", ["startup"]), "startup": ("program", ["lobby"])},
     ["lobby (lobby) links startup of program, which the README's graph does not let it use"]),
    ("the two stacks stay apart: models linking friends",
     SELF_TEST_FILES,
     {"lobbymodels": ("lobby/models", ["friends"]), "friends": ("friends", [])},
     ["lobbymodels (lobby/models) links friends of friends, which the README's graph does not let it use"]),
    ("the game module on the game base only",
     with_files(**{"games/y.cpp": '#include "a.h"\n'}),
     {},
     ["games/y.cpp (games) includes a.h of app, which the README's graph does not let it use"]),
    ("the longer prefix decides: lobby/models below lobby",
     SELF_TEST_FILES,
     {"lobbymodels": ("lobby/models", ["lobby"]), "lobby": ("lobby", ["lobbymodels"])},
     ["lobbymodels (lobby/models) links lobby of lobby, which the README's graph does not let it use"]),
    ("a header reached only through another folder must be drawn",
     with_files(**{"lobby/z.cpp": '#include "c.h"\n'}),
     {},
     ["lobby/z.cpp (lobby) includes c.h of comm directly: draw the edge lobby -> comm in the README"]),
    ("a drawn edge nothing takes is stale",
     with_files(**{"games/x.cpp": ""}),
     {},
     ["the README draws games -> lobby/gamebase, but no source of games includes a header of lobby/gamebase"]),
    ("a library in a folder the graph does not list",
     SELF_TEST_FILES,
     {"stray": ("newfolder", [])},
     ["stray lives in newfolder, which the README's graph does not list"]),
    ("tests may use anything",
     with_files(**{"tests/t.cpp": '#include "l.h"\n'}),
     {"testsupport": ("tests", ["lobby"]), "lobby": ("lobby", [])},
     []),
]


def self_test():
    failures = 0
    graph = read_graph(SELF_TEST_README)
    if "stray" in graph or graph["lobby/gamebase"] != set():
        failures += 1
        print("FAIL reading the graph: %s" % graph)
    for bad in ("## Architecture\n\n    lobby -> nowhere\n", "## Architecture\n\nno list\n", "# none\n"):
        try:
            read_graph(bad)
            failures += 1
            print("FAIL a README without a sound graph was read: %r" % bad)
        except ValueError:
            pass
    for name, files, targets, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as base:
            make_tree(base, files)
            resolved = {t: (os.path.join(base, folder), links) for t, (folder, links) in targets.items()}
            found = check(base, resolved, graph)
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
    parser.add_argument("--readme")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    targets = read_targets(args.targets)
    if not targets:
        print("no targets listed in %s" % args.targets)
        return 1
    readme = args.readme or os.path.join(args.root, "README.md")
    try:
        with open(readme, encoding="utf-8") as f:
            graph = read_graph(f.read())
    except (OSError, ValueError) as error:
        print("no graph of the folders: %s" % error)
        return 1
    problems = check(args.root, targets, graph)
    for problem in problems:
        print(problem)
    print("%d targets, %d crossings" % (len(targets), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
