"""Tests of the friends server's side: its events carry their items where
the protocol puts them, and its request reader refuses any other shape."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zanpeer.codec import Command, cmd_from_signature, cmd_simple, parse_signature  # noqa: E402
from zanpeer.friendsevents import EVENTS, REQUESTS, event, read_request  # noqa: E402
from zanpeer.names import ServerCmd  # noqa: E402


class FriendsEventsTest(unittest.TestCase):
    def test_friend_added_items_by_kind(self):
        # 2S3L3W: nick, group; owner, friend, permits; status, sort order, icon.
        cmd = event(ServerCmd.FriendAdded, "bob", "Pals", 1, 2, 3, 4, 5, 6)
        self.assertEqual(cmd.buffers, [b"bob\0", b"Pals\0"])
        self.assertEqual(cmd.longs, [1, 2, 3])
        self.assertEqual(cmd.shorts, [4, 5, 6])

    def test_chat_line_carries_its_date_as_a_64_bit_item(self):
        cmd = event(ServerCmd.FriendsChat, "bob", "hi", 1765000000, 0x99, 7, 0xF00, 3, 4)
        self.assertEqual(cmd.long64s, [1765000000])
        self.assertEqual(cmd.longs, [0x99, 7, 0xF00])

    def test_requests_read_back(self):
        cases = [
            (cmd_from_signature(ServerCmd.Add2Convo, "SLW", "bob", 0x99, 0xFFFE), ["bob", 0x99, 0xFFFE]),
            (cmd_from_signature(ServerCmd.DeleteAll, "2L", 0x1234, 4), [0x1234, 4]),
            (cmd_simple(ServerCmd.BatchEnd), []),
        ]
        for cmd, items in cases:
            with self.subTest(number=hex(cmd.number)):
                self.assertEqual(read_request(cmd), (cmd.number, items))

    def test_requests_of_another_shape_are_refused(self):
        wrong = [
            cmd_from_signature(ServerCmd.AddFriend, "2SL", "bob", "Pals", 1),  # an extra long
            cmd_from_signature(ServerCmd.RemoveFriendId, "2L", 7, 8),               # two ids where one goes
            cmd_from_signature(ServerCmd.BatchStart, "L", 1),                   # a bracket with an item
            Command(0x999),                                      # not a friends request
        ]
        for cmd in wrong:
            with self.subTest(number=hex(cmd.number)):
                with self.assertRaises(ValueError):
                    read_request(cmd)

    def test_every_signature_is_well_formed(self):
        # A mistyped signature would only show when a script first used it.
        for table in (EVENTS, REQUESTS):
            for number, sig in table.items():
                with self.subTest(number=hex(number), sig=sig):
                    if sig:
                        self.assertEqual(cmd_from_signature(number, sig, *self.sample(sig)).number, number)

    @staticmethod
    def sample(sig):
        return ["x" if letter == "S" else 1 for letter, _ in parse_signature(sig)]


if __name__ == "__main__":
    unittest.main()
