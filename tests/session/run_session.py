#!/usr/bin/env python3
"""A whole session of two members playing cribbage, with a watcher, a cut
and a restore: three real programs under one Xvfb against the scripted site.

alice and bob log in, each from a settings folder of the test's own, and
enter the room that keeps matches ("Cribbage Club"); they chat in the room
and each line reaches the other (the site's log shows it delivered); they
sit at table 1 in chairs 1 and 2 and say they are ready, and carol watches
the table. Both play a complete match by clicks on their game pages (what
to click is read from the saves the site keeps, see cribbage_driver.py),
carol's page follows it, and every move is saved. In the middle of the
first deal the site cuts bob's room connection once (a fault plan waiting
for the test's cue): bob's program comes back on its own and the match goes
on. A second match is started and left in the middle of a deal by closing
both players' programs; started again, they sit again, alice answers the
restore question Yes on her page, both views come back as last saved, and
the match goes on to its end. When they meet again after that, nothing is
offered: no question, and a fresh match opens. Every program exits with 0
when its window is closed and the site logs no fault of any client.

With --restore-only the run leaves out the chat, the watcher and the first
match with its cut: the match left in the middle of a deal is the first one.
With --store-rule the site keeps matches by that rule of its store (its
--store-rule).

Screenshots of each stage are kept in the artefacts folder. Every wait is
for a state (a window, a log line, a save, a picture) and is bounded.
"""

import json
import os
import signal
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)

from run_e2e import Failure, SiteLog, close_window, wait_for  # noqa: E402

# Requests the programs send in the session that the site notes without
# answering (server kind, command number): none.
EXPECTED_UNANSWERED = set()
from run_e2e import Run as WholeProgramRun, arguments, run_test  # noqa: E402
import cribbage_driver as crib  # noqa: E402
from zanpeer.names import ServerCmd  # noqa: E402

ROOM = "Cribbage Club"
TABLE = 1
CHAT = ServerCmd.Chat
SIT = ServerCmd.Sit
THUMBS_UP = ServerCmd.ThumbsUp
# The height of an entry of the seat menu.
MENU_ENTRY_HEIGHT = 42
# The seat menu's entries: plain, and under the pointer.
MENU_BODY = ((0xF7, 0xF7, 0xF7), (0xDA, 0xDA, 0xDA))
# The lobby's table rows alternate white and these.
SMOKE, WHITE_SMOKE = (0xF4, 0xF4, 0xF4), (0xF5, 0xF5, 0xF5)
# The page's colour around the canvas.
PAGE_GREEN = (0x1B, 0x4D, 0x2B)
# The site cuts bob's room connection once, when the test says so.
FAULTS = {"seed": 43, "drops": [{"nick": "bob", "server": "lobby", "count": 1, "gap": 0, "cue": "mid-deal"}]}
SCREEN = (2480, 1000)
WINDOW_STEP = 820


