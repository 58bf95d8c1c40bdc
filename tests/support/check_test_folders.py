#!/usr/bin/env python3
"""Every test keeps Qt's caches in a folder of its own in the build tree.

Qt compiles the QML pages into its cache folder and takes a compiled page
again while the page's file carries the same time. A test left on the user's
cache folder shares it with every build and checkout on the machine, so a
tree could run another tree's compiled page; two tests of one build sharing a
folder would write it at once.

Usage:
    check_test_folders.py --ctest CTEST --build BUILD_DIR
        reads the build's tests (ctest --show-only=json-v1) and fails, one
        line per problem, when a test sets no XDG_CACHE_HOME, one outside the
        build folder, or one another test sets too.
    check_test_folders.py --self-test
"""

import argparse
import json
import os
import subprocess
import sys


def environment_of(test):
    for prop in test.get("properties", []):
        if prop.get("name") == "ENVIRONMENT":
            return prop.get("value") or []
    return []


def problems_of(listing, build):
    build = os.path.realpath(build)
    problems = []
    owners = {}
    for test in listing.get("tests", []):
        name = test.get("name", "?")
        caches = [entry.split("=", 1)[1] for entry in environment_of(test) if entry.startswith("XDG_CACHE_HOME=")]
        if not caches:
            problems.append("%s sets no cache folder of its own (XDG_CACHE_HOME)" % name)
            continue
        cache = os.path.realpath(caches[-1])
        if os.path.commonpath([cache, build]) != build:
            problems.append("%s keeps its cache outside the build folder: %s" % (name, caches[-1]))
        if cache in owners:
            problems.append("%s shares its cache folder %s with %s" % (name, caches[-1], owners[cache]))
        else:
            owners[cache] = name
    if not listing.get("tests"):
        problems.append("the build lists no test")
    return problems


def self_test():
    def test(name, *env):
        return {"name": name, "properties": [{"name": "ENVIRONMENT", "value": list(env)}]}
    cases = [
        ("each its own, in the build", [test("a", "XDG_CACHE_HOME=/b/t/a-cache"), test("b", "X=1", "XDG_CACHE_HOME=/b/b-cache")], []),
        ("none set", [test("a", "XDG_CONFIG_HOME=/b/a-config")], ["a sets no cache folder of its own"]),
        ("no environment at all", [{"name": "a"}], ["a sets no cache folder of its own"]),
        ("outside the build", [test("a", "XDG_CACHE_HOME=/home/u/.cache")], ["a keeps its cache outside the build folder"]),
        ("a folder beside the build is outside it", [test("a", "XDG_CACHE_HOME=/b2/a-cache")], ["a keeps its cache outside"]),
        ("shared", [test("a", "XDG_CACHE_HOME=/b/c"), test("b", "XDG_CACHE_HOME=/b/c")], ["b shares its cache folder /b/c with a"]),
        ("the last setting holds", [test("a", "XDG_CACHE_HOME=/elsewhere", "XDG_CACHE_HOME=/b/a-cache")], []),
        ("no test", [], ["the build lists no test"]),
    ]
    failures = 0
    for name, tests, expected in cases:
        got = problems_of({"tests": tests}, "/b")
        ok = len(got) == len(expected) and all(any(e in g for g in got) for e in expected)
        if not ok:
            failures += 1
            print("FAIL %s: expected %s, got %s" % (name, expected, got))
    print("%d of %d cases passed" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ctest")
    parser.add_argument("--build")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.ctest or not args.build:
        parser.error("--ctest and --build are needed")
    shown = subprocess.run([args.ctest, "--show-only=json-v1"], cwd=args.build, capture_output=True, text=True,
                           timeout=120)
    if shown.returncode != 0:
        print("ctest could not list the tests: %s" % shown.stderr.strip())
        return 1
    problems = problems_of(json.loads(shown.stdout), args.build)
    for problem in problems:
        print(problem)
    if not problems:
        print("%d tests, each with a cache folder of its own in the build" % len(json.loads(shown.stdout)["tests"]))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
