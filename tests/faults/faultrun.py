#!/usr/bin/env python3
"""Runs members of the scripted site while the site misbehaves, and checks
that nothing was lost.

    faultrun.py --member EXE --salt S --work DIR [--seed S] chat [--lines N] [--drops N] [--resets N]
                [--corrupt N] [--corrupt-in N] [--stall N] [--silence N] [--heartbeat S]
    faultrun.py --member EXE --salt S --work DIR [--seed S] flood [--chat N] [--entries N] [--seconds S]
    faultrun.py --member EXE --salt S --work DIR [--seed S] match [--drops N] [--corrupt N] [--corrupt-in N]
                [--stall N] [--interval MS]

The site runs in this process (tests/peer/zanpeer/site.py) with a fault
plan drawn from the seed; each member is the faultmember program, a process
of its own: the real windows under the real main page, shown on the
offscreen platform, whose window must draw frames in every run. The
figures go to stdout and to DIR/figures.json; exit 0 when every check
held.

chat: alice and bob each send lobby lines and private lines to the other,
at least N of each and on until the site's faults are over, while the site
cuts each one's lobby and friends connections N times (drops), resets the
new connection right after granting the re-login that follows each of the
first N cuts (resets: his program, held back a moment as on a loaded
machine, takes the grant and meets the reset with the lines it held while
he was away), damages packets to them and from them, stalls what goes to
them and lets their lines go dead until their clients give them up
(silence); every fault against a member
falls once his own lines are under way. Every line must reach every
receiver exactly once and in order, each private page (read off the real
chat page) must show the lines of both once and in order, the lobby page
must show exactly the last lines its chat took, as many as the chat's model
keeps, in order, at every frame drawn after it changed and at the end,
every damaged packet
a member read must be answered by his NACK and the site's resend (and every one the site read by its NACK
and his), a NACK with nothing damaged behind it fails the run, every stall
must hold lines that then arrive late and in order, and every dead line
must be given up after unanswered heartbeats. A planned reset that never
fired fails the run, and so does a run in which no reset met held lines
(the member's client took the grant on the reset line and lines it held
then came in afterwards); a reset follows only a cut that fell once the
member talked, so he holds lines at each.

flood: alice sits in the room while it carries the flood; what the site
sent (its lines, entries and exits) must be what her protocol reported,
every line must reach the lobby chat model, which fills to its cap and no
further (its rows counted at each of its notices), and the lobby page must
show the flood's end and, as in chat, the chat's last lines in order; the
longest gap between two ticks of her 200 ms timer, less the time the
machine kept her waiting for a processor meanwhile, stays under 1 s; her
figures before the flood (the room's population and her resident memory)
are taken once the room has reported everybody in it and before the
flood's first line or entry, or the run fails saying so; after the flood
the population is back where it was and her resident memory within 20 MB
of before.

match: alice (chair 1) and bob (chair 2) play a cribbage match at one table
of a room that keeps its matches, a robot clicking each one's moves, while
the site cuts each one's lobby connection N times during the match (and, on
request, corrupts and stalls what it sends them). Both
must finish the match with the same scores, their digest logs must agree
(every exchange both logged has the same digest, and both end on the same
one), the site's last save of the match and each player's own last save
must be the final state, its completion must name the winner (a player
whose game went with its table once the match was over, the other having
ended first, reports the game's last state), and the site
must log no fault of either; damaged packets and stalls are accounted for
as in the chat run.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peer"))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

from zanpeer.site import Site  # noqa: E402
import faultfigures  # noqa: E402

ACCOUNTS = [
    {"nick": "alice", "password": "alice-pw", "id": 4097, "icon": 3, "friends": ["bob"]},
    {"nick": "bob", "password": "bob-pw", "id": 4098, "icon": 5, "friends": ["alice"]},
]
ROOM = "Main Room"
TICK_GAP_LIMIT_MS = 1000
RSS_LIMIT_KB = 20 * 1024
# How long a member's program is held back around a reset after a grant:
# longer than one turn of its 200 ms poll timer, so that on its return the
# turn that reads the grant is due at once.
HOLD_SECONDS = 0.4


def world(mode=None):
    # The match room keeps its matches on the server.
    return {"siteGroup": "7", "accounts": ACCOUNTS,
            "rooms": [{"name": ROOM, "roomType": 1, "tables": 300, "gameParm": "rst" if mode == "match" else "-fast",
                       "members": [{"nick": "Dora", "id": 8193, "icon": 4, "table": 1, "seat": 0},
                                   {"nick": "Hilde", "id": 8197, "icon": 9}]}]}


def chat_plan(args):
    faults = {"seed": args.seed, "drops": [], "corrupt": [], "corruptIn": [], "stall": [], "silence": [],
              "resetAfterGrant": []}
    for account in ACCOUNTS:
        for server in ("lobby", "friends"):
            # Every fault once the member's own lines are under way on the
            # server; a cut then one every gap after each return. A reset
            # follows only a cut that fell while he talked, so that he holds
            # lines when he comes back.
            def add(kind, count, gap, **more):
                if count:
                    faults[kind].append(dict({"nick": account["nick"], "server": server, "count": count, "gap": gap,
                                              "after": 0.5, "inChat": True, "talking": True}, **more))
            if server in args.servers:
                add("drops", args.drops, [0.2, 1.2])
                add("resetAfterGrant", args.resets, 0)
                add("silence", args.silence, [1.0, 3.0])
            add("corrupt", args.corrupt, [1.0, 4.0])
            add("corruptIn", args.corrupt_in, [1.0, 4.0])
            if server == "lobby":
                add("stall", args.stall, [2.0, 6.0], seconds=[0.3, 2.0])
    return faults


def match_plan(args):
    faults = {"seed": args.seed, "drops": [], "corrupt": [], "corruptIn": [], "stall": []}
    for account in ACCOUNTS:
        # The first cut once the match is under way, then one every gap
        # after each return: spread over the match.
        faults["drops"].append({"nick": account["nick"], "server": "lobby", "count": args.drops,
                                "gap": [args.gap[0], args.gap[1]], "after": args.after, "inGame": True})
        if args.corrupt:
            faults["corrupt"].append({"nick": account["nick"], "server": "lobby", "count": args.corrupt,
                                      "gap": [1.0, 4.0], "after": args.after, "inGame": True})
        if args.corrupt_in:
            faults["corruptIn"].append({"nick": account["nick"], "server": "lobby", "count": args.corrupt_in,
                                        "gap": [1.0, 4.0], "after": args.after, "inGame": True})
        if args.stall:
            faults["stall"].append({"nick": account["nick"], "server": "lobby", "count": args.stall,
                                    "gap": [2.0, 6.0], "after": args.after, "inGame": True,
                                    "seconds": [0.3, 2.0]})
    return faults


def flood_plan(args):
    return {"seed": args.seed, "flood": [{"room": ROOM, "chat": args.chat, "entries": args.entries,
                                          "seconds": args.seconds, "when": "alice", "after": 2.0}]}


class Run:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.problems = []
        self.figures = {"mode": args.mode, "seed": args.seed}
        self.processes = {}

    def check(self, ok, text):
        if not ok:
            self.problems.append(text)
        return ok

    def start_site(self, plan):
        world_path = os.path.join(self.work, "world.json")
        with open(world_path, "w") as out:
            json.dump(world(self.args.mode), out)
        with open(os.path.join(self.work, "plan.json"), "w") as out:
            json.dump(plan, out, indent=1)
        self.log_path = os.path.join(self.work, "site.log")
        self.site = Site(world_path, log_path=self.log_path, salt=self.args.salt, deadline=self.args.deadline,
                         friends_port=0, faults=plan, heartbeat=getattr(self.args, "heartbeat", 10))
        self.thread = threading.Thread(target=self.site.serve, daemon=True)
        self.thread.start()
        self.room_port = self.site.rooms[0].port
        self.started = time.monotonic()
        # The file the run writes once the site's faults are over.
        return os.path.join(self.work, "release")

    def stop_site(self):
        """Stops the site; the run's seconds are its time up to here."""
        self.figures["seconds"] = round(time.monotonic() - self.started, 1)
        self.site.stop()
        self.thread.join(15)

    def member(self, account, peer, mode, extra):
        home = os.path.join(self.work, account["nick"])
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   QT_QPA_PLATFORM="offscreen")
        # What the offscreen platform leaves at exit is not ours.
        env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(HERE, "..", "app", "lsan-offscreen.supp"))
        env.setdefault("ASAN_OPTIONS", "quarantine_size_mb=1:thread_local_quarantine_size_kb=64")
        report = os.path.join(home, "report.json")
        command = [self.args.member, "--mode", mode, "--nick", account["nick"], "--password", account["password"],
                   "--web", "http://127.0.0.1:%d/" % self.site.web_port,
                   "--friends-port", str(self.site.friends.port), "--room-port", str(self.room_port),
                   "--deadline", str(int(self.args.deadline - 10)), "--report", report] + extra
        if peer:
            command += ["--peer", peer["nick"], "--peer-id", str(peer["id"])]
        out = open(os.path.join(home, "output.txt"), "w")
        process = subprocess.Popen(command, env=env, stdout=out, stderr=subprocess.STDOUT)
        self.processes[account["nick"]] = process
        return {"nick": account["nick"], "process": process, "report": report, "out": out}

    def hold_client(self, nick):
        """Stops the member's program until the site's reset after a grant is
        in and its poll timer is due, as a loaded machine holds a program
        back: on its return it reads the grant and writes what it held in
        one turn, before its event loop sees the reset. Called by the site,
        right before the grant."""
        process = self.processes.get(nick)
        if process is None or process.poll() is not None:
            return
        process.send_signal(signal.SIGSTOP)
        # The grant must not reach a program still running: wait for the
        # stopped state, bounded (the sleep only paces the looks).
        end = time.monotonic() + 1.0
        while time.monotonic() < end and not stopped(process.pid):
            time.sleep(0.001)

        def resume():
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)

        timer = threading.Timer(HOLD_SECONDS, resume)
        timer.daemon = True
        timer.start()

    def wait(self, members, release=None):
        end = time.monotonic() + self.args.deadline
        while any(m["process"].poll() is None for m in members):
            if time.monotonic() > end:
                for m in members:
                    if m["process"].poll() is None:
                        m["process"].kill()
                self.check(False, "the members did not end within %.0f s" % self.args.deadline)
                break
            if release and not os.path.exists(release) and self.site.settled():
                with open(release, "w") as out:
                    out.write("the site's faults are over\n")
            time.sleep(0.1)
        reports = {}
        for m in members:
            m["process"].wait()
            m["out"].close()
            self.check(m["process"].returncode == 0, "%s ended with %s" % (m["nick"], m["process"].returncode))
            try:
                with open(m["report"]) as source:
                    reports[m["nick"]] = json.load(source)
            except (OSError, ValueError) as problem:
                self.check(False, "%s wrote no report: %s" % (m["nick"], problem))
                reports[m["nick"]] = {}
        return reports

    def site_log(self):
        with open(self.log_path) as source:
            return [json.loads(line) for line in source]

    def site_events(self):
        """The site's log, its events, and a count of the events of one name
        whose fields hold the given values."""
        log = self.site_log()
        events = [e for e in log if e.get("kind") == "event"]

        def count(name, **where):
            return sum(1 for e in events if e.get("event") == name and all(e.get(k) == v for k, v in where.items()))

        return log, events, count

    # -- chat under drops -------------------------------------------------------

    def chat(self):
        args = self.args
        release = self.start_site(chat_plan(args))
        self.site.hold_client = self.hold_client
        alice, bob = ACCOUNTS
        extra = ["--lines", str(args.lines), "--interval", str(args.interval), "--release", release]
        members = [self.member(alice, bob, "chat", extra), self.member(bob, alice, "chat", extra)]
        reports = self.wait(members, release)
        self.stop_site()
        sent = {nick: (r.get("lobbySent"), r.get("privateSent")) for nick, r in reports.items()}
        for me, peer in ((alice, bob), (bob, alice)):
            r = reports.get(me["nick"], {})
            if not self.check(r.get("ok"), "%s: %s" % (me["nick"], r.get("error", "no report"))):
                continue
            for sender in (me["nick"], peer["nick"]):
                lobby_lines, private_lines = sent.get(sender) or (None, None)
                if not self.check(lobby_lines is not None and lobby_lines >= args.lines
                                  and private_lines >= args.lines,
                                  "%s sent %s lobby and %s private lines, %d planned"
                                  % (sender, lobby_lines, private_lines, args.lines)):
                    continue
                got = r["lobbyArrivals"].get(sender, [])
                self.check(got == list(range(lobby_lines)), "%s: lobby lines of %s arrived as %s"
                           % (me["nick"], sender, summary(got, list(range(lobby_lines)))))
                rows = r["lobbyModelRows"].get(sender, [])
                self.check(rows == list(range(lobby_lines)), "%s: the lobby chat model took %s's lines as %s"
                           % (me["nick"], sender, summary(rows, list(range(lobby_lines)))))
                # A private line comes to the receiver and back to its
                # sender, both on the page of the other member.
                got = r["privateArrivals"].get(sender, [])
                self.check(got == list(range(private_lines)), "%s: private lines of %s arrived as %s"
                           % (me["nick"], sender, summary(got, list(range(private_lines)))))
            page = "%d:0" % peer["id"]
            tokens = r.get("privatePageTokens", {})
            self.check(list(tokens) == [page], "%s: private pages %s, the one of %s expected"
                       % (me["nick"], sorted(tokens), peer["nick"]))
            if all(sent.get(n) for n in (me["nick"], peer["nick"])):
                for problem in faultfigures.page_tokens(tokens.get(page, []), me["nick"], peer["nick"],
                                                        {n: sent[n][1] for n in (me["nick"], peer["nick"])}):
                    self.check(False, "%s: %s" % (me["nick"], problem))
            odd = [line for lines in r["privatePageLinesWithoutMark"].values() for line in lines]
            if odd:
                self.figures.setdefault("privateLinesShownWithoutTheirMark", []).extend(odd[:3])
            self.check(r["lobbyPageMostDuplicates"] == 0, "%s: the lobby page showed a line twice" % me["nick"])
            self.check(r["privatePageDuplicates"] == 0, "%s: a private page showed a line twice" % me["nick"])
            # Every connection is back: no box may still say it is connecting.
            self.check(not r.get("openWindows"), "%s: still on the screen at the end: %s"
                       % (me["nick"], r.get("openWindows")))
            for problem in faultfigures.lobby_model_problems(r, r["lobbyModelCap"], 1):
                self.check(False, "%s: %s" % (me["nick"], problem))
        log, events, count = self.site_events()

        per_member = {}
        servers = ("lobby:" + ROOM, "friends")
        for account in ACCOUNTS:
            nick = account["nick"]
            per_member[nick] = {
                "lobbyLinesSent": sent.get(nick, (None, None))[0],
                "privateLinesSent": sent.get(nick, (None, None))[1],
                "drops": {s: count("fault-drop", nick=nick, server=s) for s in servers},
                "silences": {s: count("fault-silence", nick=nick, server=s) for s in servers},
                "resets": {s: count("fault-reset-after-grant", nick=nick, server=s) for s in servers},
                "reconnections": {s: count("reconnected", nick=nick, server=s) for s in servers},
                "damagedTo": count("fault-corrupt", nick=nick),
                "damagedFrom": count("fault-corrupt-in", nick=nick),
                "stalls": count("fault-stall", nick=nick),
            }
        reconnected = [e for e in events if e.get("event") == "reconnected"]
        outcomes = [e for e in events if e.get("event") == "reset-outcome"]
        self.figures.update({
            "lines": args.lines,
            "members": per_member,
            "drops": count("fault-drop"),
            "silences": count("fault-silence"),
            "resets": count("fault-reset-after-grant"),
            # Resets whose line the client took the grant on and that held
            # lines met (they came in afterwards, dated before its login).
            "resetsMetByHeldLines": sum(1 for e in outcomes if e.get("met")),
            "resetHeldLines": sum(e.get("heldLines", 0) for e in outcomes),
            "reconnections": len(reconnected),
            "resentByTheSiteAfterReconnection": sum(e["resent"] for e in reconnected),
            "heldWhileAway": sum(e["held"] for e in reconnected),
            "longestAwaySeconds": max([e["lostSeconds"] for e in reconnected] or [0]),
            "clientFaults": sum(1 for e in log if e.get("kind") == "fault"),
        })
        for nick, figures in per_member.items():
            for server in servers:
                if server.split(":")[0] not in args.servers:
                    continue
                self.check(figures["drops"][server] == args.drops, "%s: %d drops on %s, %d planned"
                           % (nick, figures["drops"][server], server, args.drops))
                self.check(figures["silences"][server] == args.silence, "%s: %d dead lines on %s, %d planned"
                           % (nick, figures["silences"][server], server, args.silence))
                self.check(figures["resets"][server] == args.resets, "%s: %d resets after a grant on %s, %d planned"
                           % (nick, figures["resets"][server], server, args.resets))
                self.check(figures["reconnections"][server]
                           == figures["drops"][server] + figures["silences"][server] + figures["resets"][server],
                           "%s: %d reconnections on %s after %d drops, %d resets and %d dead lines"
                           % (nick, figures["reconnections"][server], server, figures["drops"][server],
                              figures["resets"][server], figures["silences"][server]))
            self.check(figures["damagedTo"] == 2 * args.corrupt, "%s: %d packets to him damaged, %d planned"
                       % (nick, figures["damagedTo"], 2 * args.corrupt))
            self.check(figures["damagedFrom"] == 2 * args.corrupt_in, "%s: %d packets from him damaged, %d planned"
                       % (nick, figures["damagedFrom"], 2 * args.corrupt_in))
            self.check(figures["stalls"] == args.stall, "%s: %d stalls, %d planned"
                       % (nick, figures["stalls"], args.stall))
        # The plan resets only re-logins after a cut that fell while the
        # member himself was talking on that line: he talks on while away,
        # so he holds lines at each of them, and at least one must meet the
        # reset with them (his client took the grant on the reset line).
        if args.resets:
            self.check(self.figures["resetsMetByHeldLines"] >= 1,
                       "none of the %d resets after a grant was met by held lines: %s"
                       % (self.figures["resets"], [{k: e.get(k) for k in ("nick", "server", "tookGrant", "heldLines")}
                                                   for e in outcomes]))
        self.check(count("lost-for-good") == 0, "a member the site cut did not come back")
        arrivals = {nick: {"lobby:" + ROOM: r.get("lobbyArrivalMs", {}), "friends": r.get("privateArrivalMs", {})}
                    for nick, r in reports.items()}
        self.account("framesDrawn", faultfigures.frames_account(reports))
        self.account("lobbyPage", faultfigures.lobby_page_account(reports))
        self.account("whileTalking", faultfigures.faults_while_talking(log))
        self.account("damaged", faultfigures.corruption_account(log))
        self.account("stalled", faultfigures.stall_account(log, arrivals))
        self.account("deadLines", faultfigures.silence_account(log, args.heartbeat))
        faults = [e for e in log if e.get("kind") in ("fault", "site-error")]
        self.check(not faults, "the site logged faults of the clients: %s" % faults[:3])

    def account(self, name, result):
        """One account of the site's log: its figures, and its problems as
        failed checks."""
        figures, problems = result
        self.figures[name] = figures
        for problem in problems:
            self.check(False, problem)

    # -- a match under drops ----------------------------------------------------

    def match(self):
        args = self.args
        release = self.start_site(match_plan(args))
        alice, bob = ACCOUNTS
        members = []
        for chair, (me, peer) in enumerate(((alice, bob), (bob, alice)), start=1):
            digests = os.path.join(self.work, me["nick"], "digests.txt")
            os.makedirs(os.path.dirname(digests), exist_ok=True)
            extra = ["--table", str(MATCH_TABLE), "--chair", str(chair), "--seed", str(args.seed * 10 + chair),
                     "--interval", str(args.interval), "--digests", digests, "--release", release]
            members.append(self.member(me, peer, "match", extra))
        reports = self.wait(members, release)
        self.stop_site()
        log, events, count = self.site_events()

        per_member = {}
        for account in ACCOUNTS:
            nick = account["nick"]
            reconnected = [e for e in events if e.get("event") == "reconnected" and e.get("nick") == nick]
            r = reports.get(nick, {})
            per_member[nick] = {
                "drops": count("fault-drop", nick=nick, server="lobby:" + ROOM),
                "reconnections": len(reconnected),
                "resentByTheSite": sum(e["resent"] for e in reconnected),
                "heldWhileAway": sum(e["held"] for e in reconnected),
                "longestAwaySeconds": max([e["lostSeconds"] for e in reconnected] or [0]),
                "clicks": r.get("clicks"), "gameMessagesSent": r.get("gameMessagesSent"),
                "gameMessagesTaken": r.get("gameMessagesTaken"), "saves": r.get("saves"),
                "gameMessagesSentWhileReconnecting": r.get("gameMessagesSentWhileReconnecting"),
                "digestLines": r.get("digestLines"),
            }
        reconnected = [e for e in events if e.get("event") == "reconnected"]
        matches = [e["record"] for e in log if e.get("kind") == "match"]
        relays = [e for e in log if e.get("kind") == "relay"]
        self.figures.update({
            "members": per_member,
            "drops": count("fault-drop"),
            "reconnections": len(reconnected),
            "resentByTheSiteAfterReconnection": sum(e["resent"] for e in reconnected),
            "heldWhileAway": sum(e["held"] for e in reconnected),
            "gameMessagesRelayed": len(relays),
            "matchRecords": {kind: sum(1 for m in matches if m["kind"] == kind)
                             for kind in sorted({m["kind"] for m in matches})},
            "clientFaults": sum(1 for e in log if e.get("kind") == "fault"),
        })
        for nick, figures in per_member.items():
            self.check(figures["drops"] == args.drops, "%s: %d drops, %d planned" % (nick, figures["drops"], args.drops))
            self.check(figures["reconnections"] == figures["drops"], "%s: %d reconnections after %d drops"
                       % (nick, figures["reconnections"], figures["drops"]))
        self.check(count("fault-corrupt") == 2 * args.corrupt, "%d packets to the members damaged, %d planned"
                   % (count("fault-corrupt"), 2 * args.corrupt))
        self.check(count("fault-corrupt-in") == 2 * args.corrupt_in, "%d packets from the members damaged, %d planned"
                   % (count("fault-corrupt-in"), 2 * args.corrupt_in))
        self.check(count("fault-stall") == 2 * args.stall, "%d stalls, %d planned" % (count("fault-stall"), 2 * args.stall))
        self.check(count("lost-for-good") == 0, "a member the site cut did not come back")
        self.account("damaged", faultfigures.corruption_account(log))
        self.account("stalled", faultfigures.stall_account(log, {}))
        faults = [e for e in log if e.get("kind") in ("fault", "site-error")]
        self.check(not faults, "the site logged faults of the clients: %s" % faults[:3])

        self.account("framesDrawn", faultfigures.frames_account(reports))
        ra, rb = reports.get("alice", {}), reports.get("bob", {})
        for nick, r in (("alice", ra), ("bob", rb)):
            self.check(r.get("ok"), "%s: %s" % (nick, r.get("error", "no report")))
            self.check(r.get("matchOver") == 1, "%s: the match is not over" % nick)
        if not (ra.get("ok") and rb.get("ok")):
            return
        self.check(ra["scores"] == rb["scores"], "the scores differ: %s and %s" % (ra["scores"], rb["scores"]))
        match_points = ra["scores"]["match"]
        winner = 1 if match_points[0] > match_points[1] else 2
        self.figures["scores"] = ra["scores"]
        self.figures["winnerChair"] = winner
        self.check(max(match_points) >= ra["scores"]["target"], "nobody reached the match's target: %s"
                   % ra["scores"])

        # The digest logs: every exchange both sides logged has one digest,
        # and both end on the same exchange and digest.
        logs = {}
        for nick in ("alice", "bob"):
            with open(os.path.join(self.work, nick, "digests.txt")) as source:
                logs[nick] = source.read()
        figures, problems = compare_digest_logs(logs["alice"], logs["bob"])
        self.figures["digests"] = figures
        for problem in problems:
            self.check(False, problem)
        self.check(not problems and figures["final"] == ra["digest"] == rb["digest"],
                   "the final digests %s and %s are not the logs' last" % (ra["digest"], rb["digest"]))

        # The match on the site: its last save is the final state, and its
        # completion names the winner.
        ids = {1: ACCOUNTS[0]["id"], 2: ACCOUNTS[1]["id"]}
        by_id = {ACCOUNTS[0]["id"]: ra, ACCOUNTS[1]["id"]: rb}
        saves = [m for m in matches if m["kind"] == "saved"]
        if self.check(saves, "the site holds no save of the match"):
            final = saves[-1]
            saver = by_id.get(final["by"], {})
            self.figures["lastSaveBy"] = final["by"]
            self.check(same_saved_state(final["data"], saver.get("record")),
                       "the site's last save is not the saver's final record")
            decoded = decode_scores(bytes.fromhex(final["data"]), 1 if final["by"] == ids[1] else 2)
            self.check(decoded == {k: ra["scores"][k] for k in decoded},
                       "the last save holds %s, the match ended %s" % (decoded, ra["scores"]))
            # Each player's own last save is its final record too, whichever
            # side's step decided the match: the site may read them in
            # either order.
            for chair, nick, report in ((1, "alice", ra), (2, "bob", rb)):
                own = [m for m in saves if m["by"] == ids[chair]]
                self.check(own and same_saved_state(own[-1]["data"], report.get("record")),
                           "%s's last save is not its final record" % nick)
        completions = [m for m in matches if m["kind"] == "complete"]
        finished = [m for m in matches if m["kind"] == "finished"]
        self.check(len(completions) == 1 and len(finished) == 1,
                   "%d completions and %d finishes" % (len(completions), len(finished)))
        if completions:
            # The ids, the table, a value, then the places in the ids' order.
            players, places = completions[-1]["items"][0], completions[-1]["items"][-1]
            first = [p for p, place in zip(players, places) if place == 1]
            self.check(first == [ids[winner]], "the completion names %s first, the winner is %s"
                       % (first, ids[winner]))
            self.check(completions[-1]["by"] == ids[winner], "the completion came from %s" % completions[-1]["by"])
        # Every cut fell within the match: after its first game message and
        # before its completion.
        match_t = [e["t"] for e in log if e.get("kind") == "relay"]
        end_t = [e["t"] for e in log if e.get("kind") == "match" and e["record"]["kind"] == "complete"]
        drops_t = [e["t"] for e in events if e.get("event") == "fault-drop"]
        if match_t and end_t and drops_t:
            outside = [t for t in drops_t if not match_t[0] <= t <= end_t[0]]
            self.figures["matchSeconds"] = round(end_t[0] - match_t[0], 1)
            self.figures["dropsOutsideTheMatch"] = len(outside)
            self.check(not outside, "%d cuts fell outside the match (%.1f..%.1f s): %s"
                       % (len(outside), match_t[0], end_t[0], outside[:5]))

    # -- flood ------------------------------------------------------------------

    def flood(self):
        args = self.args
        self.start_site(flood_plan(args))
        alice = ACCOUNTS[0]
        reports = self.wait([self.member(alice, None, "flood", [])])
        self.stop_site()
        r = reports.get("alice", {})
        if not self.check(r.get("ok"), "alice: %s" % r.get("error", "no report")):
            return
        log = self.site_log()
        self.account("framesDrawn", faultfigures.frames_account(reports))
        self.account("flood", faultfigures.flood_account(log, r, r["lobbyModelCap"]))
        self.account("lobbyPage", faultfigures.lobby_page_account(reports))
        self.figures.update({
            "floodSeconds": args.seconds,
            "longestTickGapMs": r["longestTickGapMs"], "longestOwnTickGapMs": r["longestOwnTickGapMs"],
            "processorWaitKnown": r["processorWaitKnown"], "ticks": r["ticks"],
            "figuresBeforeFloodAtMs": r.get("figuresBeforeFloodAtMs"), "floodStartedAtMs": r.get("floodStartedAtMs"),
        })
        for problem in faultfigures.tick_gap_problems(r, TICK_GAP_LIMIT_MS):
            self.check(False, problem)
        # Memory and population are held against the figures before the
        # flood only when those came before it.
        before = faultfigures.figures_before_flood_problems(r)
        for problem in before:
            self.check(False, problem)
        if not before:
            rss = r["rssAfterKb"] - r["rssBeforeKb"]
            self.figures.update({
                "rssBeforeKb": r["rssBeforeKb"], "rssAfterKb": r["rssAfterKb"], "rssGrowthKb": rss,
                "populationRows": [r["populationRowsAtStart"], r["populationRowsAtEnd"]],
            })
            self.check(rss < RSS_LIMIT_KB, "resident memory grew by %d kB" % rss)
            self.check(r["populationRowsAtEnd"] == r["populationRowsAtStart"],
                       "the population has %d rows after the flood, %d before"
                       % (r["populationRowsAtEnd"], r["populationRowsAtStart"]))
        faults = [e for e in log if e.get("kind") in ("fault", "site-error")]
        self.check(not faults, "the site logged faults of the client: %s" % faults[:3])

