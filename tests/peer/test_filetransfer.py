"""Tests of the member's side of file transfers: its own piece cutting and
its reading of a piece's shape."""

import os
import random
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zanpeer import ScriptFailure, cmd_file_piece  # noqa: E402
from zanpeer.codec import Command  # noqa: E402
from zanpeer.filetransfer import MAX_PIECE, piece_fields, split_pieces  # noqa: E402
from zanpeer.names import EngineCmd  # noqa: E402


class SplitPieces(unittest.TestCase):
    def test_pieces_fit_and_rebuild_the_file(self):
        rng = random.Random(5)
        cases = {
            "random": bytes(rng.randrange(256) for _ in range(200 * 1024)),
            "zeros": bytes(1 << 20),
            "text": b" ".join(rng.choice([b"crib", b"peg", b"nobs", b"go"]) for _ in range(40000)),
            "one byte": b"x",
        }
        for name, data in cases.items():
            with self.subTest(name):
                pieces = split_pieces(data)
                self.assertEqual(b"".join(pieces), data)
                for piece in pieces:
                    self.assertTrue(piece)
                    self.assertLessEqual(len(zlib.compress(piece)), MAX_PIECE)
        # What compresses into one piece goes as one.
        self.assertEqual(len(split_pieces(cases["zeros"])), 1)
        self.assertGreater(len(split_pieces(cases["random"])), 6)

    def test_empty_file_has_no_pieces(self):
        self.assertEqual(split_pieces(b""), [])


class PieceFields(unittest.TestCase):
    def test_reads_a_piece(self):
        packed = zlib.compress(b"hello")
        cmd = cmd_file_piece("deck.bin", packed, -5, 10, 5, 5, 2)
        self.assertEqual(piece_fields(cmd), ("deck.bin", 2, 10, 5, 5, -5, packed))

    def test_refuses_other_shapes(self):
        packed = zlib.compress(b"hello")
        bad = [
            Command(EngineCmd.FilePiece, shorts=[0], longs=[10, 5], long64s=[1], buffers=[b"a\0", packed]),
            Command(EngineCmd.FilePiece, shorts=[0], longs=[10, 5, 5], long64s=[1], buffers=[b"a\0"]),
            Command(EngineCmd.FilePiece, longs=[10, 5, 5], long64s=[1], buffers=[b"a\0", packed]),
            Command(EngineCmd.FilePiece, shorts=[0], longs=[10, 5, 5], long64s=[1], buffers=[b"a", packed]),
            Command(EngineCmd.FilePiece, shorts=[0], longs=[10, 5, 5], long64s=[1], buffers=[b"a\0b\0", packed]),
        ]
        for cmd in bad:
            with self.subTest(cmd=cmd):
                with self.assertRaises(ScriptFailure):
                    piece_fields(cmd)


if __name__ == "__main__":
    unittest.main()
