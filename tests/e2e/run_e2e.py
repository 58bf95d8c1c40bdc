#!/usr/bin/env python3
"""The whole program against the scripted site, under Xvfb.

Starts a virtual display, the site (web, friends and lobby servers of the
world file) and the real program built for the site. The friends login
dialog comes first: its name and password are pre-filled from a settings
file in a settings folder of the test's own, and the dialog is accepted by
a key press. Then the site's log must show the web and friends logins, the
room listing and the entry into a room, which is clicked on the rooms page;
the room's lobby page must then be drawn, laid out as the member sees it
(tables left, population right, chat in the lower third), with the room's
greeting in its chat showing its emoticon as a picture; a slash command
typed into the chat line must reach the room as its request.
At the tables, through the seat menu a click on a table's row opens: the
member sits in the empty chair of the waiting table (Fenna in chair 1) and
presses Start, and the site's log must show the sit, the thumbs-up and the
start for that table and chair 2; the game page opens with the cribbage
table drawn on its canvas (the felt, the black edge, the member's green
plate at the bottom), a line typed there with an emoticon picked by the
page's "Icons" reaches the room with the emoticon's code, and "Leave
Table" in its Table menu leaves: the leave
reaches the site, the lobby page shows again and the row no longer names
the member. Then the member watches chair 1 of the running table: the watch
(a sit with seat -1) reaches the site, the game page shows chair 1's view
(its red plate at the bottom), and the member leaves again. Seated at the
waiting table once more, his game page shown, he is booted: the program is
stopped, the site (on the test's cue) sends the room's disconnect, its
reason titled "Booted", and closes the line, and the program goes on once
its keep-alive is due, so that its first poll sends before it reads. The
Booted box must show with its title and text, Okay must leave the rooms
page with no game page, and the room must have had no second login; the
member then enters the room again.
Then private chat with the members the site plays itself (bob and carol):
on the test's cue bob says hello, with markup, to the program, whose chat
page opens; the test types an answer there, with an emoticon picked by
the page's "Icons", bob brings carol in and the
chat becomes a conference of three, the test writes to the conference and
carol leaves; "Exit" on the chat page closes it and tells nobody, and the
friends page is shown, where a click selects bob and a second click asks to
talk to him, which opens a chat page again. The site's log must show each line as typed, sent
to the right member or conference, nothing of the page's "Exit", and no
picture loaded from the markup of bob's line. From that chat page's
"Friends" the friends page shows again, and its "Start Group
Conference..." asks for a name and a group: typed and sent by Return, they
reach the room as its add-friend request, and the lobby page shows.
The window is closed as a window manager closes it; the program must say
goodbye to its servers and exit with 0, and the site must have logged no
fault of the client. Screenshots of the login, the rooms, the room and its
lobby page, the seat menu, the game pages and their Table menus, the lobby
after leaving a table, the chat page at each step and the friends page are
left in the artefacts folder; none of them may show our pictures' key colour
(magenta).

On the way the site cuts the program's friends and lobby connections once
each (a fault plan of the test's own): the program must come back on its
own, take over where it was, and leave no connecting box on the screen.

Every wait is for a state (a window, a log line, a process end, a picture
that has stopped changing) and every wait is bounded.
"""

import argparse
import contextlib
import ctypes
import ctypes.util
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peer"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
from zanpeer.names import EngineCmd, ServerCmd  # noqa: E402
import emoticon_catalogue  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ACCOUNT = ("alice", "alice-pw")
# Requests the program sends in the run that the site notes without
# answering (server kind, command number): the ratings the slash command
# asks for.
EXPECTED_UNANSWERED = {("lobby", ServerCmd.AskRatings)}
ROOM = "Main Room"
# One cut of each connection, a few seconds after each login; the program may
# be anywhere on its way into the room by then.
FAULTS = {"seed": 43, "drops": [
    {"nick": ACCOUNT[0], "server": "friends", "count": 1, "gap": [0.5, 1.5], "after": 6},
    {"nick": ACCOUNT[0], "server": "lobby", "count": 1, "gap": [0.5, 1.5], "after": 2}]}
# The face of the emoticon ":)" (our picture 10001).
SMILE = (220, 92, 40)
# The emoticon picker: its frame's border and background, the buttons'
# face beside an entry line, and the code of the emoticon a click on the
# first cell picks (the picker opens on its second tab).
PICKER_BORDER = (0x33, 0x33, 0x33)
PICKER_BODY = (0xEE, 0xEE, 0xEE)
BUTTON_FACE = (0xCC, 0xCC, 0xCC)
GAME_BUTTON_FACE = (0x16, 0x3E, 0x22)
# The request prompt's fields: the name's grey and the group's light lilac,
# across the white page but for its margins of 10 pixels.
PROMPT_NAME_FIELD = (0xEE, 0xEE, 0xEE)
PROMPT_GROUP_FIELD = (0xEE, 0xEE, 0xFF)
PROMPT_MARGIN = 10
# What a field shows: typed text in black, darker than TYPED_INK; its hint
# in grey, lighter while the field has the focus (above 0x80; without the
# focus it reaches 0x5F).
TYPED_INK = 0x40
FOCUSED_HINT = "its hint, with the focus"
WHITE = (0xFF, 0xFF, 0xFF)
# A message box over the pages: its red frame.
BOX_FRAME = (0xFF, 0x00, 0x00)
# What the site's room says when it boots a member (zanpeer/site.py).
BOOT_TEXT = "You were removed from the room by a moderator."
BOOT_TITLE = "Booted"
PICKED_CODE = emoticon_catalogue.codes()[emoticon_catalogue.tabs()[1][1][0]]
# Members of the world file the site plays itself, and their ids.
SCRIPTED = ("bob", "carol")
BOB, CAROL = 4098, 4099
CHAT_LINE = ServerCmd.FriendsChat
LEAVE_CHAT = ServerCmd.LeaveChat
# Colours of the pages, as the program draws them.
CHAT_PEOPLE = (0xB8, 0xCD, 0xE8)
FRIENDS_BODY = (0xD1, 0xE3, 0xFB)
SELECTED_ROW = (0x44, 0x44, 0xFF)
TALK_REQUEST = ServerCmd.Talk2Nick
LILAC = (0xCC, 0xCC, 0xFF)
SCREEN = (1280, 1024)
# Seat requests of the lobby, and the tables of the world file's room: one
# waits with Fenna seated and ready in chair 1, one runs (Dora and Emil,
# Gustav watching).
SIT, LEAVE, READY, START = ServerCmd.Sit, ServerCmd.Unsit, ServerCmd.ThumbsUp, ServerCmd.StartGame
WAITING_TABLE, RUNNING_TABLE = 2, 1
# The tables view's rows: white and whitesmoke in turn, the one clicked last
# in sky blue.
ROW_COLOURS = ((0xFF, 0xFF, 0xFF), (0xF5, 0xF5, 0xF5), (0x87, 0xCE, 0xEB))
# An open menu's body, and its entry under the mouse.
MENU_BODY = ((0xF7, 0xF7, 0xF7), (0xDA, 0xDA, 0xDA))
# The game page's own green around the canvas, and what the cribbage table
# draws at its start on its 733 x 472 canvas: the felt, and the name plates,
# red for chair 1 and green for chair 2, the member's own at the bottom
# (each shaded from top to bottom: its colour about the rows looked at).
GAME_PAGE = (0x1B, 0x4D, 0x2B)
CANVAS = (733, 472)
FELT = (30, 112, 66)
PLATES = {1: (171, 35, 31), 2: (69, 166, 81)}


class Failure(Exception):
    pass


# The run's own end (monotonic seconds), a little before CTest's time-out
# (--timeout): a run out of time then says which wait it was in and stops
# what it started, instead of being killed with everything it started.
run_end = None
STOP_MARGIN = 60


def wait_for(what, check, timeout, interval=0.1):
    """check() until it gives a true value, for at most `timeout` seconds
    and never past the run's own end."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        now = time.monotonic()
        if run_end is not None and now >= run_end:
            raise Failure("the run's own time ran out waiting for %s" % what)
        if now >= end:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class SiteLog:
    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as source:
                text = source.read()
        except FileNotFoundError:
            return []
        out = []
        for line in text.splitlines():
            try:
                out.append(json.loads(line))
            except ValueError:
                pass    # a line being written
        return out

    def find(self, **wanted):
        return [e for e in self.lines() if all(e.get(k) == v for k, v in wanted.items())]

    def unanswered(self, expected):
        """The requests the site did not handle or answered with nothing
        ("unhandled", "request"), but those the test names: `expected` holds
        (server kind, command number) pairs, the kind "lobby" or "friends"."""
        out = []
        for e in self.lines():
            if e.get("kind") not in ("unhandled", "request"):
                continue
            kind = (e.get("server") or "").split(":")[0]
            if (kind, e.get("number")) not in expected:
                out.append(e)
        return out


# A window manager closes a window by sending it WM_DELETE_WINDOW; with no
# window manager on the display, the test sends it itself through Xlib.
class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(display_name, window):
    name = ctypes.util.find_library("X11")
    if not name:
        raise Failure("libX11 not found: cannot close the window as a window manager would")
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise Failure("cannot open display %s" % display_name)
    try:
        event = XEvent()
        event.xclient.type = 33     # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0   # CurrentTime
        if not x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise Failure("XSendEvent refused the close message")
        x.XFlush(display)
    finally:
        x.XCloseDisplay(display)


def population_box(shot, width, height):
    """(left, top, bottom) of the lobby page's population view in a
    picture of the window, or None when there is none: the lilac at the
    right, between the menu bar and the chat."""
    right, mid = width - 6, int(height * 0.45)
    if shot.at(right, mid) != LILAC:
        return None
    top = mid
    while top > 0 and shot.at(right, top - 1) == LILAC:
        top -= 1
    bottom = mid
    while bottom < height - 1 and shot.at(right, bottom + 1) == LILAC:
        bottom += 1
    # Its left edge on its last line, below every name.
    left = right
    while left > 0 and shot.at(left - 1, bottom - 2) == LILAC:
        left -= 1
    return left, top, bottom


def inked_columns(shot, width, height, ink):
    """The columns of a picture that hold a pixel darker than `ink` in
    every channel."""
    return [col for col in range(width) if any(max(shot.at(col, row)) < ink for row in range(height))]


def title_page(title):
    """The page a main window's title names: the title follows the page
    shown, "Orvane Games" and the game with the room, table or chat, or
    the page's own type."""
    if title.startswith("Orvane Games"):
        for part, page in ((" - Table ", "a game page"), (" - Chat ", "a chat page"), (" - ", "the lobby page")):
            if part in title:
                return page
        return "the rooms page"
    return {"Enter Text": "the request prompt", "Friends List": "the friends page"}.get(
        title, "no page named yet" if " - " in title else "the page of that type")