class Member:
    def __init__(self, run, nick, password, user_id, slot):
        self.run = run
        self.nick = nick
        self.password = password
        self.id = user_id
        self.x = slot * WINDOW_STEP
        self.proc = None
        self.window = None
        self.starts = 0

    def path(self, *names):
        return self.run.path(self.nick, *names)

    def start(self):
        folder = self.path("config", "OrvaneGames, LP")
        store = os.path.join(folder, "Orvane Games.conf")
        if not os.path.exists(store):
            os.makedirs(folder, exist_ok=True)
            with open(store, "w") as out:
                out.write("[General]\nLoginNick=%s\nLoginPassword=%s\n" % (self.nick, self.password))
        for name in ("data", "runtime", "home"):
            os.makedirs(self.path(name), mode=0o700, exist_ok=True)
        env = dict(os.environ)
        env.update({"DISPLAY": self.run.display, "QT_QPA_PLATFORM": "xcb",
                    "XDG_CONFIG_HOME": self.path("config"), "XDG_DATA_HOME": self.path("data"),
                    "XDG_CACHE_HOME": self.path("cache"),
                    "XDG_RUNTIME_DIR": self.path("runtime"), "HOME": self.path("home")})
        self.starts += 1
        # What the site logs of this start of the program.
        self.since = len(self.run.log.lines())
        self.output = self.path("program-%d.out" % self.starts)
        self.proc = subprocess.Popen([os.path.abspath(self.run.args.program)], env=env, cwd=self.path("home"),
                                     stdout=open(self.output, "w"), stderr=subprocess.STDOUT)
        self.run.procs.append((self.nick, self.proc))
        self.window = None

    def alive(self, check):
        def both():
            if self.proc.poll() is not None:
                raise Failure("%s's program ended early (exit %s):\n%s"
                              % (self.nick, self.proc.returncode, tail(self.output)))
            return check()
        return both

    def windows(self):
        code, out = self.run.xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid))
        return [int(w) for w in out.split() if w.isdigit()] if code == 0 else []

    def login(self):
        """Accepts the login dialog, filled in from the settings, and waits
        for the main window, which goes to the member's place on the screen."""
        def dialog():
            for window in self.windows():
                code, name = self.run.xdotool("getwindowname", str(window))
                if code == 0 and name == "Login to OrvaneGames":
                    return window
            return None
        found = wait_for("%s's login dialog" % self.nick, self.alive(dialog), 120, interval=0.3)
        # In the member's own place, off the other members' windows.
        self.run.xdotool("windowmove", "--sync", str(found), str(self.x), "0")

        def logged_in():
            return self.run.find(self.since, kind="login", server="friends", nick=self.nick, granted=True)
        # A key pressed while the dialog is still being shown may be lost:
        # Return again while the dialog is there and no login came.
        for attempt in range(6):
            if logged_in() or dialog() is None:
                break
            self.run.xdotool("windowfocus", "--sync", str(found))
            self.run.xdotool("key", "Return")
            try:
                wait_for("%s's friends login" % self.nick, self.alive(lambda: logged_in() or dialog() is None), 15,
                         interval=0.3)
            except Failure:
                continue
        self.run.wait_log("%s's friends login" % self.nick, 90, since=self.since, kind="login", server="friends",
                          nick=self.nick, granted=True)

        def main():
            for window in self.windows():
                try:
                    _, _, width, height = self.run.geometry(window)
                except (KeyError, ValueError):
                    continue
                if width >= 600 and height >= 600:
                    return window
            return None
        self.window = wait_for("%s's main window" % self.nick, self.alive(main), 90, interval=0.3)
        self.run.xdotool("windowmove", str(self.window), str(self.x), "0")
        wait_for("%s's window in its place" % self.nick,
                 self.alive(lambda: self.run.geometry(self.window)[0] == self.x), 30, interval=0.2)
        _, _, self.width, self.height = self.run.geometry(self.window)

    def click(self, x, y):
        """A click at a point of the window."""
        # One command: the server takes the move before the click. (A moving
        # wait would never end when the pointer is there already.)
        self.run.xdotool("mousemove", str(self.x + x), str(y), "click", "1")

    def pixel(self, x, y):
        return self.run.pixel(self.x + x, y)

    def enter_room(self):
        """The rooms page lists the groups and rooms in bands; the room is
        the last band with a room's light background."""
        def bands():
            column = self.run.grab(self.x + 20, 0, 1, self.height)
            runs, start = [], 0
            colours = [column.at(0, y) for y in range(self.height)]
            for y in range(1, self.height + 1):
                if y == self.height or colours[y] != colours[start]:
                    if y - start >= 20:
                        runs.append((start, y, colours[start]))
                    start = y
            # Title, Social, Main Room, Quiet Corner, Rated, Ranked Play, the room.
            greys = [r for r in runs if max(r[2]) < 0xA0]
            return runs if len(greys) >= 2 and len(runs) >= 7 else None
        runs = wait_for("%s's rooms page" % self.nick, self.alive(bands), 90, interval=0.3)
        top, bottom, _ = runs[6]
        self.run.shot("%s-rooms.png" % self.nick)
        self.click(self.width // 2, (top + bottom) // 2)
        server = "lobby:" + ROOM
        self.run.wait_log("%s's room entry" % self.nick, 90, since=self.since, kind="entered", server=server,
                          nick=self.nick)
        self.run.wait_log("%s in the lobby" % self.nick, 90, since=self.since, kind="in-lobby", server=server,
                          nick=self.nick)

        def lobby_drawn():
            return self.pixel(self.width - 6, int(self.height * 0.45)) == (0xCC, 0xCC, 0xFF)
        wait_for("%s's lobby page" % self.nick, self.alive(lobby_drawn), 90, interval=0.3)

    def say(self, text):
        # Keys go to the window with the input focus, which with no window
        # manager is whichever window took it last.
        self.run.xdotool("windowfocus", "--sync", str(self.window))
        self.click(self.width // 3, self.height - 20)
        self.run.xdotool("type", "--delay", "20", text)
        # The page's Send button: a Return typed right after the text may
        # be lost while the keyboard map is being changed for it.
        self.click(self.width - 27, self.height - 20)

    def table_menu(self, request, entry, what):
        """Clicks table 1's row; the seat menu opens at the pointer, its
        entries in order (sits, watches, leaves, starts), and the entry of
        that place among those shown is clicked. Waits for the request to
        reach the site."""
        row = (100, 89)

        def sent():
            return [e for e in self.run.log.find(kind="packet", dir="in", sender=self.id)
                    if e.get("numbers") == [request] and e.get("server") == "lobby:" + ROOM]
        before = len(sent())
        self.click(*row)

        def done_or_menu():
            if len(sent()) > before:
                return "sent"
            # The menu's first entry, plain or under the pointer: no table
            # row has either grey.
            return "menu" if self.pixel(row[0] + 60, row[1] + 30) in MENU_BODY else None
        state = wait_for("%s's %s" % (self.nick, what), self.alive(done_or_menu), 60, interval=0.2)
        if state == "menu" and len(sent()) == before:
            self.run.shot("%s-menu-%s.png" % (self.nick, what.replace(" ", "-")))
            self.click(row[0] + 50, row[1] + MENU_ENTRY_HEIGHT // 2 + entry * MENU_ENTRY_HEIGHT)
        wait_for("%s's %s request" % (self.nick, what), self.alive(lambda: len(sent()) > before), 60)

    def canvas(self):
        """The game page's canvas on the screen: (left, top, scale), read from
        the page's green around it."""
        column = self.run.grab(self.x + 2, 0, 1, self.height)
        top = None
        for y in range(8, self.height // 2):
            if column.at(0, y) != PAGE_GREEN and column.at(0, y - 1) == PAGE_GREEN and y > 20:
                top = y
                break
        if top is None:
            return None
        scale = self.width / float(crib.CANVAS_WIDTH)
        return (0, top, scale)

    def game_page(self):
        return wait_for("%s's game page" % self.nick, self.alive(self.canvas), 90, interval=0.3)

    def click_canvas(self, point):
        left, top, scale = self.place
        x = int(left + (point[0] + 0.5) * scale)
        y = int(top + (point[1] + 0.5) * scale)
        self.click(x, y)

    def canvas_pixel(self, point):
        left, top, scale = self.place
        return self.pixel(int(left + (point[0] + 0.5) * scale), int(top + (point[1] + 0.5) * scale))

    def shows(self, point, colour):
        """Whether the canvas shows the colour at the point (within a few
        steps: the page scales the canvas smoothly)."""
        left, top, scale = self.place
        got = self.pixel(int(left + (point[0] + 0.5) * scale), int(top + (point[1] + 0.5) * scale))
        return all(abs(a - b) <= 6 for a, b in zip(got, colour))

    def close(self):
        close_window(self.run.display, self.window)
        try:
            code = self.proc.wait(90)
        except subprocess.TimeoutExpired:
            raise Failure("%s's program did not end within 90 s of its window closing" % self.nick)
        if code != 0:
            raise Failure("%s's program exited with %d:\n%s" % (self.nick, code, tail(self.output)))


def tail(path):
    try:
        with open(path, errors="replace") as source:
            return source.read()[-3000:]
    except OSError:
        return ""


class Run(WholeProgramRun):
    """The whole-program test's display, site and processes, with three
    members and a table of its own."""
    FAULT_PLAN = FAULTS
    SITE_SCRIPTED = ()
    SCREEN_SIZE = SCREEN

    def __init__(self, args):
        super().__init__(args)
        self.shots = 0
        # The stages of a match whose controls alice's page has been shot
        # with, the first time she uses each.
        self.stages_shot = set()
        self.started = time.monotonic()
        if args.store_rule:
            self.SITE_OPTIONS = ("--store-rule", args.store_rule)

    def wait_log(self, what, timeout, since=0, **wanted):
        return wait_for(what, lambda: self.find(since, **wanted), timeout, interval=0.2)

    def find(self, since=0, **wanted):
        """The site's log lines from line `since` on with these values."""
        return [e for e in self.log.lines()[since:] if all(e.get(k) == v for k, v in wanted.items())]

    # -- the display ------------------------------------------------------

    def pixel(self, x, y):
        return self.grab(x, y, 1, 1).at(0, 0)

    def shot(self, name):
        """A screenshot of the whole display into the artefacts, numbered in
        the order taken."""
        self.shots += 1
        target = self.path("%02d-%s" % (self.shots, name))
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["import", "-window", "root", "-strip", "-define", "png:exclude-chunks=date,time", target],
                       env=env, check=True, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def failure_report(self):
        if self.display:
            try:
                self.shot("failure.png")
            except (OSError, subprocess.SubprocessError):
                pass

    def note(self, text):
        """A line of the driver's own log in the artefacts, timed as the
        site's log is."""
        with open(self.path("driver.log"), "a") as out:
            out.write("%.3f %s\n" % (time.monotonic() - self.started, text))

    def cue(self, name):
        url = "http://127.0.0.1:%d/faults/cue?name=%s" % (self.args.web_port, name)
        with urllib.request.urlopen(url, timeout=10) as reply:
            if reply.read() != b"OK":
                raise Failure("the site did not take the cue %s" % name)

    # -- the table --------------------------------------------------------

    def sit_and_start(self, players, restore=False):
        for member, chair in players:
            # The seat menu offers what the member's own page knows: the
            # second sits once his page shows the first seated (the table's
            # row grows a line for its seats).
            if chair > 1:
                first = players[0][0]
                wait_for("the site to tell %s of %s's seat" % (member.nick, first.nick), member.alive(
                    lambda: [e for e in self.find(first.since, kind="packet", dir="out", dest=member.id,
                                                  numbers=[SIT]) if e.get("sender") == first.id]), 60)
                wait_for("%s's page to show the first chair taken" % member.nick,
                         member.alive(lambda: member.pixel(300, 140) not in (SMOKE, WHITE_SMOKE)), 60, interval=0.2)
            # The sit of the lowest free chair comes first.
            member.table_menu(SIT, 0, "sit")
        for member, _ in players:
            # Seated: Leave Table, then Start.
            member.table_menu(THUMBS_UP, 1, "start")
        for member, _ in players:
            member.place = member.game_page()

    def match(self, start):
        return crib.Match(self.log.lines(), start, (self.alice.id, self.bob.id))

    def play(self, start, until, on_step=None, timeout=600, hold=None, new_match=False):
        """Moves for both players until `until(match)` holds. A move for a
        player waits for his next save or message before the next one. A
        decided match's "New Match" is clicked only with `new_match`: a click
        that crosses the winner's finish would begin a match nobody plays."""
        players = [crib.Player(self.alice, 1), crib.Player(self.bob, 2)]
        end = time.monotonic() + timeout
        quiet_since = time.monotonic()
        last_mark = None
        while True:
            for player in players:
                if player.member.proc.poll() is not None:
                    raise Failure("%s's program ended during the match (exit %s):\n%s"
                                  % (player.member.nick, player.member.proc.returncode, tail(player.member.output)))
            match = self.match(start)
            if until(match):
                return match
            if on_step:
                on_step(match)
            mark = (len(match.saves), len(match.relays))
            if mark != last_mark:
                last_mark, quiet_since = mark, time.monotonic()
            moved = False
            for player, opponent in ((players[0], players[1]), (players[1], players[0])):
                progress = match.progress(player.member.nick, player.member.id)
                move = None
                for points, probe in crib.choose(match, player, opponent, new_match):
                    if hold and hold(match, player, points):
                        continue
                    if player.acted_at == progress and player.acted_points == points:
                        # Made this move already; only a move to try again
                        # goes once more, after a second (each try is a state
                        # read anew). Another move may follow at the same
                        # mark: the opponent's deal after a second "next
                        # deal" click moves nothing of this player's, and
                        # the new move's control tells that it is his.
                        if probe != crib.AGAIN or time.monotonic() - player.acted_when < 1.0:
                            continue
                    elif probe not in (None, crib.AGAIN) and not player.member.shows(*probe):
                        continue
                    move = (points, probe)
                    break
                if not move:
                    continue
                points, probe = move
                stage = crib.stage_of(probe)
                if player.member is self.alice and stage not in self.stages_shot:
                    self.stages_shot.add(stage)
                    self.shot("alice-%s.png" % stage)
                self.note("%s moves %s (%s)" % (player.member.nick, points, probe))
                for point in points:
                    player.member.click_canvas(point)
                player.acted_at = progress
                player.acted_points = points
                player.acted_when = time.monotonic()
                player.moves += 1
                moved = True
            now = time.monotonic()
            if now > end:
                raise Failure("the match did not get there within %d s" % timeout)
            if now - quiet_since > 60:
                newest = match.newest()
                # What a reader of the failure needs: boxes in the way, and
                # what the store last heard.
                boxes = {p.member.nick: len([w for w in p.member.windows() if w != p.member.window])
                         for p in players}
                raise Failure("nothing moved for 60 s; newest save %r; alice %r; bob %r; other windows %r; "
                              "last records %r"
                              % (newest, match.latest(self.alice.id), match.latest(self.bob.id), boxes,
                                 [(r["seq"], r.get("kind"), r.get("by")) for r in match.records[-4:]]))
            if not moved:
                time.sleep(0.2)

    def sent_after(self, start, dest, number):
        return [e for e in self.log.lines()[start:] if e.get("kind") == "packet" and e.get("dir") == "out"
                and e.get("dest") == dest and e.get("numbers") == [number]]

    def answer_restore(self):
        """The question "Do you want to restore it?" is a box of alice's
        program besides its main window, with Yes as its default button."""
        def box():
            return [w for w in self.alice.windows() if w != self.alice.window]
        found = wait_for("alice's restore question", self.alice.alive(box), 90, interval=0.3)[0]
        self.xdotool("windowmove", "--sync", str(found), str(self.alice.x + 100), "200")

        def asked():
            return self.log.find(kind="packet", dir="in", sender=self.alice.id, numbers=[ServerCmd.MatchRestore])
        for attempt in range(6):
            if asked() or not box():
                break
            self.xdotool("windowfocus", "--sync", str(found))
            self.xdotool("key", "Return")
            try:
                wait_for("alice's answer", self.alice.alive(lambda: asked() or not box()), 15, interval=0.3)
            except Failure:
                continue

    def check_match(self, match, label, since=0):
        """The match ended, and each card laid was saved by its player
        before his next one."""
        if not [r for r in match.finished() if r["seq"] > since]:
            raise Failure("%s did not finish" % label)

        def unsaved():
            # The last card's save may come after the match's end is
            # reported: the log is read again until it is there.
            whole = self.match(0)
            for member in (self.alice, self.bob):
                moves = [r[0] for r in whole.relayed(member.nick, crib.MSG_ENDMOVE) if r[0] > since]
                saves = [v.seq for v in whole.saves if v.by == member.id]
                for here, after in zip(moves, moves[1:] + [None]):
                    if not [q for q in saves if q > here and (after is None or q < after)]:
                        return "%s: %s's card laid at log line %d was not saved" % (label, member.nick, here)
                if len(moves) < 4:
                    return "%s: %s laid only %d cards" % (label, member.nick, len(moves))
            return None

        try:
            wait_for("every card laid in %s to be saved" % label, lambda: unsaved() is None, 30)
        except Failure:
            raise Failure(unsaved() or "%s: a card laid was not saved" % label)

    def check_watcher(self, match):
        """Every card laid after carol's watch reached her too, and her page
        shows the game."""
        lines = self.log.lines()
        watched = [i for i, e in enumerate(lines) if e.get("kind") == "packet" and e.get("dir") == "in"
                   and e.get("sender") == self.carol.id and e.get("numbers") == [SIT]]
        # The cards laid: each goes to the table, the opponent and carol.
        relays = [e for e in lines[watched[0]:] if e.get("kind") == "relay" and e.get("number") == ServerCmd.GameMessage
                  and e.get("messageId") == crib.MSG_ENDMOVE]
        short = [e for e in relays if e.get("delivered") != 2]
        if len(relays) < 8 or short:
            raise Failure("cards laid did not reach both the opponent and the watcher: %d of %d"
                          % (len(short), len(relays)))
        if not self.carol.canvas():
            raise Failure("carol's page does not show the game")

    def check_restore(self, match, restart, saved):
        """The restored match went on from the save: no new options and no
        cut, and the first saves after the restore hold the saved hands."""
        if [r for r in match.relays if r[0] > restart and r[2] in (crib.MSG_OPTIONS, crib.MSG_CARDDRAWNCONTINUE)]:
            raise Failure("the restored match was set up anew (options or a cut after the restore)")
        alice = [v for v in match.saves if v.seq > restart and v.by == self.alice.id]
        bob = [v for v in match.saves if v.seq > restart and v.by == self.bob.id]
        if not alice or not bob:
            raise Failure("no saves after the restore")
        a, b = alice[0], bob[0]
        saved_bob_hand = [c for c in saved.data[85:91] if c != 0xFF]
        if not set(a.hand) <= set(saved.hand) or not set(b.hand) <= set(saved_bob_hand):
            raise Failure("the restored hands differ from the saved ones: alice %s of %s, bob %s of %s"
                          % (a.hand, saved.hand, b.hand, saved_bob_hand))
        if (a.options, a.points_to_win, a.opponent_is_dealer) != (saved.options, saved.points_to_win,
                                                                   saved.opponent_is_dealer):
            raise Failure("alice's restored options or deal differ: %r after %r" % (a, saved))
        if (b.options, b.points_to_win, b.opponent_is_dealer) != (saved.options, saved.points_to_win,
                                                                   1 - saved.opponent_is_dealer):
            raise Failure("bob's restored options or deal differ: %r after %r" % (b, saved))

    # -- the test ---------------------------------------------------------

    def check(self):
        self.start_display()
        self.start_site()
        self.alice = Member(self, "alice", "alice-pw", 4097, 0)
        self.bob = Member(self, "bob", "bob-pw", 4098, 1)
        self.carol = Member(self, "carol", "carol-pw", 4099, 2)

        # 1. Both log in and enter the room.
        for member in (self.alice, self.bob):
            member.start()
            member.login()
            member.enter_room()
        self.shot("room.png")
        if self.args.restore_only:
            self.sit_and_start([(self.alice, 1), (self.bob, 2)])
            self.restore(ended=0)
            return
        self.whole_session()

    def whole_session(self):

        # 2. Room chat: each line reaches the other.
        for member, other, text in ((self.alice, self.bob, "hello bob, a game?"),
                                    (self.bob, self.alice, "sure alice :)")):
            member.say(text)
            wait_for("%s's line to reach %s" % (member.nick, other.nick), member.alive(lambda: [
                e for e in self.log.find(kind="packet", dir="out", dest=other.id)
                if e.get("numbers") == [CHAT] and e.get("strings") and text in e["strings"][0]]), 60)
        self.shot("chat.png")

        # 3. Both sit at the table and start; carol watches.
        self.sit_and_start([(self.alice, 1), (self.bob, 2)])
        self.shot("seated.png")
        self.carol.start()
        self.carol.login()
        self.carol.enter_room()
        # A running table: the watches of its chairs, chair 1 first.
        self.carol.table_menu(SIT, 0, "watch")
        self.carol.place = self.carol.game_page()
        self.shot("watching.png")

        # 4. A whole match; bob's room connection is cut once in the middle
        # of the first deal.
        start = 0
        cut = []

        def cut_mid_deal(match):
            if not cut and any(v.phase in (crib.PHS_PLAY, crib.PHS_PLAYWAIT) for v in match.saves):
                self.cue("mid-deal")
                cut.append(True)
        first = self.play(start, lambda m: m.finished(), on_step=cut_mid_deal)
        self.wait_log("bob's room connection to be cut", 60, kind="event", event="fault-drop", nick="bob")
        self.wait_log("bob to come back", 90, kind="event", event="reconnected", nick="bob")
        self.shot("match-over.png")
        self.check_match(first, "the first match")
        self.check_watcher(first)
        self.carol.close()

        self.restore(ended=first.finished()[-1]["seq"])

    def restore(self, ended):
        """The next match at the table (from log line `ended` on), left in
        the middle of its first deal, restored, played to its end; then a
        meeting after it that offers nothing."""
        # 5. A match at the same table, left by both players in the middle
        # of its first deal: alice has given her two cards to the crib, bob
        # has not.

        def alice_discarded(match):
            view = match.latest(self.alice.id)
            return view is not None and view.seq > ended and view.phase == crib.PHS_DISCARDED

        def bob_keeps_his_cards(match, player, points):
            return player.member is self.bob and points[-1] == crib.TO_CRIB
        # After the first match the next begins at its "New Match".
        second = self.play(0, alice_discarded, hold=bob_keeps_his_cards, new_match=ended > 0)
        self.shot("second-match.png")
        saved = second.saves[-1]
        if saved.by != self.alice.id:
            raise Failure("the newest save of the second match is not alice's discard: %r" % saved)
        for member in (self.alice, self.bob):
            member.close()
        self.shot("both-left.png")

        # 6. They meet again: the match is found, alice answers Yes on her
        # page, and both views come back as last saved.
        restart = len(self.log.lines())
        for member in (self.alice, self.bob):
            member.start()
            member.login()
            member.enter_room()
        self.sit_and_start([(self.alice, 1), (self.bob, 2)], restore=True)
        self.shot("restore-question.png")
        self.answer_restore()
        self.wait_log("the restore request", 60, kind="packet", dir="in", sender=self.alice.id,
                      numbers=[ServerCmd.MatchRestore])
        for member in (self.alice, self.bob):
            wait_for("the saved match to reach %s" % member.nick,
                     member.alive(lambda: self.sent_after(restart, member.id, ServerCmd.SavedMatch)), 60)
        # Both pages show the restored hands: alice the four she kept, bob
        # his six.
        for member, count in ((self.alice, 4), (self.bob, 6)):
            point = crib.hand_slot(count, 0)
            wait_for("%s's restored hand on the page" % member.nick,
                     member.alive(lambda: min(member.canvas_pixel(point)) >= 0xF0), 60, interval=0.3)
        self.shot("restored.png")

        # 7. Play on to the end of the restored match.
        def restored_over(match):
            return [r for r in match.finished() if r["seq"] > restart]
        third = self.play(0, restored_over)
        self.check_restore(third, restart, saved)
        self.check_match(third, "the restored match", since=restart)
        # The winner's finish is in; both programs' own saves of the decided
        # match (each followed by its cancel) come in before they leave, so
        # the store is settled when the next meeting asks it.
        for member in (self.alice, self.bob):
            wait_for("%s's program to save the decided match" % member.nick, member.alive(lambda: [
                v for v in self.match(restart).saves if v.by == member.id and v.match_over]), 60)
        self.shot("restored-over.png")

        # 8. They meet again: the match is over, so nothing is offered. No
        # question and no restore: alice's page opens the options of a fresh
        # match, and her choice reaches bob.
        for member in (self.alice, self.bob):
            member.close()
        again = len(self.log.lines())
        for member in (self.alice, self.bob):
            member.start()
            member.login()
            member.enter_room()
        self.sit_and_start([(self.alice, 1), (self.bob, 2)])
        self.play(again, lambda m: [r for r in m.relays if r[2] == crib.MSG_OPTIONS], timeout=180)
        self.shot("fresh-match.png")
        if self.find(again, kind="packet", dir="in", sender=self.alice.id, numbers=[ServerCmd.MatchRestore]):
            raise Failure("the finished match was asked back when the two met again")
        if [w for w in self.alice.windows() if w != self.alice.window]:
            raise Failure("alice was asked something when the two met again")

        # 9. Everybody closes the window: exit 0, goodbyes, no fault.
        for member in (self.alice, self.bob):
            member.close()
        self.site.send_signal(signal.SIGTERM)
        self.site.wait(30)
        faults = [e for e in self.log.lines() if e.get("kind") in ("fault", "site-error")]
        if faults or self.site.returncode != 0:
            raise Failure("the site logged %d faults (exit %s):\n%s"
                          % (len(faults), self.site.returncode, "\n".join(json.dumps(f) for f in faults[:20])))
        self.no_unanswered_requests(EXPECTED_UNANSWERED)


def main():
    ap = arguments(__doc__.splitlines()[0])
    ap.add_argument("--restore-only", action="store_true",
                    help="only the match left in the middle of a deal, restored, and the meeting after it")
    ap.add_argument("--store-rule", help="the site's rule for keeping matches (zansite_main.py --store-rule)")
    return run_test(Run, ap.parse_args(), "session")


if __name__ == "__main__":
    sys.exit(main())
