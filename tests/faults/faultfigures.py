"""The fault runs' figures, measured from the scripted site's log and the
members' reports, each with the checks it must pass.

Every function takes the site's log as a list of its JSON lines (in the
order written: the site writes from one thread, so the order is the order
things happened on its side) and returns (figures, problems): a dict of
counts for the run's figures and a list of texts, one per check that
failed.
"""

import re

# Both users (the fault run and its tests) put the peer's package on the path.
from zanpeer.codec import NACK  # noqa: F401 (the flag byte of a NACK record)
from zanpeer.names import EngineCmd

TOKEN = re.compile(r"\b([LP])-([a-z]+)-(\d+)\b")
# What the site does on request, as its events name it.
FAULT_EVENTS = ("fault-drop", "fault-corrupt", "fault-corrupt-in", "fault-stall", "fault-silence")


def signature(checksum, pac_num):
    return ((checksum or 0) << 16) | (pac_num or 0)


def site_clock(log):
    """The machine's monotonic clock (s) at the log's time 0."""
    for entry in log:
        if entry.get("kind") == "listening":
            return entry.get("monotonic")
    return None


def connections(log):
    """The member each connection logged in as: (server, conn) -> nick."""
    return {(e.get("server"), e.get("conn")): e.get("nick") for e in log
            if e.get("kind") == "login" and e.get("granted")}


def corruption_account(log):
    """What became of every packet the site damaged on request.

    On the way to a member (`corrupted-out`): a damaged packet the member
    read must be answered by his NACK, and the NACK by the site's resend
    of what he had not acknowledged. His NACK answers every damaged packet
    written on that connection before the site read it (while his NACK is
    outstanding he drops the rest unread). A packet he acknowledged, or one
    written before a packet he acknowledged, with no NACK in between, was
    taken damaged. A damaged packet is lost unread only with its connection
    (a cut, a dead line given up); one still unanswered on a connection
    that ended otherwise was never asked for again.

    A NACK of his must have something behind it: among the packets the
    site sent after the last one he accepted (his NACK names it), one that
    was damaged or one sent again on an earlier NACK (a resend goes back
    in the chain, and one crossing what was sent on makes him ask again).
    A NACK with neither means he found the site's stream broken where it
    was not.

    On the way from a member (`corrupted-in`): the site's NACK must be
    answered by the member sending that very packet again (the first packet
    the site accepts after its NACK carries the damaged one's signature),
    unless the connection was lost first."""
    nick_of = connections(log)
    figures = {"damagedToMembers": 0, "answeredByNack": 0, "lostWithTheirConnection": 0,
               "nacksFromMembers": 0, "damagedFromMembers": 0, "sentAgainByMembers": 0,
               "damagedFromMembersLostWithTheirConnection": 0}
    problems = []
    state = {}

    def of(key):
        return state.setdefault(key, {"out": 0, "ordinal": {}, "first": {}, "pending": [], "incoming": [],
                                      "nackAnswers": 0, "marks": []})

    def where(key):
        return "%s on %s (connection %s)" % (nick_of.get(key, "?"), key[0], key[1])

    for entry in log:
        kind = entry.get("kind")
        key = (entry.get("server"), entry.get("conn"))
        if kind == "packet":
            c = of(key)
            chain = entry.get("chain") or [None, None, None, None]
            if entry.get("dir") == "out":
                if chain[0] is not None:
                    c["ordinal"][signature(chain[0], chain[1])] = c["out"]
                    c["first"].setdefault(signature(chain[0], chain[1]), c["out"])
                if entry.get("answersNack"):
                    c["marks"].append(c["out"])
                c["out"] += 1
            elif entry.get("openResult") == 0 and NACK in (entry.get("negots") or []):
                # His NACK, as the site read it (its answer is logged once
                # the whole read is handled).
                figures["nacksFromMembers"] += 1
                # The packet he names may have gone more than once (sent
                # again on a NACK): the first time counts.
                accepted = c["first"].get(chain[3], -1)
                if not any(mark > accepted for mark in c["marks"]):
                    problems.append("%s sent a NACK with nothing damaged or sent again behind it (at %.3f s)"
                                    % (where(key), entry.get("t", 0)))
                figures["answeredByNack"] += len(c["pending"])
                # A damaged handshake record (a NACK of the site's own) is
                # kept for no resend: its answer is an acknowledgement.
                c["nackAnswers"] += 1 if any(p["data"] for p in c["pending"]) else 0
                c["pending"] = []
            elif entry.get("openResult") == 0 and chain[3]:
                acked = c["ordinal"].get(chain[3])
                taken = [p for p in c["pending"] if acked is not None and p["ordinal"] <= acked]
                for p in taken:
                    problems.append("%s took the damaged packet 0x%08x without a NACK" % (where(key), p["signature"]))
                    c["pending"].remove(p)
            continue
        if kind != "event":
            continue
        event = entry.get("event")
        c = of(key)
        if event == "corrupted-out":
            figures["damagedToMembers"] += 1
            c["pending"].append({"ordinal": c["out"], "signature": entry.get("signature"),
                                 "data": not entry.get("negotOnly")})
            c["marks"].append(c["out"])
        elif event == "nack-from-client" and c["nackAnswers"]:
            c["nackAnswers"] -= 1
            # On a dead line nothing goes again: the reconnection sends it.
            if not entry.get("resent") and not entry.get("deadLine"):
                problems.append("%s: the site answered a NACK for a damaged packet without sending anything again"
                                % where(key))
        elif event == "corrupted-in":
            figures["damagedFromMembers"] += 1
            if not entry.get("alreadyTaken"):
                c["incoming"].append(entry.get("signature"))
        elif event == "nack-answered" and c["incoming"]:
            if entry.get("signature") != c["incoming"][0]:
                problems.append("%s answered the site's NACK with 0x%08x, not the damaged 0x%08x"
                                % (where(key), entry.get("signature") or 0, c["incoming"][0]))
            figures["sentAgainByMembers"] += len(c["incoming"])
            c["incoming"] = []
        elif event in ("fault-drop", "silence-end", "lost-for-good"):
            figures["lostWithTheirConnection"] += len(c["pending"])
            figures["damagedFromMembersLostWithTheirConnection"] += len(c["incoming"])
            c["pending"], c["incoming"] = [], []
    for key, c in state.items():
        for p in c["pending"]:
            problems.append("%s never asked again for the damaged packet 0x%08x" % (where(key), p["signature"]))
        for sig in c["incoming"]:
            problems.append("%s never sent again the packet 0x%08x the site asked for" % (where(key), sig))
    return figures, problems