class Run:
    # What the site is started with: this test's fault plan and the members
    # the site plays itself. Its deadline outlasts the run (see site_deadline).
    FAULT_PLAN = FAULTS
    SITE_SCRIPTED = SCRIPTED
    # Further options of the site's command line.
    SITE_OPTIONS = ()
    SCREEN_SIZE = SCREEN

    def __init__(self, args):
        self.args = args
        self.art = os.path.abspath(args.artefacts)
        self.env = {}
        self.procs = []
        self.display = None
        # The main window and its place on the display ((x, y, width,
        # height)), once found.
        self.main = None
        self.frame = None

    def path(self, *names):
        return os.path.join(self.art, *names)

    def site_deadline(self):
        """Seconds the site may run: past the run's whole time, so that the
        site never stops under the program; the site's deadline only stops a
        site whose run was killed."""
        return int(self.args.timeout + STOP_MARGIN)

    # -- processes --------------------------------------------------------

    def start_display(self):
        read_end, write_end = os.pipe()
        # -r: no key repeats. A typing tool starved on a busy machine between
        # a key's press and its release would otherwise type it again and again.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.SCREEN_SIZE,
                                 "-nolisten", "tcp", "-noreset", "-r"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=open(self.path("xvfb.log"), "w"))
        os.close(write_end)
        self.procs.append(("Xvfb", xvfb))
        ready, _, _ = select.select([read_end], [], [], 30)
        if not ready:
            raise Failure("Xvfb did not start within 30 s")
        number = os.read(read_end, 64).decode().strip()
        # Kept open: the server may write its number again, and a closed
        # pipe would end it.
        self.display_pipe = read_end
        if not number.isdigit():
            raise Failure("Xvfb told no display number (%r)" % number)
        self.display = ":" + number

    def start_site(self):
        # A run the machine's lock file does not reach (another root's or
        # another user's) may hold the fixed ports all the same.
        self.site = wait_for("the site's ports to come free (another run on this machine holds them)",
                             self.site_listening, self.args.timeout / 2, interval=1)
        self.log = SiteLog(self.path("site.log"))

    def site_listening(self):
        """The site started and listening; None when its ports are taken."""
        ready = self.path("site.ready")
        with open(self.path("faults.json"), "w") as out:
            json.dump(self.FAULT_PLAN, out)
        with open(self.path("site.err"), "w") as err_out:
            site = subprocess.Popen([sys.executable, self.args.site, "--log", self.path("site.log"),
                                     "--faults", self.path("faults.json"),
                                     "--salt", self.args.salt, "--web-port", str(self.args.web_port),
                                     "--matches", self.path("matches.jsonl"), "--ready-file", ready,
                                     "--deadline", str(self.site_deadline())]
                                    + [a for nick in self.SITE_SCRIPTED for a in ("--scripted", nick)]
                                    + list(self.SITE_OPTIONS),
                                    stdout=subprocess.DEVNULL, stderr=err_out)
        self.procs.append(("site", site))
        wait_for("the site to listen", lambda: os.path.exists(ready) or site.poll() is not None, 30)
        if site.poll() is not None:
            err = self.read("site.err")
            if "Address already in use" in err:
                self.procs.remove(("site", site))
                return None
            raise Failure("the site stopped at once (exit %d): %s" % (site.returncode, err))
        return site

    def write_settings(self):
        folder = self.path("config", "OrvaneGames, LP")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Orvane Games.conf"), "w") as out:
            out.write("[General]\nLoginNick=%s\nLoginPassword=%s\n" % ACCOUNT)

    def start_program(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb",
                    "XDG_CONFIG_HOME": self.path("config"), "XDG_DATA_HOME": self.path("data"),
                    "XDG_CACHE_HOME": self.path("cache"),
                    "XDG_RUNTIME_DIR": self.path("runtime"), "HOME": self.path("home")})
        for folder in ("data", "runtime", "home"):
            os.makedirs(self.path(folder), mode=0o700, exist_ok=True)
        self.program = subprocess.Popen([os.path.abspath(self.args.program)], env=env, cwd=self.path("home"),
                                        stdout=open(self.path("program.out"), "w"), stderr=subprocess.STDOUT)
        self.procs.append(("program", self.program))

    def read(self, name):
        try:
            with open(self.path(name), errors="replace") as source:
                return source.read()[-4000:]
        except OSError:
            return ""

    def stop_all(self):
        for name, proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)

    def failure_report(self):
        """What the display showed then, and the program's output, for the
        one who reads the failure."""
        if self.display:
            try:
                self.screenshot("failure.png")
                sys.stderr.write("--- the window ---\n%s\n" % self.window_report(lines=0))
            except (OSError, subprocess.SubprocessError, Failure):
                pass
        sys.stderr.write("--- program output (end) ---\n%s\n" % self.read("program.out"))

    def last_lines(self, count):
        return self.read("program.out").splitlines()[-count:]

    # -- the display ------------------------------------------------------

    def xdotool(self, *arguments, timeout=20):
        # Keys go to the focused window through the test keyboard only: a key
        # aimed at a named window can leave the server's keyboard holding it
        # down (see the login step), and the next press of it is then lost.
        if arguments[0] in ("key", "keydown", "keyup", "type") and "--window" in arguments:
            raise Failure("keys are typed into the focused window, not sent to a named one: %r" % (arguments,))
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["xdotool"] + list(arguments), env=env, capture_output=True, text=True,
                              timeout=timeout)
        return done.returncode, done.stdout.strip()

    def window(self, name):
        """The id of the visible window with this name, or None."""
        code, out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name)
        ids = [int(line) for line in out.split() if line.isdigit()] if code == 0 else []
        return ids[-1] if ids else None

    def main_window(self):
        """The program's largest visible window: the main page (the login
        dialog and the splash are gone by then)."""
        code, out = self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid))
        best = None
        for line in out.split() if code == 0 else []:
            if not line.isdigit():
                continue
            try:
                _, _, width, height = self.geometry(int(line))
            except (KeyError, ValueError):
                continue
            if width >= 300 and height >= 300 and (best is None or width * height > best[0]):
                best = (width * height, int(line))
        return best[1] if best else None

    def other_windows(self, main):
        """The program's visible windows besides the main one: its boxes
        (the connecting box among them) carry no title of their own."""
        code, out = self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid))
        return [int(line) for line in out.split() if line.isdigit() and int(line) != main] if code == 0 else []

    def geometry(self, window):
        code, out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, name):
        target = self.path(name)
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["import", "-window", "root", "-strip", "-define", "png:exclude-chunks=date,time", target],
                       env=env, check=True, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(target, "rb") as source:
            return source.read()

    def pixel(self, x, y):
        """(r, g, b) of one pixel of the display, 8 bits each."""
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                              env=env, capture_output=True, text=True, timeout=30)
        for line in done.stdout.splitlines():
            if line.startswith("0,0:"):
                values = line.split("(", 1)[1].split(")", 1)[0].split(",")
                return tuple(int(float(v)) for v in values[:3])
        raise Failure("cannot read a pixel of the display: %s" % done.stderr.strip())

    def grab(self, left, top, width, height):
        """The display's rectangle as a picture: at(x, y) gives (r, g, b)."""
        env = dict(os.environ, DISPLAY=self.display)
        done = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                               "+repage", "-depth", "8", "rgb:-"], env=env, capture_output=True, timeout=30)
        data = done.stdout
        if len(data) != width * height * 3:
            raise Failure("cannot read the display: %s" % done.stderr.decode(errors="replace").strip())

        class Picture:
            def at(self, x, y):
                i = (y * width + x) * 3
                return tuple(data[i:i + 3])
        return Picture()

    def lobby_layout(self, x, y, width, height):
        """What is wrong with the lobby page's layout on screen (nothing once
        it is right): the tables view on the left, the population view on
        the right, the chat below them taking about a third of the height,
        the running table's row in green."""
        shot = self.grab(x, y, width, height)
        white, smoke = (0xFF, 0xFF, 0xFF), (0xF5, 0xF5, 0xF5)
        box = population_box(shot, width, height)
        if box is None:
            return ["no population view at the right"]
        pop_left, pop_top, pop_bottom = box
        problems = []
        if not width * 0.1 < width - pop_left < width * 0.5:
            problems.append("the population view is %d of %d pixels wide" % (width - pop_left, width))
        chat = height - pop_bottom - 1
        if abs(chat - height / 3.0) > height * 0.04:
            problems.append("the chat is %d of %d pixels high, not about a third" % (chat, height))
        # The tables: rows of white and whitesmoke left of the population,
        # from its top down to the chat.
        probe = pop_left - 4
        column = [shot.at(probe, row) for row in range(pop_top, pop_bottom + 1)]
        if white not in column or smoke not in column:
            problems.append("no rows of tables left of the population")
            return problems
        # The running table (the first) writes its row in green: its players
        # are ready and its game has started.
        green = 0
        for row in range(pop_top, min(pop_bottom, pop_top + 120)):
            for col in range(0, pop_left - 2, 2):
                r, g, b = shot.at(col, row)
                if g >= 90 and r <= 80 and b <= 80 and g - max(r, b) >= 40:
                    green += 1
        if green <= 20:
            problems.append("the running table's row shows no green marks (%d green pixels)" % green)
        return problems

    def has_colour(self, left, top, width, height, rgb, tolerance=12):
        """Whether some pixel of the display's rectangle is within
        `tolerance` of the colour in each channel."""
        env = dict(os.environ, DISPLAY=self.display)
        shot = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                               "+repage", "png:-"], env=env, capture_output=True, timeout=30)
        colours = subprocess.run(["convert", "png:-", "-unique-colors", "-depth", "8", "txt:-"], input=shot.stdout,
                                 capture_output=True, timeout=30)
        for line in colours.stdout.decode(errors="replace").splitlines():
            if "(" not in line or line.startswith("#"):
                continue
            values = line.split("(", 1)[1].split(")", 1)[0].split(",")
            try:
                r, g, b = (int(float(v)) for v in values[:3])
            except ValueError:
                continue
            if all(abs(a - w) <= tolerance for a, w in zip((r, g, b), rgb)):
                return True
        return False

    def settled_screenshot(self, name, timeout=30):
        """A screenshot once it repeats one of the two before it: the window
        has finished drawing what it was given. (A text cursor blinks, so
        on a slow machine two pictures in a row may alternate for ever.)
        No page may show our pictures' key colour."""
        previous = []

        def same():
            picture = self.screenshot(name)
            stable = picture in previous
            previous[:] = (previous + [picture])[-2:]
            return stable
        wait_for("the display to settle for %s" % name, same, timeout, interval=0.3)
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            shutil.copy(self.path(name), os.path.join(self.args.shots, name))
        magenta = self.key_pixels(name)
        if magenta:
            raise Failure("%s shows %d pixels of our pictures' key colour" % (name, magenta))

    def key_pixels(self, name):
        """How many pixels of a screenshot show our pictures' key colour
        (magenta, also where scaling blended it with a figure), which a
        picture shown with its key made transparent never leaves. Our
        figures' own colours stay at or below 220 in every channel, the
        magenta faces among the emoticons the picker shows too; the key is
        (255, 16, 255)."""
        done = subprocess.run(["convert", self.path(name), "-depth", "8", "-format", "%c", "histogram:info:-"],
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise Failure("cannot read the colours of %s: %s" % (name, done.stderr.strip()))
        count = 0
        # One line per colour: "  248: (255,16,255) #FF10FF srgb(255,16,255)".
        for line in done.stdout.splitlines():
            pixels, _, rest = line.partition(":")
            if "(" not in rest:
                continue
            r, g, b = (int(float(v)) for v in rest.split("(", 1)[1].split(")", 1)[0].split(",")[:3])
            if r > 235 and g < 80 and b > 235:
                count += int(pixels)
        return count

    # -- what the window shows -------------------------------------------

    def rooms_shown(self, x, y, width, height):
        """Whether the rooms page shows its list: the grey header of the
        first group over the first room's light row."""
        row_height = self.args.row_height
        header = self.pixel(x + width // 3, y + self.args.list_top + row_height // 2)
        room = self.pixel(x + width // 3, y + self.args.list_top + row_height + row_height // 2)
        return max(header) < 0xA0 and max(header) - min(header) < 0x10 and min(room) >= 0xE0

    def lobby_shown(self, x, y, width, height):
        """Whether the lobby page shows: its population's lilac at the
        right, between the menu bar and the chat (the lower third)."""
        return self.pixel(x + width - 6, y + int(height * 0.45)) == LILAC

    def wait_for_lobby(self, what, running, timeout):
        """Waits for the lobby page; when it does not show, the failure says
        what the window shows instead."""
        try:
            wait_for(what, running(lambda: self.lobby_shown(*self.frame)), timeout, interval=0.3)
        except Failure as failure:
            raise Failure("%s; the window shows instead: %s" % (failure, self.window_report()))

    def pages_drawn(self, x, y, width, height):
        """The pages whose colours stand at their places in the window."""
        drawn = []
        if self.rooms_shown(x, y, width, height):
            drawn.append("the rooms page")
        if self.prompt_fields(x, y, width, height):
            drawn.append("the request prompt")
        side = self.pixel(x + width - 6, y + int(height * 0.45))
        if side == LILAC:
            drawn.append("the lobby page")
        if side == CHAT_PEOPLE:
            drawn.append("a chat page")
        if self.pixel(x + width // 4, y + int(height * 0.8)) == FRIENDS_BODY:
            drawn.append("the friends page")
        if self.pixel(x + width - 8, y + 8) == GAME_PAGE:
            drawn.append("a game page")
        return drawn

    def boxes_over(self, x, y, width, height):
        """The boxes over the pages: a message box (its red frame, two
        thirds of the window wide, or nearly all of it for a member's
        status), the emoticon picker (its grey frame)."""
        boxes = []
        middle = self.grab(x, y + height // 2, width, 1)
        for left in (width // 6, int(width * 0.025)):
            if any(middle.at(col, 0) == BOX_FRAME for col in range(max(0, left - 2), left + 3)):
                boxes.append("a message box")
                break
        if any(middle.at(col, 0) == PICKER_BORDER
               for col in range(max(0, int(width * 0.05) - 4), int(width * 0.05) + 8)):
            boxes.append("the emoticon picker")
        return boxes

    def window_report(self, lines=12):
        """What the program's window shows, read from the screen: the page
        its title names (the title follows the page shown), the pages whose
        colours stand at their places, the boxes over them and the program's
        other windows; and the program's last lines."""
        parts = []
        if getattr(self, "program", None) is None:
            return "the program has not started"
        if self.main is None:
            parts.append("no main window yet; the program's windows: %s" % (self.named_windows(None) or "none"))
        else:
            _, title = self.xdotool("getwindowname", str(self.main))
            parts.append("the title %r (%s)" % (title, title_page(title)))
            drawn = self.pages_drawn(*self.frame)
            parts.append("drawn: %s" % (", ".join(drawn) or "no page the test knows"))
            parts.append("over it: %s" % (", ".join(self.boxes_over(*self.frame)) or "no box"))
            parts.append("the program's other windows: %s" % (self.named_windows(self.main) or "none"))
        if lines:
            parts.append("the program's last lines:\n%s" % "\n".join(self.last_lines(lines)))
        return "; ".join(parts)

    def named_windows(self, main):
        """The program's visible windows but the main one, with their names
        and places."""
        code, out = self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid))
        named = []
        for line in out.split() if code == 0 else []:
            if not line.isdigit() or int(line) == main:
                continue
            _, name = self.xdotool("getwindowname", line)
            try:
                place = "%d,%d %dx%d" % self.geometry(int(line))
            except (KeyError, ValueError):
                place = "?"
            named.append("%r at %s" % (name, place))
        return ", ".join(named)

    # -- private chat -----------------------------------------------------

    def cue(self, step):
        url = "http://127.0.0.1:%d/scripted/cue?step=%s" % (self.args.web_port, step)
        with urllib.request.urlopen(url, timeout=10) as reply:
            if reply.read() != b"OK":
                raise Failure("the site did not take the cue %s" % step)

    def type_line(self, main, text, x_in, y_in, shot):
        """Clicks the chat page's input line and types a line with Return;
        the screenshot shows the line typed."""
        self.xdotool("mousemove", "--window", str(main), str(x_in), str(y_in))
        self.xdotool("click", "1")
        self.xdotool("type", "--delay", "20", text)
        self.settled_screenshot(shot)
        self.xdotool("key", "Return")

    # -- typing -----------------------------------------------------------

    def text_columns(self, left, top, width, height, ink=0x80):
        """The columns of the display's rectangle that hold a dark pixel
        (every channel under `ink`): the text (and the cursor) of a light
        input line."""
        return inked_columns(self.grab(left, top, width, height), width, height, ink)

    @staticmethod
    def typed_columns(text):
        """Fewer dark columns than the typed text shows in any font the
        pages use: two for each character that is not a space."""
        return 2 * len(text.replace(" ", ""))

    def wait_for_typed(self, line, text, running, ink=0x80):
        """Waits until the input line (left, top, width, height on the
        display) shows at least as much as the typed text (in pixels darker
        than `ink`) and its end stays where it is over three looks, 0.2 s
        apart: the program has drawn the keys typed and takes no more. A
        blinking cursor moves the end by its own width, and by the gap
        after the last letter: on a slow machine the looks may see it on
        and off in turn for ever, so an end back where it was two looks
        before stays too (as a settled screenshot repeats one of the two
        before it); the end of text still being drawn only grows."""
        ends, looks = [], []

        def shown():
            columns = self.text_columns(*line, ink=ink)
            looks.append("%d columns to %s" % (len(columns), columns[-1] if columns else "none"))
            del looks[:-6]
            ends.append(columns[-1] if len(columns) >= self.typed_columns(text) else None)
            del ends[:-3]
            return len(ends) == 3 and None not in ends and (max(ends) - min(ends) <= 3 or ends[2] == ends[0])
        try:
            wait_for("the input line to show %r" % text, running(shown), 60, interval=0.2)
        except Failure as failure:
            raise Failure("%s (at least %d dark columns wanted; the last looks: %s)"
                          % (failure, self.typed_columns(text), ", ".join(looks)))

    def pick_emoticon(self, main, x, y, width, height, row_y, running, shot, face=BUTTON_FACE):
        """Opens the emoticon picker by the "Icons" button right of a page's
        entry line (its row at row_y in the window; the buttons' face on
        that page), clicks the first cell of the tab it shows and closes it
        by its "Close"; the screenshot shows the picker. The picked code
        then ends the entry line."""
        line = self.grab(x, y + row_y, width, 1)
        icons, run = None, 0
        for col in range(width):
            run = run + 1 if line.at(col, 0) == face else 0
            if run == 6:
                icons = col - 5
                break
        if icons is None:
            raise Failure("no Icons button beside the entry line at y %d" % row_y)
        self.click(main, icons + 8, row_y)
        # The frame: nine tenths of the window, in its middle.
        left, top, bottom = int(width * 0.05), int(height * 0.05), int(height * 0.95)

        def framed():
            row = self.grab(x, y + height // 2, left + 8, 1)
            return any(row.at(c, 0) == PICKER_BORDER for c in range(max(0, left - 4), left + 8))
        wait_for("the emoticon picker", running(framed), 30, interval=0.2)

        # Down the frame's left side: its tab box, then the grid, whose
        # first cell (40 pixels square) shows its picture once laid out.
        def first_cell():
            column = self.grab(x + left + 30, y, 1, height)
            k = top + 4
            while k < bottom and column.at(0, k) != PICKER_BODY:
                k += 1
            while k < bottom and column.at(0, k) == PICKER_BODY:
                k += 1
            box_top = k
            while k < bottom and column.at(0, k) != PICKER_BODY:
                k += 1
            if k >= bottom or k - box_top < 10:
                return None
            cell = (left + 8, k + 8)
            picture = self.grab(x + cell[0], y + cell[1], 40, 40)
            drawn = any(picture.at(i, j) != PICKER_BODY for i in range(4, 36, 2) for j in range(4, 36, 2))
            return cell if drawn else None
        cell = wait_for("the picker's first emoticon", running(first_cell), 30, interval=0.3)
        self.settled_screenshot(shot)
        self.click(main, cell[0] + 20, cell[1] + 20)
        # "Close", at the foot of the frame.
        self.click(main, width // 2, bottom - 8 - 10)
        wait_for("the emoticon picker to close", running(lambda: not framed()), 30, interval=0.2)

    def sent_line(self, text, dest, addr_type):
        return [e for e in self.log.find(kind="relay", server="friends", number=CHAT_LINE, sender=ACCOUNT[0])
                if e.get("text") == text and e.get("dest") == dest and e.get("addrType") == addr_type]

    def chat(self, main, x, y, width, height, running):
        # Bob's hello opens a chat page: the participants' blue at the right.
        self.cue("hello")
        people = (x + width - 6, y + int(height * 0.45))
        wait_for("the chat page", running(lambda: self.pixel(*people) == CHAT_PEOPLE), 90, interval=0.3)
        self.settled_screenshot("chat.png")

        # The answer goes to bob, with an emoticon picked by the page's
        # "Icons"; he brings carol in, who greets both.
        input_at = (120, height - 20)
        answer = "hi bob " + PICKED_CODE
        self.click(main, *input_at)
        self.xdotool("type", "--delay", "20", "hi bob ")
        self.pick_emoticon(main, x, y, width, height, input_at[1], running, "chat-picker.png")
        self.click(main, *input_at)
        self.settled_screenshot("answer.png")
        self.xdotool("key", "Return")
        wait_for("the answer to reach bob", running(lambda: self.sent_line(answer, BOB, 0)), 60)
        conference = wait_for("the conference", running(lambda: self.log.find(kind="conference")), 60)
        conversation = conference[0]["conversation"]
        wait_for("carol's greeting", running(lambda: self.log.find(kind="relay", sender="carol",
                                                                    text="all three ;)", delivered=3)), 60)
        self.settled_screenshot("conference.png")

        # A line to the conference; carol leaves it.
        farewell = "bye all :)"
        self.type_line(main, farewell, *input_at, "farewell.png")
        wait_for("the conference line", running(lambda: self.sent_line(farewell, conversation, 4)), 60)
        wait_for("carol to leave", running(lambda: self.log.find(kind="scripted", nick="carol", event="left")), 60)
        self.settled_screenshot("left.png")

        # "Exit" on the chat page: the page goes, the friends page shows,
        # and the site hears nothing of it.
        self.xdotool("mousemove", "--window", str(main), str(self.args.options_x), str(self.args.options_y))
        self.xdotool("click", "1")
        self.settled_screenshot("chatmenu.png")
        self.xdotool("mousemove", "--window", str(main), str(self.args.options_x + 60),
                     str(self.args.options_y + self.args.exit_offset))
        self.xdotool("click", "1")
        body = (x + width // 4, y + int(height * 0.8))
        wait_for("the friends page", running(lambda: self.pixel(*body) == FRIENDS_BODY), 60, interval=0.3)
        self.settled_screenshot("friends.png")
        left = [e for e in self.log.find(kind="relay", number=LEAVE_CHAT) if e.get("sender") == ACCOUNT[0]]
        unhandled = self.log.find(kind="unhandled", server="friends")
        if left or unhandled:
            raise Failure("closing the chat page told the site: %s" % (left + unhandled))

        # On the friends page, a click selects bob (his row turns blue) and a
        # second click asks to talk to him: the site grants it and a chat
        # page opens.
        row = (x + width - 40, y + self.args.bob_row_y)
        self.xdotool("mousemove", "--window", str(main), str(width // 3), str(self.args.bob_row_y))
        self.xdotool("click", "1")
        wait_for("bob's row selected", running(lambda: self.pixel(*row) == SELECTED_ROW), 30, interval=0.2)
        self.settled_screenshot("friends-selected.png")
        self.xdotool("click", "1")
        wait_for("the talk request", running(lambda: [
            e for e in self.log.find(kind="packet", server="friends", dir="in")
            if e.get("numbers") == [TALK_REQUEST] and e.get("strings") == [["bob"]]]), 30)
        wait_for("the chat page of the grant", running(lambda: self.pixel(*people) == CHAT_PEOPLE), 60,
                 interval=0.3)
        self.settled_screenshot("talk.png")

    # -- a group conference ---------------------------------------------

    def words_in(self, left, top, width, height, gap=12):
        """The words a line of the display's rectangle shows: (first, last)
        column of each run of dark columns, runs closer than `gap` joined;
        a run narrower than 8 (a frame's edge) is none."""
        words = []
        for col in self.text_columns(left, top, width, height):
            if words and col - words[-1][1] <= gap:
                words[-1][1] = col
            else:
                words.append([col, col])
        return [w for w in words if w[1] - w[0] >= 8]

    def group_conference(self, main, x, y, width, height, running, room_server):
        """From the chat page to the friends page by its "Friends", and there
        "Start Group Conference..." of the Friends menu: the prompt takes a
        name and a group, and its Return sends them to the room as the
        add-friend request; the friends page it was opened on shows again."""
        header = self.words_in(x, y + 20, width, 30)
        if len(header) < 3:
            raise Failure("the chat page's header shows %d words, not its menus" % len(header))
        self.click(main, (header[2][0] + header[2][1]) // 2, 35)
        body = (x + width // 4, y + int(height * 0.8))
        wait_for("the friends page", running(lambda: self.pixel(*body) == FRIENDS_BODY), 60, interval=0.3)
        bar = self.words_in(x, y + 15, width, 40)
        if not bar:
            raise Failure("the friends page shows no menu titles")
        # The menu opens over the page's top left corner, 600 wide; its
        # entries are text lines, its separators lines of a pixel or two
        # that stop short of its edges, so its left edge is walked down,
        # through its padding (a shade darker) to its frame.
        inside = MENU_BODY + ((0xF2, 0xF2, 0xF2),)
        _, bottom = self.open_menu(main, ((bar[0][0] + bar[0][1]) // 2, 37),
                                   lambda: (x + 4, y + 10) if self.pixel(x + 4, y + 10) in inside else None,
                                   running, "the friends page's Friends menu", inside)
        shot = self.grab(x + 10, y, 400, bottom - y)
        lines, start = [], None
        for row in range(bottom - y):
            ink = any(max(shot.at(col, row)) < 0xB0 for col in range(0, 400, 2))
            if ink and start is None:
                start = row
            elif not ink and start is not None:
                if row - start >= 6:
                    lines.append((start, row - 1))
                start = None
        # Where is, the roster entry, Talk, Add a New Friend, then ours.
        if len(lines) < 5:
            raise Failure("the Friends menu shows %d entries" % len(lines))
        self.settled_screenshot("friends-menu.png")
        since = len(self.log.lines())
        self.click(main, 60, (lines[4][0] + lines[4][1]) // 2)

        # The prompt takes the window where the friends page stood; it has
        # arrived once its fields stand at their place, the same in two looks
        # in a row. Its name field takes the first key only once it
        # shows the focus, which the prompt gives it as it opens: a member
        # types the name without a click.
        fields = self.wait_for_prompt(running)
        name, group = (self.prompt_line(f) for f in fields)

        def focused():
            shown = self.prompt_fields(x, y, width, height)
            return shown == fields and self.field_state(name) == FOCUSED_HINT
        try:
            wait_for("the focus in the prompt's name field", running(focused), 30, interval=0.2)
        except Failure as failure:
            raise Failure("%s; %s" % (failure, self.prompt_report(since, room_server)))
        try:
            self.xdotool("type", "--delay", "20", "carol")
            self.wait_for_typed(name, "carol", running, ink=TYPED_INK)
            self.xdotool("key", "Tab")
            self.xdotool("type", "--delay", "20", "Club")
            self.wait_for_typed(group, "Club", running, ink=TYPED_INK)
            # Both fields show what was typed before the Return goes.
            if len(self.text_columns(*name, ink=TYPED_INK)) < self.typed_columns("carol"):
                raise Failure("the name field no longer shows 'carol' once 'Club' was typed")
            self.settled_screenshot("conference-prompt.png")
            self.xdotool("key", "Return")
            wait_for("the add-friend request in the room", running(lambda: self.log.find(
                kind="friend-request", server=room_server, nick=ACCOUNT[0], friend="carol", group="Club")), 30)
        except Failure as failure:
            raise Failure("%s; %s" % (failure, self.prompt_report(since, room_server)))
        wait_for("the friends page after the prompt", running(lambda: self.pixel(*body) == FRIENDS_BODY), 60,
                 interval=0.3)
        self.settled_screenshot("conference-sent.png")

    # -- the request prompt ----------------------------------------------

    def prompt_fields(self, x, y, width, height):
        """The request prompt's name and group fields as (top, bottom) rows
        of the window while the prompt stands at its place: each field
        across the white page but for its margins, the group's right under
        the name's; None otherwise (another page, or none)."""
        column = self.grab(x + width // 2, y, 1, height)
        runs, start = [], None
        for row in range(height + 1):
            colour = column.at(0, row) if row < height else None
            if start is not None and colour != column.at(0, start):
                if row - start >= 12 and column.at(0, start) in (PROMPT_NAME_FIELD, PROMPT_GROUP_FIELD):
                    runs.append((start, row - 1, column.at(0, start)))
                start = None
            if start is None and row < height:
                start = row
        for first, second in zip(runs, runs[1:]):
            if first[2] != PROMPT_NAME_FIELD or second[2] != PROMPT_GROUP_FIELD or second[0] - first[1] > 20:
                continue
            placed = True
            for top, bottom, colour in (first, second):
                line = self.grab(x, y + (top + bottom) // 2, width, 1)
                edges = (line.at(PROMPT_MARGIN - 1, 0), line.at(PROMPT_MARGIN, 0),
                         line.at(width - PROMPT_MARGIN - 1, 0), line.at(width - PROMPT_MARGIN, 0))
                placed = placed and edges == (WHITE, colour, colour, WHITE)
            if placed:
                return first[:2], second[:2]
        return None

    def wait_for_prompt(self, running):
        """Waits until the prompt has arrived: its fields at their place,
        the same in two looks in a row. The fields' rows."""
        last = [None]

        def arrived():
            fields = self.prompt_fields(*self.frame)
            stable = fields is not None and fields == last[0]
            last[0] = fields
            return fields if stable else None
        try:
            return wait_for("the request prompt", running(arrived), 30, interval=0.2)
        except Failure as failure:
            self.screenshot("prompt-failed.png")
            raise Failure("%s; the window shows instead: %s" % (failure, self.window_report()))

    def prompt_line(self, field):
        """A field's inside on the display (left, top, width, height), as
        wait_for_typed takes it: its text, between its borders."""
        x, y, width, _ = self.frame
        top, bottom = field
        return x + PROMPT_MARGIN + 4, y + top + 3, width - 2 * PROMPT_MARGIN - 8, bottom - top - 5

    def field_state(self, line):
        """What a prompt's field shows: typed text (dark), its hint (light
        grey; darker while the field has no focus), or nothing; a field with
        the focus shows a cursor too, dark, two columns at most, blinking."""
        shot = self.grab(*line)
        typed = inked_columns(shot, line[2], line[3], TYPED_INK)
        if len(typed) > 3:
            return "typed text %d pixels wide" % (typed[-1] - typed[0] + 1)
        if len(inked_columns(shot, line[2], line[3], 0xD0)) <= 20:
            return "nothing"
        if len(inked_columns(shot, line[2], line[3], 0x80)) <= 3:
            return FOCUSED_HINT
        return "its hint, without the focus"

    def prompt_report(self, since, room_server):
        """Why the prompt's request did not come: what the room got instead
        (and what went to the friends server meanwhile), whether the prompt
        is still shown and what its fields hold, and what the window
        shows."""
        self.screenshot("conference-failed.png")
        got = []
        keep_alive = (EngineCmd.Heartbeat, EngineCmd.Ack)
        for e in self.log.lines()[since:]:
            if e.get("kind") == "friend-request" or (
                    e.get("kind") == "packet" and e.get("dir") == "in" and e.get("server") in (room_server, "friends")
                    and [n for n in e.get("numbers") or [] if n not in keep_alive]):
                got.append({k: e.get(k) for k in ("server", "kind", "numbers", "strings", "friend", "group")
                            if e.get(k) is not None})
        fields = self.prompt_fields(*self.frame)
        if fields:
            prompt = "the prompt is still shown: its name field shows %s, its group field %s" % tuple(
                self.field_state(self.prompt_line(f)) for f in fields)
        else:
            prompt = "the prompt is not shown"
        return "the room got instead: %s; %s; the window: %s (conference-failed.png)" % (
            json.dumps(got[-8:]) if got else "nothing", prompt, self.window_report())

    # -- tables -----------------------------------------------------------

    def click(self, main, wx, wy):
        """A left click at a point of the main window (window pixels)."""
        self.xdotool("mousemove", "--window", str(main), str(int(wx)), str(int(wy)))
        self.xdotool("click", "1")

    def table_rows(self, x, y, width, height):
        """The lobby page's tables view on screen: the x (in the window)
        where the population view begins, and its rows from the top as
        (top, bottom) in window pixels; (None, []) while the page is not
        shown."""
        shot = self.grab(x, y, width, height)
        box = population_box(shot, width, height)
        if box is None:
            return None, []
        left, top, bottom = box
        probe = left - 30
        rows, start = [], top
        for row in range(top + 1, bottom + 1):
            if row == bottom or shot.at(probe, row) != shot.at(probe, start):
                if shot.at(probe, start) in ROW_COLOURS:
                    rows.append((start, row - 1))
                start = row
        return left, rows

    def row_text_end(self, x, y, row, left, right):
        """The x (in the window) of a table row's rightmost text between
        `left` and `right`, or 0 where it shows none."""
        top, bottom = row
        shot = self.grab(x + left, y + top, right - left, bottom - top + 1)
        background = shot.at(right - left - 1, (bottom - top) // 2)
        end = 0
        for yy in range(bottom - top + 1):
            for xx in range(right - left - 1, max(end - left, -1), -1):
                if max(abs(a - b) for a, b in zip(shot.at(xx, yy), background)) > 60:
                    end = left + xx
                    break
        return end

    def menu_bottom(self, column, inside, body=MENU_BODY):
        """The y (on screen) of an open menu's lower frame, walking down a
        column from a point inside it through the menu's colours (`body`);
        None while it is not drawn whole."""
        height = SCREEN[1] - inside
        shot = self.grab(column, inside, 1, height)
        k = 0
        while k < height and shot.at(0, k) in body:
            k += 1
        if k < 20 or k >= height:
            return None
        frame = shot.at(0, k)
        if not (frame[0] == frame[1] == frame[2] and 0xB0 <= frame[0] <= 0xE8):
            return None
        return inside + k

    def open_menu(self, main, at, where, running, what, body=MENU_BODY):
        """Clicks at `at` (window pixels) and waits until the menu it opens
        is drawn: where() gives a point inside it (column and row on screen)
        once it shows; the y (on screen) of its lower frame, the same in two
        looks in a row, once its entries are laid out."""
        self.click(main, *at)
        last = [None]

        def drawn():
            point = where()
            bottom = self.menu_bottom(*point, body) if point else None
            stable = bottom is not None and bottom == last[0]
            last[0] = bottom
            return (point[0], bottom) if stable else None
        return wait_for(what, running(drawn), 30, interval=0.2)

    def seat_menu(self, main, x, y, row, running, what, entries=None):
        """Opens a table's seat menu with a click on its row; the menu opens
        at the mouse. Its (left, top, right, bottom) on screen. With entries
        (a count and the height of one), the menu must be that high."""
        at = (self.args.row_click_x, (row[0] + row[1]) // 2)
        left, top = x + at[0], y + at[1]
        _, bottom = self.open_menu(main, at, lambda: (left + 4, top + 6), running, what)
        if entries and abs(bottom - top - entries[0] * entries[1]) > 4:
            raise Failure("%s is %d pixels high, not %d entries of %d" % ((what, bottom - top) + tuple(entries)))
        line = self.grab(left + 4, top + 6, SCREEN[0] - left - 4, 1)
        right = left + 4
        while right < SCREEN[0] - 1 and line.at(right - left - 4, 0) in MENU_BODY:
            right += 1
        return left, top, right, bottom

    def game_canvas(self, x, y, width, height):
        """Where the game page shows its table's canvas: (left, top, scale)
        on screen, or None while no game page is shown. The page's own
        green is right of the header's words and around the canvas."""
        if self.pixel(x + width - 8, y + 8) != GAME_PAGE:
            return None
        shot = self.grab(x + width // 2, y, 1, height)
        k = 0
        while k < height and shot.at(0, k) == GAME_PAGE:
            k += 1
        top = k
        while k < height and shot.at(0, k) != GAME_PAGE:
            k += 1
        if k >= height or top < 10 or k - top < 100:
            return None
        scale = (k - top) / float(CANVAS[1])
        return x + (width - CANVAS[0] * scale) / 2.0, y + top, scale

    def canvas_problems(self, canvas, chair):
        """What the canvas does not show of the cribbage table at its start,
        seen from a chair (nothing once it shows it): the felt, the black
        edge left of it, and the name plates, the chair's own at the bottom."""
        left, top, scale = canvas
        shot = self.grab(int(left), int(top), int(CANVAS[0] * scale), int(CANVAS[1] * scale))
        wanted = [("the felt", (300, 250), FELT), ("the canvas's black edge", (1, 236), (0, 0, 0)),
                  ("the chair's own plate at the bottom", (490, 460), PLATES[chair]),
                  ("the other chair's plate at the top", (490, 20), PLATES[3 - chair])]
        problems = []
        for name, (cx, cy), colour in wanted:
            got = shot.at(int((cx + 0.5) * scale + left - int(left)), int((cy + 0.5) * scale + top - int(top)))
            if max(abs(a - b) for a, b in zip(got, colour)) > 12:
                problems.append("%s at canvas (%d, %d) is %s, not %s" % (name, cx, cy, got, colour))
        return problems

    def game_page(self, x, y, width, height, chair, running, what):
        """Waits for the game page showing the cribbage table from a chair;
        its canvas's place."""
        last = [["no game page"]]

        def shown():
            canvas = self.game_canvas(x, y, width, height)
            last[0] = self.canvas_problems(canvas, chair) if canvas else ["no game page"]
            return canvas if not last[0] else None
        try:
            return wait_for(what, running(shown), 90, interval=0.3)
        except Failure:
            self.screenshot("game-page-failed.png")
            raise Failure("%s: %s" % (what, "; ".join(last[0])))

    def settled_game_page(self, x, y, width, height, canvas, chair, shot):
        """The game page's screenshot once the display has settled (neither
        the pictures on the canvas nor those in the table chat's lines show
        their key colour); the cribbage table must still be on its canvas."""
        self.settled_screenshot(shot)
        problems = self.canvas_problems(self.game_canvas(x, y, width, height) or canvas, chair)
        if problems:
            raise Failure("the game page of %s once settled: %s" % (shot, "; ".join(problems)))

    def leave_game(self, main, x, y, width, canvas, running, shot):
        """"Leave Table", the last entry of the game page's Table menu, which
        opens below the header's first word; the screenshot shows the menu."""
        top = int(canvas[1])
        middle = (y + top) // 2
        line = self.grab(x, middle, width // 2, 1)
        word = next((i for i in range(width // 2) if min(line.at(i, 0)) > 0xC0), None)
        if word is None:
            raise Failure("no Table word in the game page's header")

        def menu():
            # Its left edge, on a line of the canvas that it covers.
            line = self.grab(x, top + 4, width // 2, 1)
            left = next((i for i in range(width // 2) if line.at(i, 0) in MENU_BODY), None)
            return (x + left + 2, top + 4) if left is not None else None
        column, bottom = self.open_menu(main, (word + 8, middle - y), menu, running, "the game page's Table menu")
        self.settled_screenshot(shot)
        self.click(main, column - x + 60, bottom - y - 14)

    def seat_requests(self, room_server, number, table):
        """The member's seat requests of this number for the table, as the
        site logged them."""
        return [e for e in self.log.find(kind="seat", server=room_server, nick=ACCOUNT[0], number=number)
                if e.get("table") == table]

    def take_waiting_chair(self, main, x, y, width, height, running, room_server, shot):
        """Through the waiting table's seat menu, whose one entry is its
        empty chair, the member sits there (chair 2) and, once the room's
        echo names him in the row, presses Start, the last entry of the
        menu then: the site logs the sit, the thumbs-up and the start for
        chair 2, and the game page opens from chair 2. The screenshot shows
        the first menu. The canvas's place; the row, the band of it right of
        the menu and the height of an entry are kept in waiting_row."""
        def rows():
            found = self.table_rows(x, y, width, height)
            return found if len(found[1]) > max(WAITING_TABLE, RUNNING_TABLE) else None

        def new(number):
            return lambda: self.seat_requests(room_server, number, WAITING_TABLE)[before[number]:]
        before = {number: len(self.seat_requests(room_server, number, WAITING_TABLE))
                  for number in (SIT, READY, START)}
        pop_left, table_rows = wait_for("the tables view's rows", running(rows), 30, interval=0.3)
        waiting = table_rows[WAITING_TABLE - 1]
        left, top, right, bottom = self.seat_menu(main, x, y, waiting, running,
                                                  "the seat menu of the waiting table")
        entry = bottom - top
        band = (right - x + 4, pop_left - 30)
        self.waiting_row = (waiting, band, entry)
        # Right of the menu the row shows no text yet: Fenna's is shorter.
        if self.row_text_end(x, y, waiting, *band):
            raise Failure("the waiting table's row shows text right of its seat menu before the member sits")
        self.settled_screenshot(shot)
        self.click(main, left - x + 60, top - y + entry // 2)
        sat = wait_for("the sit request", running(new(SIT)), 30)
        if sat[0]["seat"] != 2:
            raise Failure("the sit asked for seat %s of table %d, not its empty chair 2"
                          % (sat[0]["seat"], WAITING_TABLE))
        self.no_fault("after the sit")
        # The room's echo: the row names the member too.
        wait_for("the member in the waiting table's row",
                 running(lambda: self.row_text_end(x, y, waiting, *band)), 30, interval=0.3)

        # Seated: the menu offers Leave Table and Start; Start, the last,
        # sends the thumbs-up, and with both chairs ready the program
        # announces the start, whose echo opens the game page.
        left, top, right, bottom = self.seat_menu(main, x, y, waiting, running,
                                                  "the seat menu of the member's table", (2, entry))
        self.click(main, left - x + 60, bottom - y - entry // 2)
        for number in (READY, START):
            asked = wait_for("the %s request" % ("thumbs-up" if number == READY else "start"),
                             running(new(number)), 30)
            if asked[0]["seat"] != 2:
                raise Failure("request 0x%x named seat %s, not the member's 2" % (number, asked[0]["seat"]))
        return self.game_page(x, y, width, height, 2, running, "the game page of the waiting table")

    def no_fault(self, when):
        faults = [e for e in self.log.lines() if e.get("kind") in ("fault", "site-error")]
        if faults:
            raise Failure("the site logged a fault %s: %s" % (when, json.dumps(faults[0])))

    def tables(self, main, x, y, width, height, running, room_server):
        """Sits at the waiting table and starts, plays nothing and leaves;
        then watches the running table and leaves: each through the menus a
        member uses, each request as the site logs it, each game page with
        the cribbage table on its canvas."""
        def requests(number, table):
            return self.seat_requests(room_server, number, table)

        no_fault = self.no_fault

        def rows():
            found = self.table_rows(x, y, width, height)
            return found if len(found[1]) > max(WAITING_TABLE, RUNNING_TABLE) else None

        # The waiting table: its seat menu offers the empty chair only.
        canvas = self.take_waiting_chair(main, x, y, width, height, running, room_server, "seat-menu.png")
        waiting, band, entry = self.waiting_row
        self.settled_game_page(x, y, width, height, canvas, 2, "table.png")
        no_fault("at the table")

        # A line to the table with an emoticon picked by the page's "Icons":
        # the room gets the line as typed, with the emoticon's code.
        entry_at = (120, height - 20)
        said = "gl " + PICKED_CODE
        self.click(main, *entry_at)
        self.xdotool("type", "--delay", "20", "gl ")
        self.pick_emoticon(main, x, y, width, height, entry_at[1], running, "table-picker.png", GAME_BUTTON_FACE)
        self.click(main, *entry_at)
        self.xdotool("key", "Return")
        wait_for("the table line with the picked emoticon", running(lambda: [
            e for e in self.log.find(kind="packet", server=room_server, dir="in")
            if e.get("numbers") == [ServerCmd.TableChat] and e.get("strings", [[]])[0][1:2] == [said]]), 30)
        self.settled_game_page(x, y, width, height, canvas, 2, "table-chat.png")

        # "Leave Table": the leave reaches the room, the lobby page shows
        # again and the row no longer names the member.
        self.leave_game(main, x, y, width, canvas, running, "table-menu.png")
        wait_for("the leave request", running(lambda: requests(LEAVE, WAITING_TABLE)), 30)
        self.wait_for_lobby("the lobby page after leaving the table", running, 60)
        wait_for("the member gone from the waiting table's row",
                 running(lambda: not self.row_text_end(x, y, waiting, *band)), 30, interval=0.3)
        self.settled_screenshot("left-table.png")

        # The running table: its menu offers to watch either chair; the first
        # watches chair 1, whose player's view the game page shows.
        _, table_rows = wait_for("the tables view's rows", running(rows), 30, interval=0.3)
        left, top, right, bottom = self.seat_menu(main, x, y, table_rows[RUNNING_TABLE - 1], running,
                                                  "the seat menu of the running table", (2, entry))
        self.click(main, left - x + 60, top - y + entry // 2)
        watched = wait_for("the watch request", running(lambda: requests(SIT, RUNNING_TABLE)), 30)
        if watched[0]["seat"] != -1:
            raise Failure("the watch asked for seat %s of table %d, not -1 (watching chair 1)"
                          % (watched[0]["seat"], RUNNING_TABLE))
        canvas = self.game_page(x, y, width, height, 1, running, "the game page of the watched table")
        self.settled_game_page(x, y, width, height, canvas, 1, "watch.png")
        no_fault("while watching")
        self.leave_game(main, x, y, width, canvas, running, "watch-menu.png")
        wait_for("the watcher's leave request", running(lambda: requests(LEAVE, RUNNING_TABLE)), 30)
        self.wait_for_lobby("the lobby page after watching", running, 60)
        no_fault("after leaving the tables")

    # -- the boot -----------------------------------------------------------

    def boot_box(self, x, y, width, height):
        """The message box over the pages as the screen shows it, or None
        while there is none: the rows of its title bar (black) and of its
        message (white), in window pixels, the columns of the title's light
        text and of the message's dark text, and a window y inside its Okay
        button, at the frame's foot."""
        if "a message box" not in self.boxes_over(x, y, width, height):
            return None
        # Down the frame's left inside, left of every centred title and of
        # the message's padding.
        left = width // 6
        column = self.grab(x + left + 6, y, 1, height)
        # The frame's top edge, then its title bar.
        k = 0
        while k < height and column.at(0, k) != BOX_FRAME:
            k += 1
        while k < height and column.at(0, k) == BOX_FRAME:
            k += 1
        bar_top = k
        while k < height and column.at(0, k) == (0, 0, 0):
            k += 1
        bar_bottom = k
        while k < height and column.at(0, k) != WHITE:
            k += 1
        text_top = k
        while k < height and column.at(0, k) == WHITE:
            k += 1
        text_bottom = k
        # The frame's red between the message and Okay, at the frame's foot.
        while k < height and column.at(0, k) == BOX_FRAME:
            k += 1
        okay_top = k
        if (bar_bottom - bar_top < 8 or text_bottom - text_top < 30 or okay_top - text_bottom > 4
                or okay_top >= height - 8):
            return None
        inside = width - 2 * left - 8
        bar = self.grab(x + left + 4, y + bar_top, inside, bar_bottom - bar_top)
        title = [col for col in range(inside) if any(min(bar.at(col, row)) > 0xC0
                                                      for row in range(bar_bottom - bar_top))]
        text = self.text_columns(x + left + 4, y + text_top, inside, min(120, text_bottom - text_top))
        return {"title": title, "text": text, "okay": okay_top + 8}

    def boot(self, main, x, y, width, height, running, room_server):
        """The room boots the member while he sits at a table, just before
        it closes his line, and his program sends before it reads that line.
        He sits at the waiting table and starts, and his game page shows;
        the program is stopped; the site, on the test's cue, sends him the
        disconnect (its reason and the title "Booted") and closes the line;
        the program stands still until its keep-alive falls due and then
        goes on, so that its first poll sends (the keep-alive) before it
        reads. The Booted box must show with its title and text, the rooms
        page under it once Okay closes it, no game page, and the room must
        have had no second login: the boot holds the program back."""
        canvas = self.take_waiting_chair(main, x, y, width, height, running, room_server, "boot-seat-menu.png")
        self.settled_game_page(x, y, width, height, canvas, 2, "boot-table.png")
        self.no_fault("at the table before the boot")
        logins = len(self.log.find(kind="login", server=room_server, nick=ACCOUNT[0]))
        closed = len(self.log.find(kind="closed", server=room_server, nick=ACCOUNT[0]))
        interval = self.log.find(kind="listening")[0]["heartbeat"]

        os.kill(self.program.pid, signal.SIGSTOP)
        stopped = time.monotonic()
        try:
            url = "http://127.0.0.1:%d/scripted/boot?nick=%s" % (self.args.web_port, ACCOUNT[0])
            with urllib.request.urlopen(url, timeout=10) as reply:
                if reply.read() != b"OK":
                    raise Failure("the site did not take the boot's cue")
            wait_for("the room to boot the member and close his line",
                     lambda: self.log.find(kind="event", server=room_server, event="booted", nick=ACCOUNT[0])
                     and len(self.log.find(kind="closed", server=room_server, nick=ACCOUNT[0])) > closed, 30)
            # The program's keep-alive is due once it has sent nothing for
            # an interval: it sent nothing while it stood still.
            wait_for("the program's keep-alive to fall due", lambda: time.monotonic() > stopped + interval + 1,
                     interval + 30, interval=0.2)
        finally:
            os.kill(self.program.pid, signal.SIGCONT)

        last = [None]

        def shown():
            last[0] = self.boot_box(x, y, width, height)
            return last[0]
        try:
            box = wait_for("the Booted box", running(shown), 60, interval=0.3)
        except Failure as failure:
            self.screenshot("boot-failed.png")
            raise Failure("%s; the window shows instead: %s" % (failure, self.window_report()))
        if len(box["title"]) < self.typed_columns(BOOT_TITLE):
            raise Failure("the Booted box's title shows %d light columns, fewer than %r takes"
                          % (len(box["title"]), BOOT_TITLE))
        if len(box["text"]) < self.typed_columns(BOOT_TEXT):
            raise Failure("the Booted box's message shows %d dark columns, fewer than its text takes"
                          % len(box["text"]))
        self.settled_screenshot("booted.png")
        self.click(main, width // 2, box["okay"])
        try:
            wait_for("the rooms page once the box is closed", running(
                lambda: not self.boxes_over(x, y, width, height) and self.rooms_shown(x, y, width, height)),
                60, interval=0.3)
        except Failure as failure:
            raise Failure("%s; the window shows instead: %s" % (failure, self.window_report()))
        drawn = self.pages_drawn(x, y, width, height)
        _, title = self.xdotool("getwindowname", str(main))
        if "a game page" in drawn or title_page(title) != "the rooms page":
            raise Failure("after the boot the window shows %s, titled %r" % (", ".join(drawn), title))
        self.settled_screenshot("booted-rooms.png")
        again = self.log.find(kind="login", server=room_server, nick=ACCOUNT[0])[logins:]
        if again:
            raise Failure("the program logged in to the room again after the boot: %s" % json.dumps(again[0]))
        self.no_fault("after the boot")

    def enter_room(self, main, width):
        """Clicks the room's row on the rooms page: its row is the second of
        the list, below the page's heading and the grey header of its group."""
        row_height = self.args.row_height
        self.xdotool("mousemove", "--window", str(main), str(width // 3),
                     str(self.args.list_top + row_height + row_height // 2))
        self.xdotool("click", "1")

    # -- the test ---------------------------------------------------------

    def check(self):
        self.start_display()
        self.start_site()
        self.write_settings()
        self.start_program()
        alive = lambda: self.program.poll() is None  # noqa: E731

        def running(check):
            def both():
                if not alive():
                    raise Failure("the program ended early (exit %s):\n%s"
                                  % (self.program.returncode, self.read("program.out")))
                return check()
            return both

        # 1. The friends login dialog, filled from the settings.
        dialog = wait_for("the friends login dialog", running(lambda: self.window("Login to OrvaneGames")), 120)
        self.settled_screenshot("login.png")
        self.xdotool("windowfocus", "--sync", str(dialog))
        # Both halves of the key through the test keyboard, to whatever holds
        # the focus. Named with --window, the tool sends the release as a
        # made-up event to the dialog once the dialog (closing on the press)
        # no longer holds the focus; the server's keyboard then keeps Return
        # down, and with repeats off it throws away the next Return's press.
        self.xdotool("key", "Return")

        # 2. Logged in to the friends and web servers, rooms listed.
        wait_for("the friends login", running(lambda: self.log.find(kind="login", server="friends",
                                                                    nick=ACCOUNT[0], granted=True)), 90)
        wait_for("the login information", running(lambda: [e for e in self.log.find(
            kind="web", path="/xx2008xx/mv200804.php") if e["form"].get("mn") != "Friends"]), 90)
        wait_for("the web login", running(lambda: self.log.find(kind="web", path="/login/login.php")), 90)
        listing = wait_for("the room listing", running(lambda: self.log.find(
            kind="web", path="/xx2008xx/mlisting.php")), 90)
        if not listing[0]["length"]:
            raise Failure("the site refused the listing: the web login did not hold")
        main = wait_for("the main window", running(self.main_window), 90)

        # 3. Into a room: its row is the second of the list, below the page's
        # heading and the grey header of its group. The list is drawn when
        # the header's grey lies above the room row's light background.
        x, y, width, height = self.geometry(main)
        self.main, self.frame = main, (x, y, width, height)
        wait_for("the rooms to be drawn", running(lambda: self.rooms_shown(x, y, width, height)), 90, interval=0.3)
        self.settled_screenshot("rooms.png")
        self.enter_room(main, width)
        room_server = "lobby:" + ROOM
        wait_for("the blocked check", running(lambda: self.log.find(kind="web", path="/login/checkBlocked.php")),
                 90)
        wait_for("the lobby login", running(lambda: self.log.find(kind="login", server=room_server,
                                                                  nick=ACCOUNT[0], granted=True)), 90)
        wait_for("the room entry", running(lambda: self.log.find(kind="entered", server=room_server)), 90)
        wait_for("the client in the lobby", running(lambda: self.log.find(kind="in-lobby", server=room_server)),
                 90)
        self.settled_screenshot("room.png")

        # 4. The lobby page: the population's lilac at the right, between
        # the menu bar and the chat (the lower third).
        self.wait_for_lobby("the lobby page", running, 90)
        # Its layout.
        last = [[]]

        def laid_out():
            last[0] = self.lobby_layout(x, y, width, height)
            return not last[0]
        try:
            wait_for("the lobby page's layout", running(laid_out), 90, interval=0.3)
        except Failure:
            self.screenshot("lobby-layout-failed.png")
            raise Failure("the lobby page's layout: " + "; ".join(last[0]))

        # The site cut both connections on the way: the program came back on
        # each, is still in the room with its page, and shows no connecting box.
        for server in ("friends", room_server):
            wait_for("the %s connection to be cut and taken over again" % server,
                     running(lambda: self.log.find(kind="event", server=server, event="reconnected",
                                                   nick=ACCOUNT[0])), 90)
        self.wait_for_lobby("the lobby page after the reconnections", running, 30)
        wait_for("no connecting box", running(lambda: not self.other_windows(main)), 30, interval=0.3)
        self.settled_screenshot("lobby.png")

        # 4a. Lobby chat arriving: the room's greeting carries an emoticon
        # code, which the chat shows as its picture (the orange face) in the
        # chat's part of the page.
        wait_for("the room's greeting", running(lambda: self.log.find(kind="greeting", server=room_server,
                                                                       nick=ACCOUNT[0])), 90)
        chat_top = y + int(height * 0.55)
        wait_for("the greeting's emoticon in the lobby chat",
                 running(lambda: self.has_colour(x, chat_top, width, y + height - chat_top, SMILE)), 90,
                 interval=0.3)
        # The page keeps its layout with the chat's lines in it; this is the
        # lobby page's picture the artefacts keep.
        if self.lobby_layout(x, y, width, height):
            raise Failure("the lobby page's layout with chat: " + "; ".join(self.lobby_layout(x, y, width, height)))
        self.settled_screenshot("lobby-chat.png")

        # 4b. A slash command typed into the chat line becomes its request:
        # the site notes the ratings request with the name in lower case.
        # The Return goes only once the line shows the whole command.
        line = (x + 4, y + height - 26, width // 2, 12)
        self.xdotool("mousemove", "--window", str(main), str(width // 3), str(height - 20))
        self.xdotool("click", "1")
        self.xdotool("type", "--delay", "20", "/ratings Hilde")
        self.wait_for_typed(line, "/ratings Hilde", running)
        self.settled_screenshot("slash.png")
        self.xdotool("key", "Return")
        try:
            wait_for("the ratings request of the slash command",
                     running(lambda: [e for e in self.log.find(kind="request", server=room_server,
                                                               number=ServerCmd.AskRatings)
                                      if e.get("items", [None])[0] == "hilde"]), 90)
        except Failure as failure:
            # What the room got instead tells a key lost or typed twice from
            # a command that went nowhere; a line still holding the command
            # tells a Return that was not taken.
            got = [e for e in self.log.lines() if e.get("server") == room_server and (
                e.get("kind") == "request" or (e.get("kind") == "packet" and e.get("dir") == "in"
                                               and ServerCmd.Chat in (e.get("numbers") or [])))]
            held = len(self.text_columns(*line)) >= self.typed_columns("/ratings Hilde")
            raise Failure("%s; the room got instead: %s; the chat line %s" % (
                failure, json.dumps(got[-5:]), "still holds the command" if held else "is empty"))
        if self.log.find(kind="request", server=room_server, number=ServerCmd.Chat) or [
                e for e in self.log.lines() if e.get("kind") == "unhandled" and e.get("number") == ServerCmd.Chat]:
            raise Failure("the slash command went out as chat")

        # 4c. Sitting at the waiting table and starting, and watching the
        # running one: each opens the game page with the cribbage table.
        self.tables(main, x, y, width, height, running, room_server)

        # 4d. Seated again, the member is booted by the room just before it
        # closes his line, while his program stands still: the boot is seen
        # and holds, and he is on the rooms page. He enters the room again.
        self.boot(main, x, y, width, height, running, room_server)
        logins = len(self.log.find(kind="login", server=room_server, nick=ACCOUNT[0], granted=True))
        self.enter_room(main, width)
        wait_for("the lobby login after the boot", running(lambda: len(self.log.find(
            kind="login", server=room_server, nick=ACCOUNT[0], granted=True)) > logins), 90)
        self.wait_for_lobby("the lobby page after entering the room again", running, 90)

        # 5. Private chat and a conference with the scripted members; then
        # a group conference asked for on the friends page.
        self.chat(main, x, y, width, height, running)
        self.group_conference(main, x, y, width, height, running, room_server)

        # 6. Closed as a window manager closes it: goodbye, exit 0.
        closed = {server: len(self.log.find(kind="closed", server=server, nick=ACCOUNT[0]))
                  for server in ("friends", room_server)}
        close_window(self.display, main)
        try:
            code = self.program.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 60 s of its window closing")
        if code != 0:
            raise Failure("the program exited with %d:\n%s" % (code, self.read("program.out")))
        for server in ("friends", room_server):
            gone = wait_for("the %s server to see the program go" % server,
                            lambda: self.log.find(kind="closed", server=server, nick=ACCOUNT[0])[closed[server]:], 30)
            if not gone[0].get("goodbye"):
                raise Failure("the program left the %s server without a goodbye" % server)

        # 7. The site saw no fault of the client, and nothing loaded the
        # picture that bob's markup names.
        if self.log.find(kind="web", path="/pictures/markup.png"):
            raise Failure("a picture named in a chat line's markup was loaded")
        self.site.send_signal(signal.SIGTERM)
        self.site.wait(30)
        faults = [e for e in self.log.lines() if e.get("kind") in ("fault", "site-error")]
        if faults or self.site.returncode != 0:
            raise Failure("the site logged %d faults (exit %s):\n%s"
                          % (len(faults), self.site.returncode,
                             "\n".join(json.dumps(f) for f in faults[:20])))
        self.no_unanswered_requests(EXPECTED_UNANSWERED)

    def no_unanswered_requests(self, expected):
        """Every request the program sent was one the site handles and
        answers, but those the test names."""
        left = self.log.unanswered(expected)
        if left:
            raise Failure("the site did not handle or answered nothing to %d requests:\n%s"
                          % (len(left), "\n".join(json.dumps(e) for e in left[:20])))


def arguments(description):
    """The command line every whole-program run takes; a run adds its own."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--program", required=True)
    ap.add_argument("--site", required=True, help="zansite_main.py")
    ap.add_argument("--salt", required=True)
    ap.add_argument("--web-port", type=int, required=True)
    ap.add_argument("--artefacts", required=True)
    ap.add_argument("--timeout", type=float, required=True,
                    help="seconds CTest gives the run; it ends itself a little before")
    return ap


def keep_failed(artefacts):
    """Copies a failed run's artefacts (its screenshots, logs and settings)
    into a folder of their own beside the artefacts folder, named by the
    run's start, which no later run empties; the folder's path."""
    kept = os.path.join(os.path.dirname(os.path.abspath(artefacts)), "failed-runs",
                        time.strftime("%Y%m%d-%H%M%S", time.localtime(run_started)) + "-%d" % os.getpid())

    def sockets_and_pipes(folder, names):
        return [n for n in names if not os.path.isdir(os.path.join(folder, n))
                and not os.path.isfile(os.path.join(folder, n))]
    shutil.copytree(artefacts, kept, ignore=sockets_and_pipes, symlinks=True)
    return kept


run_started = time.time()

# The site's ports are fixed (compiled into the program), so whole-program runs
# of other build folders on this machine wait for each other here; CTest's
# resource lock only orders the runs of one build. The newcomer's walk-through
# is run under the same file.
PORTS_LOCK = "/tmp/zan-site-ports.lock"


def hold_ports(timeout):
    """Takes the machine's lock on the site's ports, waiting at most
    `timeout` seconds; the open lock file, closed (released) at exit. A
    file this user may not open (another user's) leaves the run to CTest's
    own lock."""
    try:
        holder = open(PORTS_LOCK, "a")
    except PermissionError:
        return contextlib.nullcontext()

    def taken():
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False
    try:
        wait_for("the site's ports (%s), held by another run" % PORTS_LOCK, taken, timeout, interval=0.5)
    except Failure:
        holder.close()
        raise
    return holder


def run_test(run_class, args, name):
    """Runs one check in a fresh artefacts folder, reports it as CTest
    reads it, and stops everything it started, whatever happened. A failed
    run's artefacts are also kept where the next run leaves them alone."""
    global run_end, run_started
    run_started = time.time()
    run_end = time.monotonic() + args.timeout - STOP_MARGIN
    try:
        ports = hold_ports(args.timeout / 2)
    except (Failure, OSError) as problem:
        sys.stderr.write("%s: FAILED: %s\n" % (name, problem))
        print("0 passed, 1 failed")
        return 1
    with ports:
        return run_held(run_class, args, name)


def run_held(run_class, args, name):
    """run_test's run, once the site's ports are this run's."""
    if os.path.isdir(args.artefacts):
        shutil.rmtree(args.artefacts)
    os.makedirs(args.artefacts)
    run = run_class(args)
    try:
        run.check()
    except (Failure, OSError, subprocess.SubprocessError) as problem:
        sys.stderr.write("%s: FAILED: %s\n" % (name, problem))
        run.failure_report()
        run.stop_all()
        try:
            sys.stderr.write("%s: this run's artefacts are kept in %s\n" % (name, keep_failed(args.artefacts)))
        except OSError as problem:
            sys.stderr.write("%s: this run's artefacts could not be kept: %s\n" % (name, problem))
        print("0 passed, 1 failed")
        return 1
    finally:
        run.stop_all()
    print("1 passed, 0 failed")
    return 0


def main():
    ap = arguments(__doc__.splitlines()[0])
    ap.add_argument("--shots", help="also copy the screenshots here")
    ap.add_argument("--list-top", type=int, default=50, help="y of the room list's first row in the window")
    ap.add_argument("--row-height", type=int, default=90)
    ap.add_argument("--options-x", type=int, default=95, help="x of the chat page's Options title")
    ap.add_argument("--options-y", type=int, default=35, help="y of the chat page's Options title")
    ap.add_argument("--bob-row-y", type=int, default=340, help="y of bob's row on the friends page")
    ap.add_argument("--exit-offset", type=int, default=122, help="how far below the click the menu's Exit is")
    ap.add_argument("--row-click-x", type=int, default=8,
                    help="x of a click on a table's row (its seat menu opens there)")
    return run_test(Run, ap.parse_args(), "e2e")


if __name__ == "__main__":
    sys.exit(main())