MATCH_TABLE = 5


def stopped(pid):
    """Whether the process is stopped by a signal."""
    try:
        with open("/proc/%d/stat" % pid) as source:
            # The state follows the command's closing parenthesis.
            return source.read().rsplit(")", 1)[1].split()[0] == "T"
    except (OSError, IndexError):
        return True


def dedupe(sequence):
    out = []
    for item in sequence:
        if not out or out[-1] != item:
            out.append(item)
    return out


def compare_digest_logs(first, second, least_common=20):
    """Compares two digest logs ("ordinal chair1 chair2 digest" a line).

    The counts of each chair's game messages name an exchange: the same
    counts on both sides mean the same messages taken in, so the same shared
    state. A side logs only the exchanges it settled on (several messages of
    the other that came together are taken in one after the other, and the
    sender never stood between them), so the logs are compared over the
    exchanges both logged: one digest each, the same sequence after dropping
    repeats, and both logs end on the same exchange and digest. A message
    lost or taken twice shifts one side's counts for the rest of the match.
    Returns (figures, problems)."""
    logs, problems = [], []
    for name, text in (("first", first), ("second", second)):
        entries = []
        for number, line in enumerate(text.splitlines(), start=1):
            fields = line.split()
            if not fields:
                continue
            if len(fields) != 4 or not all(f.isdigit() for f in fields[:3]) \
                    or int(fields[0]) != int(fields[1]) + int(fields[2]):
                problems.append("the %s log's line %d is not an exchange: %r" % (name, number, line))
                continue
            entries.append(((int(fields[1]), int(fields[2])), fields[3]))
        logs.append(entries)
    last = [dict(entries) for entries in logs]
    common = sorted(set(last[0]) & set(last[1]))
    differing = [key for key in common if last[0][key] != last[1][key]]
    sequences = [dedupe([side[key] for key in common]) for side in last]
    figures = {"lines": [len(entries) for entries in logs],
               "exchangesBothLogged": len(common), "differing": len(differing),
               "distinctStatesBothLogged": len(sequences[0]),
               "final": logs[0][-1][1] if logs[0] else None}
    if not logs[0] or not logs[1]:
        problems.append("a digest log is empty")
        return figures, problems
    if differing:
        key = differing[0]
        problems.append("the digests differ at %d exchanges, first at %s: %s and %s"
                        % (len(differing), key, last[0][key], last[1][key]))
    if sequences[0] != sequences[1]:
        problems.append("the digest sequences differ")
    if logs[0][-1] != logs[1][-1]:
        problems.append("the logs end on %s and %s" % (logs[0][-1], logs[1][-1]))
    if len(common) < least_common:
        problems.append("only %d exchanges were logged by both" % len(common))
    return figures, problems