def talk_windows(log):
    """When each server carried the members' first and last chat line (a
    line of the test: L-nick-n, P-nick-n): server -> [first t, last t]."""
    windows = {}
    for entry in log:
        if entry.get("kind") == "relay" and TOKEN.search(entry.get("text") or ""):
            window = windows.setdefault(entry.get("server"), [entry["t"], entry["t"]])
            window[1] = entry["t"]
    return windows


def faults_while_talking(log):
    """Every fault falls while the members' lines are under way on its
    server: after the first line it carried and before the last."""
    windows = talk_windows(log)
    outside = []
    for entry in log:
        if entry.get("kind") == "event" and entry.get("event") in FAULT_EVENTS:
            window = windows.get(entry.get("server"))
            if window is None or not window[0] <= entry["t"] <= window[1]:
                outside.append(entry)
    figures = {"talkSeconds": {server: round(w[1] - w[0], 1) for server, w in windows.items()},
               "faultsOutsideTheTalk": len(outside)}
    problems = ["%d faults fell outside the talk (%s): %s"
                % (len(outside), figures["talkSeconds"],
                   ["%s %s %s at %.2f s" % (e["event"], e.get("nick"), e.get("server"), e["t"]) for e in outside[:5]])
                ] if outside else []
    return figures, problems


def stall_account(log, arrivals):
    """What each stall held and when it arrived.

    Every stall must hold something; the chat lines it held must reach the
    member after the site let them go (its `stall-end`, on the machine's
    monotonic clock), and in the order they were held. `arrivals` gives,
    by nick and server, the monotonic ms at which each line of the test
    first reached the member (lines he never got are the order checks'
    business)."""
    clock = site_clock(log)
    figures = {"stalls": 0, "stallsEnded": 0, "heldPackets": 0, "heldLines": 0, "longestStallSeconds": 0}
    problems = []
    for entry in log:
        if entry.get("kind") != "event":
            continue
        if entry.get("event") == "fault-stall":
            figures["stalls"] += 1
            continue
        if entry.get("event") != "stall-end":
            continue
        figures["stallsEnded"] += 1
        figures["heldPackets"] += entry.get("sent", 0)
        figures["longestStallSeconds"] = max(figures["longestStallSeconds"], entry.get("seconds") or 0)
        nick, server = entry.get("nick"), entry.get("server")
        if not entry.get("sent"):
            problems.append("a stall of %s on %s held nothing" % (nick, server))
            continue
        held = [m.group(0) for line in entry.get("lines", []) for m in TOKEN.finditer(line)]
        figures["heldLines"] += len(held)
        came = (arrivals.get(nick) or {}).get(server) or {}
        if clock is None:
            continue
        released_ms = (clock + entry["t"]) * 1000.0
        times = [came[token] for token in held if token in came]
        early = [token for token in held if token in came and came[token] < released_ms - 1]
        if early:
            problems.append("%s had %d lines of a stall on %s before the site let them go: %s"
                            % (nick, len(early), server, early[:5]))
        if times != sorted(times):
            problems.append("%s took the lines a stall on %s held out of their order" % (nick, server))
    if figures["stallsEnded"] != figures["stalls"]:
        problems.append("%d stalls began and %d ended" % (figures["stalls"], figures["stallsEnded"]))
    return figures, problems


