#!/usr/bin/env python3
"""Writes the figures of the fault runs in a folder as one table.

    figures_table.py FOLDER

Each run leaves FOLDER/<run>/figures.json (faultrun.py); the table (Markdown,
on stdout) has a column per run and a row per figure; a run without a
figure leaves its cell empty. The README's section on the fault runs' figures
says how to read each row.
"""

import json
import os
import sys


def get(figures, *path):
    for key in path:
        if not isinstance(figures, dict) or key not in figures:
            return None
        figures = figures[key]
    return figures


def both(figures, key):
    """A per-member figure as "alice / bob"."""
    members = figures.get("members") or {}
    values = [get(members, nick, key) for nick in sorted(members)]
    return None if all(v is None for v in values) else " / ".join(str(v) for v in values)


def joined(*values):
    return None if all(v is None for v in values) else " / ".join("-" if v is None else str(v) for v in values)


ROWS = [
    ("seconds", lambda f: f.get("seconds")),
    ("lobby lines sent (alice / bob)", lambda f: both(f, "lobbyLinesSent")),
    ("private lines sent (alice / bob)", lambda f: both(f, "privateLinesSent")),
    ("cuts / reconnections", lambda f: joined(f.get("drops"), f.get("reconnections"))),
    ("resets after a grant / met by held lines (held lines)", lambda f: None if not f.get("resets") else
     "%s / %s (%s)" % (f.get("resets"), f.get("resetsMetByHeldLines"), f.get("resetHeldLines"))),
    ("packets sent again after reconnections / held while away", lambda f: joined(
        f.get("resentByTheSiteAfterReconnection"), f.get("heldWhileAway"))),
    ("longest away (s)", lambda f: f.get("longestAwaySeconds")),
    ("faults outside the talk", lambda f: get(f, "whileTalking", "faultsOutsideTheTalk")),
    ("damaged to members: answered by NACK / lost with their line / all", lambda f: joined(
        get(f, "damaged", "answeredByNack"), get(f, "damaged", "lostWithTheirConnection"),
        get(f, "damaged", "damagedToMembers"))),
    ("NACKs from members", lambda f: get(f, "damaged", "nacksFromMembers")),
    ("damaged from members: sent again / lost with their line / all", lambda f: joined(
        get(f, "damaged", "sentAgainByMembers"), get(f, "damaged", "damagedFromMembersLostWithTheirConnection"),
        get(f, "damaged", "damagedFromMembers"))),
    ("stalls / packets held / chat lines held", lambda f: joined(
        get(f, "stalled", "stalls"), get(f, "stalled", "heldPackets"), get(f, "stalled", "heldLines"))),
    ("longest stall (s)", lambda f: get(f, "stalled", "longestStallSeconds")),
    ("dead lines / given up / longest (s)", lambda f: joined(
        get(f, "deadLines", "silences"), get(f, "deadLines", "givenUp"), get(f, "deadLines", "longestSilenceSeconds"))),
    ("flood lines sent / received / into the model", lambda f: joined(
        get(f, "flood", "chatLines"), get(f, "flood", "chatLinesReceived"), get(f, "flood", "linesIntoTheModel"))),
    ("flood entries sent / received; exits sent / received", lambda f: None if get(f, "flood") is None else "%s / %s; %s / %s" % (
        get(f, "flood", "entries"), get(f, "flood", "entriesReceived"), get(f, "flood", "exits"),
        get(f, "flood", "exitsReceived"))),
    ("lobby chat model most rows / cap; page most flood lines", lambda f: None if get(f, "flood") is None else
     "%s / %s; %s" % (get(f, "flood", "lobbyModelMostRows"), get(f, "flood", "lobbyModelCap"),
                      get(f, "flood", "lobbyPageMostFloodLines"))),
    ("lobby page reads held against the chat / differing / lines at the end (each member)", lambda f:
     None if get(f, "lobbyPage") is None else " ; ".join(
         "%s / %s / %s" % (v.get("reads"), v.get("differing"), v.get("linesAtEnd"))
         for _, v in sorted(f["lobbyPage"].items()))),
    ("frames drawn (each member)", lambda f: None if get(f, "framesDrawn") is None else
     " / ".join(str(v) for _, v in sorted(f["framesDrawn"].items()))),
    ("longest tick gap, the program's own / with the waits for a processor (ms) / ticks", lambda f: joined(
        f.get("longestOwnTickGapMs"), f.get("longestTickGapMs"), f.get("ticks"))
     if f.get("longestTickGapMs") is not None else None),
    ("figures before the flood taken / its first line or entry (ms)", lambda f: joined(
        f.get("figuresBeforeFloodAtMs"), f.get("floodStartedAtMs")) if f.get("floodStartedAtMs") is not None else None),
    ("resident memory growth (kB)", lambda f: f.get("rssGrowthKb")),
    ("match seconds / game messages relayed", lambda f: joined(f.get("matchSeconds"), f.get("gameMessagesRelayed"))
     if f.get("matchSeconds") is not None else None),
    ("exchanges both logged / differing", lambda f: joined(get(f, "digests", "exchangesBothLogged"),
                                                           get(f, "digests", "differing"))
     if get(f, "digests") is not None else None),
    ("scores (match points)", lambda f: get(f, "scores", "match")),
    ("faults of the clients the site logged", lambda f: f.get("clientFaults")),
    ("problems", lambda f: len(f.get("problems", [])) if "problems" in f else None),
]


def load(folder):
    runs = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name, "figures.json")
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as source:
                runs.append((name, json.load(source)))
    return runs


def table(runs):
    lines = ["| figure | " + " | ".join(name for name, _ in runs) + " |",
             "|---" * (len(runs) + 1) + "|"]
    for label, value in ROWS:
        cells = []
        for _, figures in runs:
            v = value(figures)
            cells.append("" if v is None else str(v))
        if any(cells):
            lines.append("| %s | %s |" % (label, " | ".join(cells)))
    problems = [(name, p) for name, figures in runs for p in figures.get("problems", [])]
    out = "\n".join(lines) + "\n"
    if problems:
        out += "\nProblems:\n\n" + "".join("- %s: %s\n" % (name, p) for name, p in problems)
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    runs = load(argv[1])
    if not runs:
        sys.stderr.write("figures_table.py: no figures.json under %s\n" % argv[1])
        return 1
    sys.stdout.write(table(runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