# The opponent's buttons (record byte 68): his button message sets them and
# brings no save, so one that comes after a player's last save leaves the
# record a display field ahead of it.
UNSAVED_DISPLAY_BYTES = (68,)


def same_saved_state(saved_hex, record_hex):
    """Whether a saved record is the player's final record, but for the
    display fields a received message changes without a save."""
    if saved_hex is None or record_hex is None:
        return False
    saved, record = bytearray.fromhex(saved_hex), bytearray.fromhex(record_hex)
    if len(saved) != len(record):
        return False
    for offset in UNSAVED_DISPLAY_BYTES:
        if offset < len(saved):
            saved[offset] = record[offset] = 0
    return saved == record


def decode_scores(block, saver_chair):
    """The scores of a saved record, by chair: the saver keeps his own first
    (front, opponent's front, own back, opponent's back, own match points,
    opponent's), then the match's target."""
    own, other, own_back, other_back, own_match, other_match = block[170:176]
    a, b = (0, 1) if saver_chair == 1 else (1, 0)
    front, back, match = [0, 0], [0, 0], [0, 0]
    front[a], front[b] = own, other
    back[a], back[b] = own_back, other_back
    match[a], match[b] = own_match, other_match
    return {"front": front, "back": back, "match": match, "target": block[167]}


