#!/usr/bin/env python3
"""The fault runs' accounts of the site's log, on logs made up to pass and
to fail them: damaged packets and the NACKs behind them, faults outside the
talk, stalls, dead lines, the flood's counts, the lobby chat model's rows,
the tick gaps and the frames the members drew (and their rows of the
figures' table) and the private pages."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peer"))

import faultfigures  # noqa: E402
import figures_table  # noqa: E402
from faultfigures import NACK  # noqa: E402
from zanpeer.names import EngineCmd, ServerCmd  # noqa: E402

SERVER = "friends"


class Log:
    """A made-up site log, one line at a time, its time running on."""

    def __init__(self):
        self.lines = [{"t": 0.0, "kind": "listening", "monotonic": 1000.0}]
        self.t = 0.0

    def add(self, kind, **fields):
        self.t += 0.01
        self.lines.append(dict({"t": round(self.t, 4), "kind": kind, "server": SERVER}, **fields))
        return self

    def login(self, conn, nick="alice"):
        return self.add("login", conn=conn, nick=nick, granted=True)

    def out(self, conn, checksum, number, **more):
        return self.add("packet", conn=conn, dir="out", openResult=0, numbers=[ServerCmd.FriendsChat], negots=[],
                        chain=[checksum, number, 0, 0], **more)

    def into(self, conn, acknowledges, negots=(), numbers=(ServerCmd.FriendsChat,)):
        return self.add("packet", conn=conn, dir="in", openResult=0, numbers=list(numbers) if not negots else [],
                        negots=list(negots), chain=[0x1111, 1, 0, acknowledges])

    def event(self, conn, name, **fields):
        return self.add("event", conn=conn, event=name, **fields)


def sig(checksum, number):
    return (checksum << 16) | number


class CorruptionAccount(unittest.TestCase):
    def account(self, log):
        return faultfigures.corruption_account(log.lines)

    def test_a_damaged_packet_answered_by_a_nack_and_a_resend_passes(self):
        log = Log().login(1).out(1, 0xA, 1).out(1, 0xB, 2)
        log.event(1, "corrupted-out", signature=sig(0xC, 3)).out(1, 0xC, 3)
        log.out(1, 0xD, 4)
        # He names the last packet he took, the site sends again from there.
        log.into(1, sig(0xB, 2), negots=[NACK]).event(1, "nack-from-client", resent=2)
        log.out(1, 0xC, 3, answersNack=True).out(1, 0xD, 4, answersNack=True).into(1, sig(0xD, 4))
        figures, problems = self.account(log)
        self.assertEqual(problems, [])
        self.assertEqual((figures["damagedToMembers"], figures["answeredByNack"], figures["nacksFromMembers"]),
                         (1, 1, 1))

    def test_a_nack_with_nothing_damaged_or_sent_again_behind_it_fails(self):
        # The shape of a lost line's NACK carried onto the new line: the
        # grant, what was held, and a NACK naming the grant.
        log = Log().login(2).out(2, 0xA, 1).out(2, 0xE, 2).out(2, 0xF, 3)
        log.into(2, sig(0xE, 2), negots=[NACK]).event(2, "nack-from-client", resent=2)
        _, problems = self.account(log)
        self.assertEqual(len(problems), 1)
        self.assertIn("NACK with nothing damaged or sent again behind it", problems[0])

    def test_a_nack_where_a_resend_crossed_what_was_sent_on_passes(self):
        log = Log().login(1).out(1, 0xA, 1).out(1, 0xB, 2)
        log.event(1, "corrupted-out", signature=sig(0xC, 3)).out(1, 0xC, 3)
        log.into(1, sig(0xB, 2), negots=[NACK]).event(1, "nack-from-client", resent=1)
        log.out(1, 0xC, 3, answersNack=True)
        # He took the resend, then a second resend's copy broke his chain.
        log.out(1, 0xC, 3, answersNack=True).into(1, sig(0xC, 3), negots=[NACK])
        self.assertEqual(self.account(log)[1], [])

    def test_a_damaged_packet_taken_without_a_nack_fails(self):
        log = Log().login(1).out(1, 0xA, 1)
        log.event(1, "corrupted-out", signature=sig(0xC, 2)).out(1, 0xC, 2).out(1, 0xD, 3)
        log.into(1, sig(0xD, 3))
        _, problems = self.account(log)
        self.assertEqual(len(problems), 1)
        self.assertIn("took the damaged packet", problems[0])

    def test_a_nack_answered_with_nothing_sent_again_fails_unless_only_a_record_was_damaged(self):
        for negot_only, failing in ((0, 1), (NACK, 0)):
            with self.subTest(negotOnly=negot_only):
                log = Log().login(1).out(1, 0xA, 1)
                log.event(1, "corrupted-out", signature=sig(0xC, 2), negotOnly=negot_only).out(1, 0xC, 2)
                log.into(1, sig(0xA, 1), negots=[NACK]).event(1, "nack-from-client", resent=0)
                self.assertEqual(len(self.account(log)[1]), failing)

    def test_a_damaged_packet_is_lost_only_with_its_connection(self):
        for end, failing in (("fault-drop", 0), ("silence-end", 0), ("client-closed", 1)):
            with self.subTest(end=end):
                log = Log().login(1).out(1, 0xA, 1)
                log.event(1, "corrupted-out", signature=sig(0xC, 2)).out(1, 0xC, 2).event(1, end)
                figures, problems = self.account(log)
                self.assertEqual(len(problems), failing, problems)
                self.assertEqual(figures["lostWithTheirConnection"], 1 - failing)

    def test_a_packet_damaged_on_its_way_in_must_come_again(self):
        cases = [
            ("sent again", [("nack-answered", sig(0x5, 3))], 0),
            ("another one came", [("nack-answered", sig(0x6, 4))], 1),
            ("never", [], 1),
            ("cut first", [("fault-drop", None)], 0),
        ]
        for name, then, failing in cases:
            with self.subTest(name):
                log = Log().login(1).event(1, "corrupted-in", signature=sig(0x5, 3)).event(1, "nack")
                for event, signature in then:
                    log.event(1, event, signature=signature)
                self.assertEqual(len(self.account(log)[1]), failing)

    def test_a_damaged_copy_of_a_packet_taken_is_owed_by_nobody(self):
        # A resend crossed the acknowledgement: the copy is damaged on its
        # way in, the site asks again, and the client, holding no packet
        # unacknowledged, goes on with its next.
        cases = [
            ("the next came", [("nack-answered", sig(0x6, 4))], 0),
            ("nothing came", [], 0),
        ]
        for name, then, failing in cases:
            with self.subTest(name):
                log = Log().login(1).event(1, "corrupted-in", signature=sig(0x5, 3), alreadyTaken=True)
                log.event(1, "nack")
                for event, signature in then:
                    log.event(1, event, signature=signature)
                self.assertEqual(len(self.account(log)[1]), failing)


class Talk(unittest.TestCase):
    def test_faults_must_fall_between_the_first_and_the_last_line_of_their_server(self):
        for at, failing in ((0.005, 1), (0.025, 0), (0.045, 1)):
            with self.subTest(at=at):
                log = Log()
                log.add("relay", text="L-alice-0").add("relay", text="DONE-x").add("relay", text="P-bob-7")
                log.lines.append({"t": at, "kind": "event", "server": SERVER, "event": "fault-drop", "nick": "bob"})
                log.lines.sort(key=lambda e: e["t"])
                figures, problems = faultfigures.faults_while_talking(log.lines)
                self.assertEqual(len(problems), failing)
                self.assertEqual(figures["faultsOutsideTheTalk"], failing)


class Stalls(unittest.TestCase):
    def stall(self, sent, lines, arrivals):
        log = Log().event(1, "fault-stall", nick="alice")
        log.event(1, "stall-end", nick="alice", sent=sent, lines=lines, seconds=0.5)
        released_ms = (1000.0 + log.t) * 1000
        came = {token: released_ms + offset for token, offset in arrivals.items()}
        return faultfigures.stall_account(log.lines, {"alice": {SERVER: came}})

    def test_a_stall_holds_lines_that_come_after_it_in_order(self):
        figures, problems = self.stall(2, ["P-bob-1", "P-bob-2"], {"P-bob-1": 5, "P-bob-2": 9})
        self.assertEqual(problems, [])
        self.assertEqual((figures["heldLines"], figures["heldPackets"]), (2, 2))

    def test_stalls_that_fail(self):
        cases = [
            ("held nothing", 0, [], {}, "held nothing"),
            ("a line before the release", 1, ["P-bob-1"], {"P-bob-1": -50}, "before the site let them go"),
            ("out of order", 2, ["P-bob-1", "P-bob-2"], {"P-bob-1": 9, "P-bob-2": 5}, "out of their order"),
        ]
        for name, sent, lines, arrivals, text in cases:
            with self.subTest(name):
                _, problems = self.stall(sent, lines, arrivals)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(text, problems[0])

    def test_a_stall_that_never_ends_fails(self):
        log = Log().event(1, "fault-stall", nick="alice")
        self.assertEqual(len(faultfigures.stall_account(log.lines, {})[1]), 1)


class DeadLines(unittest.TestCase):
    def test_a_dead_line_is_given_up_after_unanswered_heartbeats(self):
        cases = [("three beats", 3, 12.0, True, 0), ("two beats", 2, 9.0, True, 1),
                 ("four beats", 4, 15.0, True, 1),
                 # A busy machine's timers come late: the count is what holds.
                 ("three beats on a busy machine", 3, 20.0, True, 0),
                 ("the site's interval not kept", 3, 40.0, True, 1), ("never", 3, 0, False, 1)]
        for name, beats, seconds, ended, failing in cases:
            with self.subTest(name):
                log = Log().login(1).event(1, "fault-silence")
                for _ in range(beats):
                    log.into(1, 0, numbers=(EngineCmd.Heartbeat,))
                if ended:
                    log.event(1, "silence-end", seconds=seconds)
                self.assertEqual(len(faultfigures.silence_account(log.lines, 3)[1]), failing)


class Flood(unittest.TestCase):
    CAP = 100

    def account(self, **report):
        log = Log().event(None, "flood-end", chat=500, entries=40, exits=40)
        values = dict(floodLines=500, floodEntries=40, floodExits=40, floodLinesOutOfOrder=0, floodModelRows=500,
                      lobbyModelMostRows=100, lobbyModelRowsOutOfStep=0, floodLinesShownMost=80, floodEndShown=True)
        values.update(report)
        return faultfigures.flood_account(log.lines, values, self.CAP)

    def test_the_flood_as_sent_is_the_flood_as_taken(self):
        figures, problems = self.account()
        self.assertEqual(problems, [])
        self.assertEqual(figures["chatLinesReceived"], 500)

    def test_floods_that_fail(self):
        cases = [("an entry lost", {"floodEntries": 39}), ("lines out of order", {"floodLinesOutOfOrder": 2}),
                 ("nothing reached the model", {"floodModelRows": 0, "lobbyModelMostRows": 0}),
                 ("the model past its cap", {"lobbyModelMostRows": 101}),
                 # Its count is taken at every notice: one short of the cap
                 # means the model never held the cap.
                 ("the model short of its cap", {"lobbyModelMostRows": 99}),
                 ("the model's count out of step with its notices", {"lobbyModelRowsOutOfStep": 2}),
                 ("nothing on the page", {"floodLinesShownMost": 0}),
                 ("the page without the end", {"floodEndShown": False})]
        for name, report in cases:
            with self.subTest(name):
                self.assertTrue(self.account(**report)[1])


class FiguresBeforeTheFlood(unittest.TestCase):
    def test_figures_count_only_when_taken_before_the_flood(self):
        taken = {"roomReportedEverybody": True, "rssBeforeKb": 90000, "populationRowsAtStart": 12,
                 "floodLinesBeforeFigures": 0, "floodEntriesBeforeFigures": 0}
        cases = [("before the flood", {}, None),
                 ("after its first line", {"floodLinesBeforeFigures": 1}, "1 of its lines and 0 of its entries"),
                 ("after its first entry", {"floodEntriesBeforeFigures": 1}, "0 of its lines and 1 of its entries"),
                 ("not said when", {"floodLinesBeforeFigures": None}, "how much of the flood had come"),
                 ("a room that never reported everybody",
                  {"roomReportedEverybody": False, "rssBeforeKb": None, "populationRowsAtStart": None},
                  "the room never reported everybody in it"),
                 ("no figures, the room reported", {"rssBeforeKb": None, "populationRowsAtStart": None},
                  "took no figures")]
        for name, change, says in cases:
            with self.subTest(name):
                report = dict(taken)
                report.update(change)
                report = {key: value for key, value in report.items() if value is not None}
                problems = faultfigures.figures_before_flood_problems(report)
                if says is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(says, problems[0])


class LobbyModel(unittest.TestCase):
    CAP = 100

    def test_the_model_reaches_what_it_took_up_to_its_cap_and_never_passes_it(self):
        cases = [("a flood past the cap fills it", 100, 100, 0, 0),
                 ("a flood past the cap short of it", 100, 99, 0, 1),
                 ("past the cap", 100, 101, 0, 1),
                 ("fewer lines than the cap, all of them held", 60, 64, 0, 0),
                 ("fewer lines than the cap, one not held", 60, 59, 0, 1),
                 ("a count that left the model's", 1, 100, 1, 1),
                 ("no count of the notices reported", 1, 100, None, 1)]
        for name, least, most, out_of_step, failing in cases:
            with self.subTest(name):
                report = {"lobbyModelMostRows": most, "lobbyModelRowsOutOfStep": out_of_step}
                problems = faultfigures.lobby_model_problems(report, self.CAP, least)
                self.assertEqual(len(problems), failing, problems)


class TickGaps(unittest.TestCase):
    def test_the_programs_own_share_of_a_tick_gap_stays_under_the_limit(self):
        cases = [("quick", 300, 300, True, 0),
                 # A busy machine kept the member from a processor.
                 ("late only for want of a processor", 250, 1400, True, 0),
                 ("the program's own", 1100, 1400, True, 1),
                 ("no account of the waits: all of the gap", 1400, 1400, False, 1),
                 ("not reported", None, None, True, 1)]
        for name, own, gap, known, failing in cases:
            with self.subTest(name):
                report = {"longestOwnTickGapMs": own, "longestTickGapMs": gap, "processorWaitKnown": known}
                self.assertEqual(len(faultfigures.tick_gap_problems(report, 1000)), failing)

    def test_the_table_shows_both_gaps(self):
        table = figures_table.table([("flood", {"longestOwnTickGapMs": 270, "longestTickGapMs": 629, "ticks": 160})])
        self.assertIn("| longest tick gap, the program's own / with the waits for a processor (ms) / ticks "
                      "| 270 / 629 / 160 |", table)


class Frames(unittest.TestCase):
    def test_every_members_window_must_draw(self):
        figures, problems = faultfigures.frames_account({"bob": {"framesDrawn": 7}, "alice": {"framesDrawn": 12}})
        self.assertEqual((figures, problems), ({"alice": 12, "bob": 7}, []))
        for name, reports in (("none drawn", {"alice": {"framesDrawn": 0}}),
                              ("not reported", {"alice": {"framesDrawn": 3}, "bob": {}})):
            with self.subTest(name):
                self.assertEqual(len(faultfigures.frames_account(reports)[1]), 1)

    def test_the_table_shows_each_members_frames(self):
        table = figures_table.table([("chat", {"framesDrawn": {"alice": 12, "bob": 7}}),
                                     ("flood", {"framesDrawn": {"alice": 30}}), ("old", {})])
        self.assertIn("| frames drawn (each member) | 12 / 7 | 30 |  |", table)


class LobbyPage(unittest.TestCase):
    @staticmethod
    def report(**values):
        report = dict(lobbyPageChecks=40, lobbyPageMismatches=0, lobbyPageFirstMismatch={},
                      lobbyPageAtEnd={"shown": 100, "expected": 100, "same": True})
        report.update(values)
        return report

    def test_the_page_shows_the_chats_last_lines_at_every_read(self):
        figures, problems = faultfigures.lobby_page_account({"alice": self.report(), "bob": self.report()})
        self.assertEqual(problems, [])
        self.assertEqual(figures["alice"], {"reads": 40, "differing": 0, "linesAtEnd": 100})

    def test_the_table_shows_each_members_reads(self):
        page = {"alice": {"reads": 40, "differing": 0, "linesAtEnd": 100},
                "bob": {"reads": 31, "differing": 0, "linesAtEnd": 98}}
        table = figures_table.table([("chat", {"lobbyPage": page, "resets": 8, "resetsMetByHeldLines": 6,
                                               "resetHeldLines": 61}), ("match", {})])
        self.assertIn("| lobby page reads held against the chat / differing / lines at the end (each member) "
                      "| 40 / 0 / 100 ; 31 / 0 / 98 |  |", table)
        self.assertIn("| resets after a grant / met by held lines (held lines) | 8 / 6 (61) |  |", table)

    def test_pages_that_fail(self):
        parted = {"shown": 99, "expected": 100, "same": False, "partAt": 41}
        cases = [("never read", {"lobbyPageChecks": 0}),
                 ("a read that parted", {"lobbyPageMismatches": 1, "lobbyPageFirstMismatch": parted}),
                 ("parted at the end", {"lobbyPageAtEnd": parted}),
                 ("empty at the end", {"lobbyPageAtEnd": {"shown": 0, "expected": 0, "same": True}}),
                 ("not reported", {"lobbyPageAtEnd": None})]
        for name, values in cases:
            with self.subTest(name):
                problems = faultfigures.lobby_page_account({"alice": self.report(**values), "bob": self.report()})[1]
                self.assertTrue(problems)
                self.assertTrue(all(p.startswith("alice: ") for p in problems))


class PrivatePages(unittest.TestCase):
    def test_each_members_lines_once_in_order_and_nothing_else(self):
        expected = {"alice": 3, "bob": 2}
        good = ["P-alice-0", "P-bob-0", "P-alice-1", "P-alice-2", "P-bob-1"]
        self.assertEqual(faultfigures.page_tokens(good, "alice", "bob", expected), [])
        for name, tokens in (("missing", good[:-1]), ("twice", good + ["P-bob-1"]),
                             ("out of order", ["P-alice-1", "P-alice-0"] + good[3:] + ["P-bob-0"]),
                             ("foreign", good + ["P-carol-0"])):
            with self.subTest(name):
                self.assertTrue(faultfigures.page_tokens(tokens, "alice", "bob", expected))


if __name__ == "__main__":
    unittest.main()
