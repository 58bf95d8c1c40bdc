"""Misbehaviour of the scripted site on request, reproducible from a seed.

A fault plan (JSON, or the same as a dict) says what the site does to whom:

    {"seed": 44,
     "drops":   [{"nick": "alice", "server": "lobby", "count": 100, "gap": [0.3, 1.2], "after": 1.0}],
     "corrupt": [{"nick": "bob", "server": "friends", "count": 5, "gap": [1, 3]}],
     "corruptIn": [{"nick": "bob", "server": "lobby", "count": 5, "gap": [1, 3]}],
     "stall":   [{"nick": "alice", "server": "lobby", "count": 3, "gap": [2, 4], "seconds": [0.5, 2]}],
     "silence": [{"nick": "alice", "server": "friends", "count": 1, "gap": [1, 2]}],
     "resetAfterGrant": [{"nick": "alice", "server": "lobby", "count": 2, "inChat": true}],
     "flood":   [{"room": "Main Room", "chat": 10000, "entries": 2000, "seconds": 60,
                  "when": "alice", "after": 2.0}]}

- drops: the member's TCP connection is cut by the site at a random moment
  (the next gap drawn after he is logged in again). With "inGame": true the
  first cut waits for the room's first game message at a table, with
  "inChat": true for the first chat line a member sent on that server (a
  room line, a private line). The site keeps him where
  he was, holds what it would have sent him, and when he comes back with the
  re-login (command 9) it grants the reconnection (command 14), sends again
  what he had not received and then what it held, in order, as a server
  does.
- corrupt: one byte of the body of the next packet to the member is flipped
  after sealing, as line noise would; he must ask for it again (NACK).
- corruptIn: one byte of the body of the next packet from the member is
  flipped before the site opens it; the site asks for it again with a NACK,
  and his client must send again what the site has not acknowledged.
- stall: everything to the member waits for the drawn number of seconds,
  then goes in order.
- silence: the site's side of the member's line goes dead: nothing more
  goes to him, no answer and no heartbeat, until his client misses its
  heartbeats' answers, gives the connection up and comes back with the
  re-login; what was meant for him meanwhile is held and goes then, as
  after a cut. Each silence times its gap from his return.
- resetAfterGrant: when the member logs in again after a cut (a drop)
  that fell once the talk had begun ("inChat": true), the site grants the
  re-login and resets the new connection right after the grant, before
  his client has written what it held while he was away; his next write
  finds the line gone, and he comes back once more, as after a cut. Each
  of the first `count` such re-logins is reset.
- "talking": true on any fault: not before the member himself has sent a
  chat line on that server; on resetAfterGrant, only a re-login after a
  cut that fell once he had: a member who talks on while he is away comes
  back with lines his client held, and they meet the reset.
- A fault with `"cue": NAME` waits for the test's cue of that name (the web
  server's `/faults/cue?name=NAME`) before its first gap starts, so a cut
  can land at a moment of the test's choosing (in the middle of a deal).
- flood: once the member named by `when` has entered the room (and `after`
  seconds more), the room carries `chat` chat lines and `entries` members
  coming in and leaving again, spread evenly over `seconds`. The last chat
  line of a flood reads "FLOOD-END".

`server` is "lobby" (any room), "friends" or omitted (both). Every draw
comes from one random generator seeded with `seed`, in the order the
faults fire, so one seed gives one sequence of gaps, bytes and lengths.
"""

import json
import random

SERVERS = ("lobby", "friends", None)
KINDS = ("drops", "corrupt", "corruptIn", "stall", "silence")
# Faults timed from each return on a new connection; the others keep their
# own time across cuts.
PER_CONNECTION = ("drops", "silence")


class PlanError(ValueError):
    """A fault plan that cannot be followed."""


def _pair(value, name):
    if isinstance(value, (int, float)):
        return float(value), float(value)
    if not (isinstance(value, list) and len(value) == 2 and all(isinstance(v, (int, float)) for v in value)
            and 0 <= value[0] <= value[1]):
        raise PlanError("%s must be a number or [low, high] with 0 <= low <= high" % name)
    return float(value[0]), float(value[1])