def silence_account(log, heartbeat):
    """Every dead line must be given up by the member's client once it
    missed the answers of three heartbeats (exactly three sent unanswered
    while the line was dead), and he comes back. The count is the client's
    own clock, which a busy machine slows as a whole: a client that kept the
    line longer sent more. The seconds only catch a client that ignored the
    interval the site set (ten intervals; its own default of 10 s would take
    forty at the site's 3 s), not a late timer."""
    nick_of = connections(log)
    figures = {"silences": 0, "givenUp": 0, "longestSilenceSeconds": 0}
    problems = []
    open_silences = {}
    for entry in log:
        key = (entry.get("server"), entry.get("conn"))
        if entry.get("kind") == "packet" and entry.get("dir") == "in" and key in open_silences \
                and entry.get("numbers") == [EngineCmd.Heartbeat]:
            open_silences[key] += 1
        if entry.get("kind") != "event":
            continue
        if entry.get("event") == "fault-silence":
            figures["silences"] += 1
            open_silences[key] = 0
        elif entry.get("event") == "silence-end":
            beats = open_silences.pop(key, 0)
            figures["givenUp"] += 1
            seconds = entry.get("seconds") or 0
            figures["longestSilenceSeconds"] = max(figures["longestSilenceSeconds"], seconds)
            who = "%s on %s" % (nick_of.get(key, "?"), key[0])
            if beats < 3:
                problems.append("%s gave a dead line up after %d unanswered heartbeats" % (who, beats))
            if beats > 3:
                problems.append("%s kept a dead line through %d unanswered heartbeats" % (who, beats))
            if seconds > 10 * heartbeat:
                problems.append("%s gave a dead line up after %.1f s (interval %d s)" % (who, seconds, heartbeat))
    if open_silences:
        problems.append("%d dead lines were never given up" % len(open_silences))
    return figures, problems


def flood_account(log, report, cap):
    """The flood as the site sent it (its `flood-end`) against what the
    member's protocol reported and what its lobby chat model and page
    took: every line, entry and exit once, the lines in order, every line
    into the model, the model filled to its cap and not past it, and the
    page showing the flood's last line, never more than the cap."""
    ends = [e for e in log if e.get("kind") == "event" and e.get("event") == "flood-end"]
    problems = []
    if len(ends) != 1:
        return {}, ["the site logged %d ends of the flood" % len(ends)]
    sent = ends[0]
    figures = {"chatLines": sent.get("chat"), "entries": sent.get("entries"), "exits": sent.get("exits"),
               "chatLinesReceived": report.get("floodLines"), "entriesReceived": report.get("floodEntries"),
               "exitsReceived": report.get("floodExits"), "linesIntoTheModel": report.get("floodModelRows"),
               "lobbyModelMostRows": report.get("lobbyModelMostRows"), "lobbyModelCap": cap,
               "lobbyPageMostFloodLines": report.get("floodLinesShownMost")}
    for what, sent_key, got_key in (("chat lines", "chatLines", "chatLinesReceived"),
                                    ("entries", "entries", "entriesReceived"), ("exits", "exits", "exitsReceived")):
        if figures[sent_key] != figures[got_key]:
            problems.append("the site sent %s %s of the flood, the member took %s"
                            % (figures[sent_key], what, figures[got_key]))
    if report.get("floodLinesOutOfOrder"):
        problems.append("%d lines of the flood came out of order" % report["floodLinesOutOfOrder"])
    if figures["linesIntoTheModel"] != figures["chatLinesReceived"]:
        problems.append("the lobby chat model took %s of the flood's %s lines"
                        % (figures["linesIntoTheModel"], figures["chatLinesReceived"]))
    problems += lobby_model_problems(report, cap, min(cap, figures["chatLinesReceived"] or 0))
    shown = figures["lobbyPageMostFloodLines"] or 0
    if not 0 < shown <= cap or not report.get("floodEndShown"):
        problems.append("the lobby page showed at most %d of the flood's lines (cap %d), its last text %s the "
                        "flood's end" % (shown, cap, "with" if report.get("floodEndShown") else "without"))
    return figures, problems