def summary(got, expected):
    if got == expected:
        return "expected"
    missing = sorted(set(expected) - set(got))
    twice = sorted({n for n in got if got.count(n) > 1})
    out_of_order = got != sorted(got)
    return "%d lines (missing %s, twice %s%s)" % (len(got), missing[:10], twice[:10],
                                                  ", out of order" if out_of_order else "")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--member", required=True)
    ap.add_argument("--salt", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seed", type=int, default=44)
    ap.add_argument("--deadline", type=float, default=0)
    sub = ap.add_subparsers(dest="mode", required=True)
    chat = sub.add_parser("chat")
    chat.add_argument("--lines", type=int, default=60)
    chat.add_argument("--drops", type=int, default=6)
    chat.add_argument("--resets", type=int, default=0,
                      help="re-logins after a cut whose new connection is reset right after the grant")
    chat.add_argument("--corrupt", type=int, default=2, help="packets damaged to each member on each server")
    chat.add_argument("--corrupt-in", type=int, default=2, help="packets damaged from each member on each server")
    chat.add_argument("--stall", type=int, default=1, help="stalls of what goes to each member in the room")
    chat.add_argument("--silence", type=int, default=0, help="dead lines of each member on each server")
    chat.add_argument("--heartbeat", type=int, default=10, help="the heartbeat interval the site gives (s)")
    chat.add_argument("--interval", type=int, default=120)
    chat.add_argument("--servers", nargs="+", default=["lobby", "friends"], choices=["lobby", "friends"],
                      help="whose connections are cut")
    flood = sub.add_parser("flood")
    flood.add_argument("--chat", type=int, default=10000)
    flood.add_argument("--entries", type=int, default=2000)
    flood.add_argument("--seconds", type=float, default=60)
    match = sub.add_parser("match")
    match.add_argument("--drops", type=int, default=20)
    match.add_argument("--gap", type=float, nargs=2, default=[0.3, 1.5], help="seconds between cuts")
    match.add_argument("--after", type=float, default=0.5,
                       help="seconds after the match's first game message before the first cut")
    match.add_argument("--interval", type=int, default=60, help="ms between the robot's clicks")
    match.add_argument("--corrupt", type=int, default=0, help="packets damaged to each member")
    match.add_argument("--corrupt-in", type=int, default=0, help="packets damaged from each member")
    match.add_argument("--stall", type=int, default=0, help="stalls of what goes to each member")
    args = ap.parse_args()
    if not args.deadline:
        args.deadline = 1700 if args.mode == "chat" and args.lines > 200 else (560 if args.mode == "flood" else 280)
    run = Run(args)
    getattr(run, args.mode)()
    run.figures["problems"] = run.problems
    text = json.dumps(run.figures, indent=1)
    with open(os.path.join(run.work, "figures.json"), "w") as out:
        out.write(text + "\n")
    print(text)
    for problem in run.problems:
        print("FAILED: " + problem)
    return 1 if run.problems else 0


if __name__ == "__main__":
    sys.exit(main())