class Fault:
    """One kind of fault against one member on one server."""

    def __init__(self, kind, spec):
        self.kind = kind
        self.nick = str(spec.get("nick", "")).lower()
        if not self.nick:
            raise PlanError("%s: a nick is needed" % kind)
        self.server = spec.get("server")
        if self.server not in SERVERS:
            raise PlanError("%s: server must be lobby or friends" % kind)
        self.count = int(spec.get("count", 1))
        if self.count < 0:
            raise PlanError("%s: count below 0" % kind)
        self.gap = _pair(spec.get("gap", [0.5, 2.0]), kind + " gap")
        self.after = float(spec.get("after", 0.0))
        # Whether the fault waits for the first game message at a table of
        # the member's room, or the first chat line a member sent on the
        # server (its `after` then counts from there).
        self.in_game = bool(spec.get("inGame", False))
        self.in_chat = bool(spec.get("inChat", False))
        # Whether it waits for the member's own first chat line on the
        # server (a reset: follows only a cut that fell after it).
        self.talking = bool(spec.get("talking", False))
        self.seconds = _pair(spec.get("seconds", [0.5, 2.0]), kind + " seconds")
        self.cue = spec.get("cue")
        if self.cue is not None and not (isinstance(self.cue, str) and self.cue):
            raise PlanError("%s: a cue is a name" % kind)
        self.done = 0
        self.due = {}           # session (cuts) or (server, nick) -> monotonic time the next one fires

    def matches(self, session):
        member = session.member
        if member is None or member.nick.lower() != self.nick:
            return False
        if self.server == "lobby":
            return session.service.name.startswith("lobby:")
        if self.server == "friends":
            return session.service.name == "friends"
        return True


class Flood:
    def __init__(self, spec):
        self.room = spec.get("room")
        self.chat = int(spec.get("chat", 0))
        self.entries = int(spec.get("entries", 0))
        self.seconds = float(spec.get("seconds", 60))
        self.when = str(spec.get("when", "")).lower()
        self.after = float(spec.get("after", 0.0))
        if self.chat < 0 or self.entries < 0 or self.seconds <= 0 or not self.room:
            raise PlanError("flood: a room, counts of at least 0 and seconds above 0")
        self.started = None
        self.chat_sent = 0
        self.entries_sent = 0
        self.exits_sent = 0
        self.finished = False