def lobby_model_problems(report, cap, least):
    """The rows of a member's lobby chat model, counted from the model's own
    notices as each insertion and removal ended, so that every count it
    held is seen: at most the cap, at least `least` at some moment, and
    after every notice the count the model itself gives."""
    problems = []
    most = report.get("lobbyModelMostRows") or 0
    if not least <= most <= cap:
        problems.append("the lobby chat model held at most %d rows (cap %d, at least %d expected)" % (most, cap, least))
    if report.get("lobbyModelRowsOutOfStep") != 0:
        problems.append("the lobby chat model's row count differed from its notices' after %s of them"
                        % report.get("lobbyModelRowsOutOfStep"))
    return problems


def figures_before_flood_problems(report):
    """The member's memory and the room's population before the flood are
    what the flood is measured against: they must have been taken once the
    room reported everybody in it, and before the flood's first line or
    entry came. Taken during the flood, the memory's growth would be
    understated and the population would count members of the flood. With
    any problem here, those figures are not to be compared."""
    if "rssBeforeKb" not in report or "populationRowsAtStart" not in report:
        if not report.get("roomReportedEverybody"):
            return ["the room never reported everybody in it, so the member took no figures before the flood"]
        return ["the member took no figures before the flood"]
    lines, entries = report.get("floodLinesBeforeFigures"), report.get("floodEntriesBeforeFigures")
    if lines is None or entries is None:
        return ["the member did not say how much of the flood had come when it took its figures before it"]
    if lines or entries:
        return ["the figures before the flood were taken after %d of its lines and %d of its entries had come "
                "(at %s ms, the flood from %s ms)"
                % (lines, entries, report.get("figuresBeforeFloodAtMs"), report.get("floodStartedAtMs"))]
    return []


def tick_gap_problems(report, limit_ms):
    """The longest gap between two ticks of the member's timer must stay
    under the limit, less the time the machine kept his thread waiting for a
    processor meanwhile: a busy machine's share is not the program's, while
    what the program took, busy or blocked, all counts. Where the system
    keeps no account of that wait, the whole gap counts."""
    own, gap = report.get("longestOwnTickGapMs"), report.get("longestTickGapMs")
    if own is None or gap is None:
        return ["the member reported no tick gaps"]
    if own < limit_ms:
        return []
    return ["a tick waited %d ms of the program's own (%d ms with the waits for a processor%s)"
            % (own, gap, "" if report.get("processorWaitKnown") else ", which the system does not account")]


def lobby_page_account(reports):
    """The lobby page's chat against the lines each member's lobby chat
    took (room lines, entries and exits alike): at every frame drawn after
    the page's text changed, and at the end, the page must hold exactly the
    chat's last lines, as many as its model keeps, in order. A line missing
    in the middle, one shown twice or one the chat had let go fails."""
    figures, problems = {}, []
    for nick, report in sorted(reports.items()):
        end = report.get("lobbyPageAtEnd") or {}
        checks, mismatches = report.get("lobbyPageChecks") or 0, report.get("lobbyPageMismatches")
        figures[nick] = {"reads": checks, "differing": mismatches, "linesAtEnd": end.get("shown")}
        if not checks:
            problems.append("%s: no read of the lobby page was held against the chat" % nick)
        if mismatches:
            problems.append("%s: %d reads of the lobby page did not show the chat's last lines in order, the "
                            "first: %s" % (nick, mismatches, report.get("lobbyPageFirstMismatch")))
        if not end.get("same") or not end.get("shown"):
            problems.append("%s: at the end the lobby page did not show the chat's last lines in order: %s"
                            % (nick, end))
    return figures, problems


def frames_account(reports):
    """The frames each member's window drew, by nick: the pages were shown
    and drawn in every member, or the run proves nothing of them."""
    figures = {nick: report.get("framesDrawn") for nick, report in sorted(reports.items())}
    problems = ["%s's window drew no frame" % nick for nick, frames in figures.items() if not frames]
    return figures, problems


def page_tokens(tokens, me, peer, expected):
    """A private page's lines of the test, as shown: each member's lines
    once and in order, and nothing else. `expected` gives each sender's
    count."""
    problems = []
    shown = {me: [], peer: []}
    other = []
    for token in tokens:
        m = TOKEN.fullmatch(token)
        if m and m.group(1) == "P" and m.group(2) in shown:
            shown[m.group(2)].append(int(m.group(3)))
        else:
            other.append(token)
    for sender in (me, peer):
        if shown[sender] != list(range(expected[sender])):
            got = shown[sender]
            missing = sorted(set(range(expected[sender])) - set(got))
            problems.append("the page shows %d of %s's %d lines (missing %s, twice %s%s)"
                            % (len(got), sender, expected[sender], missing[:10],
                               sorted({n for n in got if got.count(n) > 1})[:10],
                               ", out of order" if got != sorted(got) else ""))
    if other:
        problems.append("the page shows lines of nobody's: %s" % other[:5])
    return problems
