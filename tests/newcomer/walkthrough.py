#!/usr/bin/env python3
"""The newcomer's walk-through: the README's set-up followed word for word
from a clean clone with a clean home folder, then a match between the two
clients it starts, played by clicks on their game pages.

Not a CI test: it clones and builds the program from scratch (fifteen
minutes or more). It makes a temporary folder with a clone of this checkout
(the commit checked out now) and an empty home folder, starts an Xvfb of its
own, and runs, from the top of the clone, exactly the README's commands:

    ./scripts/run.sh                    (builds, starts the site and alice)
    ./scripts/run.sh --member bob       (a second client, in another terminal)

Then alice logs in (the dialog comes filled in), both enter the room that
keeps matches, sit at table 1 and play a whole match, driven as the
whole-session test drives it (tests/session/); both windows are closed, both
commands must end with 0 and the site must log no fault. The site's fixed
ports are those of the whole-program tests: run it under their lock,

    flock /tmp/zan-site-ports.lock tests/newcomer/walkthrough.sh

Every step is written to walkthrough-report.txt in the folder it names at
the end (with the commands' output and the screenshots); a step that fails
says which README command it was.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tests", "session"))
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))

from run_e2e import Failure, SiteLog, wait_for  # noqa: E402
import run_session  # noqa: E402

# The README's commands, as it writes them.
FIRST = ["./scripts/run.sh"]
SECOND = ["./scripts/run.sh", "--member", "bob"]
ACCOUNTS = {"alice": ("alice-pw", 4097, 0), "bob": ("bob-pw", 4098, 1)}


def children(pid):
    """The processes started by `pid`, and theirs."""
    found = []
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as source:
            direct = [int(p) for p in source.read().split()]
    except OSError:
        return found
    for child in direct:
        found.append(child)
        found.extend(children(child))
    return found


def program_of(pid):
    """The program that a run.sh command started, once it runs."""
    for child in children(pid):
        try:
            if os.path.basename(os.readlink("/proc/%d/exe" % child)) == "orvanegames":
                return child
        except OSError:
            continue
    return None


class Client(run_session.Member):
    """A member whose program the README's command starts."""

    def __init__(self, run, nick, command):
        password, user_id, slot = ACCOUNTS[nick]
        run_session.Member.__init__(self, run, nick, password, user_id, slot)
        self.command = command

    def start(self):
        self.starts += 1
        self.since = len(self.run.log.lines())
        self.output = self.run.path("%s-run.out" % self.nick)
        self.run.step("%s: %s" % (self.nick, " ".join(self.command)))
        self.script = subprocess.Popen(self.command, cwd=self.run.clone, env=self.run.env,
                                       stdout=open(self.output, "w"), stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.run.procs.append((self.nick, self.script))

        def started():
            if self.script.poll() is not None:
                raise Failure("`%s` ended (exit %s) before its program ran:\n%s"
                              % (" ".join(self.command), self.script.returncode, run_session.tail(self.output)))
            return program_of(self.script.pid)
        # The first command builds the program first: allow for a whole build.
        pid = wait_for("the program of `%s`" % " ".join(self.command), started, 3600, interval=1.0)

        class Program:
            def __init__(self, pid, script):
                self.pid = pid
                self.script = script
                self.returncode = None

            def poll(self):
                try:
                    os.kill(self.pid, 0)
                    return None
                except ProcessLookupError:
                    self.returncode = "?"
                    return self.returncode

            def wait(self, timeout):
                return self.script.wait(timeout)
        self.proc = Program(pid, self.script)


class Walk(run_session.Run):
    def __init__(self, args, work):
        args.program = None
        run_session.Run.__init__(self, args)
        self.work = work
        self.clone = os.path.join(work, "orvanegames")
        self.report = []

    def step(self, text, ok=None):
        line = ("[%s] " % ("ok" if ok else "FAILED") if ok is not None else "- ") + text
        self.report.append(line)
        print(line, flush=True)
        with open(self.path("walkthrough-report.txt"), "a") as out:
            out.write(line + "\n")

    def prepare(self):
        source = subprocess.run(["git", "-C", TOP, "rev-parse", "HEAD"], capture_output=True, text=True,
                                check=True).stdout.strip()
        self.step("clone of %s at %s into %s" % (TOP, source[:12], self.clone))
        subprocess.run(["git", "clone", "--quiet", "--no-local", TOP, self.clone], check=True)
        subprocess.run(["git", "-C", self.clone, "checkout", "--quiet", source], check=True)
        home = os.path.join(self.work, "home")
        os.makedirs(home, mode=0o700)
        self.start_display()
        self.env = {"HOME": home, "DISPLAY": self.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "LANG": "C.UTF-8", "TERM": "dumb", "USER": os.environ.get("USER", "root")}
        self.log = SiteLog(os.path.join(self.clone, "build", "localsite", "site.log"))
        self.step("clean home %s, display %s" % (home, self.display))

    def check(self):
        self.prepare()
        self.alice = Client(self, "alice", FIRST)
        self.bob = Client(self, "bob", SECOND)
        # As the README says: alice first, bob while she runs.
        self.alice.start()
        self.alice.login()
        self.step("`./scripts/run.sh` built the program, started the site and alice's login (filled in)", True)
        self.bob.start()
        self.bob.login()
        self.step("`./scripts/run.sh --member bob` started bob's client against the same site", True)
        for member in (self.alice, self.bob):
            member.enter_room()
        self.step("both entered %s" % run_session.ROOM, True)
        self.sit_and_start([(self.alice, 1), (self.bob, 2)])
        self.shot("seated.png")
        match = self.play(0, lambda m: m.finished())
        self.check_match(match, "the match")
        self.shot("match-over.png")
        self.step("a whole match: %d saves, %d game messages" % (len(match.saves), len(match.relays)), True)
        for member in (self.bob, self.alice):
            member.close()
            member.script.wait(120)
            if member.script.returncode != 0:
                raise Failure("`%s` ended with %s" % (" ".join(member.command), member.script.returncode))
        self.step("both windows closed, both commands ended with 0", True)
        faults = self.log.find(kind="fault") + self.log.find(kind="site-error")
        if faults:
            raise Failure("the site logged faults: %s" % faults[:5])
        self.step("the site logged no fault", True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--work", help="folder for the clone and the home (default: a new temporary one)")
    ap.add_argument("--keep", action="store_true", help="keep the clone and its build afterwards")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="orvane-newcomer-")
    args.artefacts = os.path.join(work, "artefacts")
    os.makedirs(args.artefacts, exist_ok=True)
    args.web_port = 18427
    walk = Walk(args, work)
    code = 0
    try:
        walk.check()
    except (Failure, OSError, subprocess.SubprocessError) as problem:
        walk.step(str(problem), False)
        if walk.display:
            try:
                walk.shot("failure.png")
            except (OSError, subprocess.SubprocessError):
                pass
        code = 1
    finally:
        walk.stop_all()
        if not args.keep and code == 0:
            shutil.rmtree(os.path.join(work, "orvanegames"), ignore_errors=True)
    print("report: %s" % walk.path("walkthrough-report.txt"))
    return code


if __name__ == "__main__":
    sys.exit(main())
