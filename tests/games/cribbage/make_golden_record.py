#!/usr/bin/env python3
"""Writes golden_record.bin: one 2,524-byte game-state record laid out field
by field from the wire layout (little-endian), independently of the C++
structure that the record test reads it into. Every byte that no field below
sets carries a pattern, so reserved bytes must survive the round trip too."""
import os
import struct

SIZE = 2524
buf = bytearray(((i * 7 + 3) & 0xFF) for i in range(SIZE))


def put(offset, fmt, *values):
    struct.pack_into("<" + fmt, buf, offset, *values)


put(0, "i", 28)             # myPhase
put(4, "i", 29)             # opponentPhase
put(12, "I", 0x1049)        # optionFlags
put(16, "B", 1)             # turnPending
put(20, "i", -52)           # timeoutOfferValue
nick = b"Golden*Nick"
put(24, "28s", nick)        # saverNick, zero-padded
put(56, "B", 1)             # restorable
put(60, "i", 3)             # moveTimerMinutes
put(66, "B", 121)           # pointsToWin
put(69, "8B", 2, 7, 13, 22, 40, 53, 0xFF, 0xFF)  # myHand
put(113, "B", 6)            # myCardCount
put(114, "52B", *range(53, 1, -1))               # deck
put(166, "B", 51)           # deckCount
put(167, "B", 3)            # matchTargetByte
put(170, "6B", 45, 38, 40, 30, 1, 0)             # scoreBytes
put(194, "B", 42)           # starterCard
line = b" 2 : Fifteen two"
put(196, "35s", line)       # myPegLines[0]
put(896, "B", 1)            # myPegLineCount
put(1948 + 14 * 35, "35s", b"last line of the third list")  # showLinesC[14]
put(2475, "B", 15)          # showLineCountC
put(2502, "2B", 9, 10)      # myCribPair
put(2504, "B", 26)          # deckPosition

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden_record.bin"), "wb") as f:
    f.write(bytes(buf))
