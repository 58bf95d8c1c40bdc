#!/usr/bin/env python3
"""The fault run's comparison of two members' digest logs: what must pass
and what must not (a digest that differs, a game message lost or taken
twice, a line that is not an exchange)."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from faultrun import compare_digest_logs, same_saved_state  # noqa: E402


def log(entries):
    return "".join("%d %d %d %s\n" % (c1 + c2, c1, c2, digest) for c1, c2, digest in entries)


# A match of alternating moves: chair 1 sends, chair 2 answers.
def exchanges(moves):
    out = []
    for n in range(moves):
        out.append((n + 1, n, "d%da" % n))
        out.append((n + 1, n + 1, "d%db" % n))
    return out


class CompareDigestLogs(unittest.TestCase):
    def test_the_same_log_on_both_sides_agrees(self):
        text = log(exchanges(30))
        figures, problems = compare_digest_logs(text, text)
        self.assertEqual(problems, [])
        self.assertEqual(figures["exchangesBothLogged"], 60)
        self.assertEqual(figures["final"], "d29b")

    def test_exchanges_only_one_side_settled_on_are_left_aside(self):
        both = exchanges(30)
        # The second side took two of the first's messages in one after the
        # other: it logged a state between them that the first never stood in.
        extra = both[:10] + [(both[9][0] + 1, both[9][1], "between")] + both[10:]
        first, second = log(both), log(extra)
        figures, problems = compare_digest_logs(first, second)
        self.assertEqual(problems, [])
        self.assertEqual(figures["lines"], [60, 61])
        self.assertEqual(figures["exchangesBothLogged"], 60)

    def test_a_differing_digest_fails(self):
        both = exchanges(30)
        other = list(both)
        c1, c2, _ = other[17]
        other[17] = (c1, c2, "elsewhere")
        figures, problems = compare_digest_logs(log(both), log(other))
        self.assertEqual(figures["differing"], 1)
        self.assertTrue(any("differ at 1 exchanges" in p for p in problems), problems)

    def test_a_lost_message_fails(self):
        both = exchanges(30)
        # From the 21st line on, the second side never took in one of chair
        # 1's messages: its counts stay one behind.
        lost = both[:20] + [(c1 - 1, c2, d) for c1, c2, d in both[20:]]
        _, problems = compare_digest_logs(log(both), log(lost))
        self.assertTrue(any("end on" in p for p in problems), problems)

    def test_a_message_taken_twice_fails(self):
        both = exchanges(30)
        doubled = both[:20] + [(c1, c2 + 1, d) for c1, c2, d in both[20:]]
        _, problems = compare_digest_logs(log(both), log(doubled))
        self.assertTrue(any("end on" in p for p in problems), problems)

    def test_the_same_end_with_a_different_history_fails(self):
        both = exchanges(30)
        # The logs meet at the end, but over the match they told of
        # different states at the same exchanges.
        other = [(c1, c2, d if i % 5 else d + "x") for i, (c1, c2, d) in enumerate(both)]
        other[-1] = both[-1]
        _, problems = compare_digest_logs(log(both), log(other))
        self.assertTrue(any("differ at" in p for p in problems), problems)

    def test_a_line_that_is_not_an_exchange_fails(self):
        text = log(exchanges(30))
        broken = text + "7 3 3 d\n" + "garbage\n"
        _, problems = compare_digest_logs(text, broken)
        self.assertEqual(len([p for p in problems if "not an exchange" in p]), 2)

    def test_an_empty_log_fails(self):
        _, problems = compare_digest_logs(log(exchanges(30)), "")
        self.assertIn("a digest log is empty", problems)

    def test_too_few_shared_exchanges_fail(self):
        text = log(exchanges(3))
        _, problems = compare_digest_logs(text, text)
        self.assertTrue(any("only 6 exchanges" in p for p in problems), problems)


class SameSavedState(unittest.TestCase):
    """A player's last save against his final record: only the opponent's
    buttons, which his button message sets without a save, may differ."""

    def test_cases(self):
        record = bytes(range(256)) * 10
        def changed(offset, value):
            block = bytearray(record)
            block[offset] = value
            return block.hex()
        cases = [
            ("the same record", record.hex(), True),
            ("the opponent's buttons only", changed(68, 0), True),
            ("the own buttons", changed(67, 0), False),
            ("a score", changed(170, 99), False),
            ("the phase", changed(0, 30), False),
            ("a shorter record", record[:-1].hex(), False),
        ]
        for name, saved, same in cases:
            with self.subTest(name):
                self.assertEqual(same_saved_state(saved, record.hex()), same)
        self.assertFalse(same_saved_state(None, record.hex()))


if __name__ == "__main__":
    unittest.main()