class FaultPlan:
    def __init__(self, spec):
        if isinstance(spec, str):
            with open(spec, encoding="utf-8") as source:
                spec = json.load(source)
        if not isinstance(spec, dict):
            raise PlanError("a fault plan is a JSON object")
        self.seed = spec.get("seed", 0)
        self.random = random.Random(self.seed)
        self.faults = []
        for kind in KINDS:
            for item in spec.get(kind, []):
                self.faults.append(Fault(kind, item))
        self.floods = [Flood(item) for item in spec.get("flood", [])]
        # Not timed: each fires on a re-login after a cut.
        self.resets = [Fault("resetAfterGrant", item) for item in spec.get("resetAfterGrant", [])]
        self.cues = set()       # the names of the cues given so far

    def draw(self, low_high):
        low, high = low_high
        return low if low == high else self.random.uniform(low, high)

    def counts(self):
        return {"%s:%s:%s" % (f.kind, f.nick, f.server or "any"): f.done for f in self.faults + self.resets}

    def tick(self, site, now):
        """Fires what is due. Called by the site's loop at least every 50 ms."""
        for fault in self.faults:
            if fault.done >= fault.count or (fault.cue is not None and fault.cue not in self.cues):
                continue
            for service in [site.friends] + site.rooms:
                for session in list(service.sessions):
                    if fault.done >= fault.count:
                        break
                    if not fault.matches(session):
                        continue
                    if fault.in_game and getattr(service, "first_game_message_at", None) is None:
                        continue
                    if fault.in_chat and getattr(service, "first_chat_at", None) is None:
                        continue
                    if fault.talking and session.member.first_line_at is None:
                        continue
                    # A cut or a silence is timed from each return on a new
                    # connection; the other faults keep their own time
                    # across cuts (a member cut often would otherwise never
                    # meet them) and wait while he is away or his line is
                    # dead.
                    per_connection = fault.kind in PER_CONNECTION
                    key = session if per_connection else (service.name, session.member.nick.lower())
                    if session.state != "in" or session.silenced_at is not None:
                        if per_connection:
                            fault.due.pop(key, None)
                        continue
                    if fault.kind == "stall" and session.stalled_until is not None:
                        continue
                    due = fault.due.get(key)
                    if due is None:
                        first = fault.after if not fault.done else 0.0
                        fault.due[key] = now + first + self.draw(fault.gap)
                        continue
                    if now < due:
                        continue
                    if fault.kind == "silence" and session.conn.noise_pending():
                        # A packet of his the site is to damage is asked for
                        # again first: on a dead line nobody would ask, and
                        # his packets behind it would break the chain.
                        continue
                    del fault.due[key]
                    fault.done += 1
                    self.fire(fault, session, now)
        for flood in self.floods:
            self.flood_tick(site, flood, now)

    def give_cue(self, name):
        """A cue from the test: the faults waiting for it start their gaps.
        Whether any fault of the plan waits for it."""
        self.cues.add(name)
        return any(f.cue == name for f in self.faults + self.resets)

    def pending(self):
        """Whether any fault or flood has yet to run its course."""
        return any(f.done < f.count for f in self.faults + self.resets) or any(not f.finished for f in self.floods)

    def reset_after_grant(self, session, cut_at):
        """The number of the reset due on the member's new connection, just
        granted the re-login after a cut at `cut_at` (monotonic), or None
        when none is."""
        for fault in self.resets:
            if fault.done >= fault.count or not fault.matches(session):
                continue
            if fault.cue is not None and fault.cue not in self.cues:
                continue
            if fault.in_chat and getattr(session.service, "first_chat_at", None) is None:
                continue
            # A member who talked before the cut talks on while away: his
            # client holds lines when it comes back, and they meet the reset.
            if fault.talking and (session.member.first_line_at is None or session.member.first_line_at > cut_at):
                continue
            fault.done += 1
            return fault.done
        return None

    def fire(self, fault, session, now):
        if fault.kind == "drops":
            session.drop(number=fault.done)
        elif fault.kind == "corrupt":
            # A byte of the last few of the body: inside the checksummed
            # range of every packet, header and trailer untouched.
            session.corrupt_next(-5 - self.random.randrange(4), 1 << self.random.randrange(8),
                                 number=fault.done)
        elif fault.kind == "corruptIn":
            session.corrupt_next_received(-5 - self.random.randrange(4), 1 << self.random.randrange(8),
                                          number=fault.done)
        elif fault.kind == "stall":
            session.stall(self.draw(fault.seconds), now, number=fault.done)
        elif fault.kind == "silence":
            session.silence(number=fault.done)

    def flood_tick(self, site, flood, now):
        if flood.finished:
            return
        room = next((r for r in site.rooms if r.title == flood.room), None)
        if room is None:
            return
        if flood.started is None:
            entered = [m for m in room.members() if m.nick.lower() == flood.when
                       and getattr(m.session, "entered", False)] if flood.when else [True]
            if not entered:
                return
            flood.started = now + flood.after
            site.log.write("event", server=room.name, event="flood-start", chat=flood.chat,
                           entries=flood.entries, seconds=flood.seconds)
        if now < flood.started:
            return
        share = min(1.0, (now - flood.started) / flood.seconds)
        room.flood_step(flood, int(flood.chat * share), int(flood.entries * share), share >= 1.0)
        if share >= 1.0 and flood.chat_sent >= flood.chat and flood.exits_sent >= flood.entries:
            flood.finished = True
            site.log.write("event", server=room.name, event="flood-end", chat=flood.chat_sent,
                           entries=flood.entries_sent, exits=flood.exits_sent)
