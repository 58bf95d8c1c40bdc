"""Tests of the peer's codec against the protocol's own byte examples and
boundary cases, plus seal/open round trips and damaged input."""

import binascii
import os
import random
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zanpeer import codec  # noqa: E402
from zanpeer.codec import (Command, Negot, Packet, ParseError, SignatureMismatch,  # noqa: E402
                           cmd_from_signature, unpack_signature)
from zanpeer.names import Address, ServerCmd, Version  # noqa: E402

SALT = "TSALT1"
VERSIONS = (3, 4, 5, 6, 7, 8)


def h(text):
    return bytes.fromhex(text.replace(" ", ""))


def reference_x25(data):
    """CRC-16/X-25 through the standard library's non-reflected CCITT CRC:
    reflect every input byte, run it, reflect the result, complement."""
    def reflect(value, bits):
        return int(format(value, "0%db" % bits)[::-1], 2)
    crc = binascii.crc_hqx(bytes(reflect(b, 8) for b in data), 0xFFFF)
    return reflect(crc, 16) ^ 0xFFFF


def sample_commands():
    return [cmd_from_signature(ServerCmd.WhereIs, "SL", "ab", 7),
            Command(3, shorts=[1, 0xFFFF], long64s=[1 << 63], floats=[codec.float_bits(1.5)],
                    doubles=[codec.double_bits(-2.25)], buffers=[b"", b"\x00\xff"])]


def sample_packet(version, key=0, **fields):
    values = dict(version=version, key=key, sender=0x01020304, dest=0x90000000, date=1700000000,
                  time=43200000, commands=sample_commands(), negots=[codec.negot_ack()], last_crc=0x1111)
    if version >= Version.Numbered:
        values.update(pac_num=9, sig_ack=0xABCD0008)
    values.update(fields)
    return Packet(**values)


class ChecksumTest(unittest.TestCase):
    def test_check_values(self):
        for data, value in [(b"123456789", 0x6E90), (b"abc", 0x259E), (b"", 0)]:
            with self.subTest(data=data):
                self.assertEqual(codec.crc16(data), value)

    def test_is_x25_with_its_bytes_exchanged(self):
        rng = random.Random(5)
        for n in (1, 2, 7, 64, 1000):
            data = bytes(rng.randrange(256) for _ in range(n))
            std = reference_x25(data)
            self.assertEqual(codec.crc16(data), ((std & 0xFF) << 8) | (std >> 8))

    def test_checksum_field_is_written_big_endian_over_the_body(self):
        buf = sample_packet(8).seal(SALT)
        crc = codec.crc16(bytes(buf[66:]))
        self.assertEqual(bytes(buf[36:38]), struct.pack(">H", crc))
        self.assertEqual(codec.buf_signature(buf), (crc << 16) | 9)


class CommandBytesTest(unittest.TestCase):
    CASES = [
        # name, command, exact bytes
        ("SL example: longs travel before the string", cmd_from_signature(ServerCmd.WhereIs, "SL", "ab", 7),
         "00 00 00 17 02 15 00 22 00 01 00 00 00 07 00 01 00 00 00 03 61 62 00"),
        ("command without items", codec.cmd_simple(5), "00 00 00 08 00 05 00 00"),
        ("absent string is an empty buffer", cmd_from_signature(9, "S", None),
         "00 00 00 0e 00 09 00 20 00 01 00 00 00 00"),
        ("every kind in kind order", Command(1, shorts=[0x0102], longs=[0x03040506], long64s=[0x0708090A0B0C0D0E],
                                             floats=[0x3FC00000], doubles=[0x4002000000000000], buffers=[b"\xAA"]),
         "00 00 00 33 00 01 00 3f 00 01 01 02 00 01 03 04 05 06 00 01 07 08 09 0a 0b 0c 0d 0e"
         " 00 01 3f c0 00 00 00 01 40 02 00 00 00 00 00 00 00 01 00 00 00 01 aa"),
        ("explicit mask with an empty kind", Command(2, mask=0x02), "00 00 00 0a 00 02 00 02 00 00"),
    ]

    def test_exact_bytes_and_round_trip(self):
        for name, cmd, wire in self.CASES:
            with self.subTest(name):
                self.assertEqual(cmd.pack(), h(wire))
                self.assertEqual(cmd.size(), len(h(wire)))
                parsed, length = codec.parse_command(h(wire), 0, len(h(wire)))
                self.assertEqual((parsed, length), (cmd, len(h(wire))))

    def test_ten_and_eleven_shorts(self):
        for count in (10, 11):
            wire = Command(1, shorts=list(range(count))).pack()
            self.assertEqual(wire[8:10], struct.pack(">H", count))
            self.assertEqual(len(wire), 10 + 2 * count)

    def test_bounded_and_strict_parsing(self):
        three_longs = Command(4, longs=[1, 2, 3]).pack()
        cases = [
            ("declared 30, 20 present", h("00 00 00 1e 00 01 00 00") + bytes(12), 20),
            ("fewer than 8 bytes", h("00 00 00 08 00 01 00"), 7),
            ("three longs, bytes end after two", three_longs, len(three_longs) - 4),
            ("length larger than the sections", h("00 00 00 0c 00 01 00 00 00 00 00 00"), 12),
            ("length smaller than the sections", h("00 00 00 08 00 01 00 01 00 01 00 05"), 12),
            ("unknown mask bit", h("00 00 00 08 00 01 00 40"), 8),
            ("buffer size past the end", h("00 00 00 0e 00 01 00 20 00 01 00 00 00 09"), 14),
        ]
        for name, data, limit in cases:
            with self.subTest(name):
                with self.assertRaises(ParseError):
                    codec.parse_command(data, 0, limit)

    def test_mask_bit_with_zero_count_is_accepted(self):
        cmd, _ = codec.parse_command(h("00 00 00 0a 00 07 00 02 00 00"), 0, 10)
        self.assertEqual((cmd.effective_mask, cmd.longs), (0x02, []))

    def test_items_outside_the_mask_are_refused_when_packing(self):
        with self.assertRaises(ValueError):
            Command(1, longs=[1], mask=0x01).pack()


class NegotBytesTest(unittest.TestCase):
    def test_exact_bytes(self):
        cases = [
            (codec.negot_nack(), "00 03 20"),
            (codec.negot_ack(), "00 03 10"),
            (codec.negot_hello(0x11223344), "00 07 01 11 22 33 44"),
            (Negot(codec.HELLO | codec.REPLY, 0x01020304, 0x05060708, 0x090A0B0C),
             "00 0f 03 01 02 03 04 05 06 07 08 09 0a 0b 0c"),
        ]
        for negot, wire in cases:
            with self.subTest(wire):
                self.assertEqual(negot.pack(), h(wire))
                self.assertEqual(codec.parse_negot(h(wire), 0, len(h(wire))), (negot, len(h(wire))))

    def test_truncated_records(self):
        reply = h("00 0b 02 00 00 00 01 00 00 00 02")
        for name, data, offset, limit in [("one byte before the limit", reply, 10, 11),
                                          ("length 11 with 10 left", reply, 0, 10),
                                          ("length shorter than its flags", h("00 07 03 00 00 00 01"), 0, 7)]:
            with self.subTest(name):
                with self.assertRaises(ParseError):
                    codec.parse_negot(data, offset, limit)


class HeaderLayoutTest(unittest.TestCase):
    def test_field_offsets_per_version(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                p = Packet(version=version, key=0x0A0B0C0D, encrypt=False, sender=0x11111111,
                           dest=0x22222222, addr_type=0x33, date=-2, time=0x44444444, last_crc=0x5555,
                           pac_num=0x6666 if version >= Version.Numbered else 0,
                           sig_ack=0x77777777 if version >= Version.Numbered else 0)
                buf = p.seal(SALT)
                s = 5 if version >= Version.Numbered else 0
                body = {3: 51, 4: 51, 5: 51, 6: 55}.get(version, 66)
                self.assertEqual(bytes(buf[0:4]), h("52 0b 4c ee"))
                self.assertEqual(struct.unpack_from(">I", buf, 4)[0], len(buf))
                self.assertEqual(len(buf), body + 4)
                self.assertEqual((buf[8], buf[9]), (version, 0))
                self.assertEqual(struct.unpack_from(">IIBqI", buf, 10 + s),
                                 (0x11111111, 0x22222222, 0x33, -2, 0x44444444))
                self.assertEqual(struct.unpack_from(">H", buf, 49 + s)[0], 0x5555)
                self.assertEqual(codec.buf_command_start(buf), body)
                self.assertEqual(struct.unpack_from(">I", buf, len(buf) - 4)[0], len(buf))
                if version == Version.KeyInHeader:
                    self.assertEqual(struct.unpack_from(">I", buf, 51)[0], 0x0A0B0C0D)
                if version >= Version.Numbered:
                    self.assertEqual((buf[10], struct.unpack_from(">I", buf, 11)[0]), (66, 66))
                    self.assertEqual(struct.unpack_from(">IHI", buf, 56), (0x0A0B0C0D, 0x6666, 0x77777777))
                absent = ["headerEnd", "commandStart", "pacNum", "sigAck", "groups"]
                expected_absent = (absent + ["key"] if version < Version.KeyInHeader
                                   else absent if version == Version.KeyInHeader else [])
                self.assertEqual(codec.parse_packet(buf).header_json()["absent"], expected_absent)

    def test_nack_only_packet_of_75_bytes(self):
        buf = Packet(version=8, negots=[codec.negot_nack()]).seal(SALT)
        self.assertEqual(len(buf), 75)
        self.assertEqual(bytes(buf[0:11]), h("52 0b 4c ee 00 00 00 4b 08 02 42"))
        self.assertEqual(bytes(buf[11:15]), h("00 00 00 42"))
        self.assertEqual(bytes(buf[66:75]), h("00 01 00 03 20 00 00 00 4b"))
        self.assertEqual(codec.negot_only_flags(buf), codec.NACK)

    def test_negot_only_rule(self):
        cases = [
            ("one negot, no command, type 0", dict(negots=[codec.negot_ack()]), codec.ACK),
            ("a command added", dict(negots=[codec.negot_ack()], commands=[codec.cmd_simple(6)]), 0),
            ("two negots", dict(negots=[codec.negot_ack(), codec.negot_nack()]), 0),
            ("address type 1", dict(negots=[codec.negot_ack()], addr_type=Address.Room), 0),
            ("version 6", dict(negots=[codec.negot_ack()], version=6), 0),
            # Sender 0 and this destination put 55 where a v8 command start lies,
            # date 0 a zero where a v8 address type lies: still not negot-only.
            ("version 6 that looks negot-only at v8 offsets",
             dict(negots=[codec.negot_ack()], version=6, sender=0, dest=0x37000000, date=0), 0),
            ("enciphered", dict(negots=[codec.negot_nack()], key=77), codec.NACK),
        ]
        for name, fields, flags in cases:
            with self.subTest(name):
                p = Packet(**fields)
                self.assertEqual(codec.negot_only_flags(p.seal(SALT)), flags)
                self.assertEqual(p.negot_only(), flags)

    def test_group_list_layout(self):
        for groups, count_bytes, start in [([101, 102, 103], "00 00 00 03", 82), (None, "00 00 00 00", 70)]:
            with self.subTest(groups=groups):
                p = Packet(version=8, addr_type=Address.GroupList, groups=groups, commands=[codec.cmd_simple(1)])
                buf = p.seal(SALT)
                self.assertEqual(bytes(buf[66:70]), h(count_bytes))
                self.assertEqual(codec.buf_command_start(buf), start)
                if groups:
                    self.assertEqual([struct.unpack_from(">I", buf, o)[0] for o in (70, 74, 78)], groups)
                self.assertEqual(codec.parse_packet(buf).groups, groups)

    def test_signature(self):
        self.assertEqual(codec.signature(0x1234, 7, 8), 0x12340007)
        self.assertEqual(codec.signature(0x1234, 7, 5), 0x12340000)

    def test_header_refusals(self):
        v3 = Packet(version=3).seal(SALT)
        self.assertEqual(len(v3), 55)
        minimal = bytearray(v3[:51])
        struct.pack_into(">I", minimal, 4, 51)
        self.assertEqual(codec.check_header(minimal), 51)
        short = bytearray(minimal[:50])
        struct.pack_into(">I", short, 4, 50)
        v2 = bytearray(v3)
        v2[8] = 2
        bad_magic = bytearray(v3)
        bad_magic[3] ^= 1
        for name, data, text in [("50 bytes", short, "bad packet size 50"),
                                 ("version 2", v2, "unsupported protocol version 2"),
                                 ("magic", bad_magic, "bad magic")]:
            with self.subTest(name):
                with self.assertRaisesRegex(ParseError, text):
                    codec.check_header(data)


class KeystreamTest(unittest.TestCase):
    def test_group_bounds(self):
        cases = [
            # name, length, encryption start, groups
            ("v8, command start 66, L 78", 78, 72, [(72, 76)]),
            ("v8, command start 70, L 74", 74, 76, []),
            ("v5, L 100: last group cut", 100, 57, [(57 + 4 * i, min(61 + 4 * i, 100)) for i in range(11)]),
            ("v5, L 102: byte 101 in clear", 102, 57, [(57 + 4 * i, 61 + 4 * i) for i in range(11)]),
            ("v5, L 103: two bytes in clear", 103, 57, [(57 + 4 * i, 61 + 4 * i) for i in range(11)]),
            ("v5, L 101: every byte", 101, 57, [(57 + 4 * i, 61 + 4 * i) for i in range(11)]),
        ]
        for name, length, start, groups in cases:
            with self.subTest(name):
                self.assertEqual(codec.keystream_groups(length, start), groups)
                buf = bytearray(length)
                codec.apply_keystream(buf, length, start, 0x12345678, 0xBEEF, 5)
                covered = set(i for a, b in groups for i in range(a, b))
                self.assertTrue(all(buf[i] == 0 for i in range(length) if i not in covered))
        self.assertEqual(codec.keystream_groups(100, 57)[-1], (97, 100))

    def test_encryption_start(self):
        cases = [
            # name, packet, first enciphered byte
            ("version 3", Packet(version=3, key=1), 57),
            ("version 5", Packet(version=5, key=1), 57),
            ("version 6, body at 55", Packet(version=6, key=1), 57),
            ("version 8: command count and first length stay readable", Packet(version=8, key=1), 72),
            ("version 8 with two group ids", Packet(version=8, key=1, addr_type=Address.GroupList, groups=[1, 2]), 84),
        ]
        for name, packet, start in cases:
            with self.subTest(name):
                self.assertEqual(codec.encryption_start(packet.seal(SALT)), start)

    def test_words_and_the_missing_key_of_version_3(self):
        length, key, crc = 80, 0x01020304, 0x5AA5
        words = {}
        for version in (3, 4):
            buf = bytearray(length)
            codec.apply_keystream(buf, length, 72, key, crc, version)
            words[version] = [struct.unpack_from("<I", buf, o)[0] for o in (72, 76)]
        k0 = ((length + key + crc) * 0x512DEA48) & 0xFFFFFFFF
        k1 = (((k0 * 0x878D0C25) & 0xFFFFFFFF) ^ k0)
        self.assertEqual(words[3], [k0, k1])
        self.assertEqual(words[4], [k0, (k1 + key) & 0xFFFFFFFF])

    def test_sealed_body_is_enciphered_exactly_over_the_groups(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                clear = sample_packet(version, key=0xC0FFEE, encrypt=False).seal(SALT)
                ciphered = sample_packet(version, key=0xC0FFEE).seal(SALT)
                self.assertEqual(ciphered[9], clear[9] | codec.BM_ENCRYPTED)
                start = codec.encryption_start(ciphered)
                groups = codec.keystream_groups(len(ciphered), start)
                covered = set(i for a, b in groups for i in range(a, b))
                head = codec.Layout(version).digest
                for i in range(head + 16, len(ciphered)):
                    if i not in covered:
                        self.assertEqual(ciphered[i], clear[i], "byte %d" % i)
                self.assertNotEqual(bytes(ciphered[start:]), bytes(clear[start:]))


class SealOpenTest(unittest.TestCase):
    def test_round_trips(self):
        for version in VERSIONS:
            for key in (0, 0x9E3779B9):
                with self.subTest(version=version, key=key):
                    p = sample_packet(version, key=key)
                    buf = p.seal(SALT)
                    self.assertEqual(bool(buf[9] & codec.BM_ENCRYPTED), key != 0)
                    if not key:
                        plain = p.pack_plain()
                        self.assertEqual(bytes(buf[codec.buf_command_start(buf):]),
                                         bytes(plain[codec.buf_command_start(plain):]))
                    d = codec.decode(bytes(buf), SALT, key)
                    self.assertEqual((d.open_result, d.error), (0, None))
                    got = d.packet
                    self.assertEqual((got.commands, got.negots), (p.commands, p.negots))
                    self.assertEqual((got.sender, got.dest, got.date, got.time, got.last_crc),
                                     (p.sender, p.dest, p.date, p.time, p.last_crc))
                    self.assertEqual((got.pac_num, got.sig_ack), (p.pac_num, p.sig_ack))
                    self.assertEqual(got.key, key if version >= Version.KeyInHeader else 0)

    def test_damage_gives_the_matching_result(self):
        def flip(offset):
            def damage(buf):
                buf[offset if offset >= 0 else len(buf) + offset] ^= 0x04
                return buf
            return damage

        def truncate_below_command_start(buf):
            out = bytearray(buf[:60])
            struct.pack_into(">I", out, 11, 82)
            return out

        def rewrite_body_and_checksum(buf, version):
            # Unenciphered only: change the body and put its true checksum in
            # the field; the digest covers that field and must still object.
            buf[len(buf) - 7] ^= 0x04
            start = codec.buf_command_start(buf)
            struct.pack_into(">H", buf, codec.Layout(version).checksum, codec.crc16(bytes(buf[start:])))
            return buf

        cases = [
            # name, versions, damage, result
            ("body with its new checksum", VERSIONS, rewrite_body_and_checksum, codec.OPEN_BAD_DIGEST),
            ("header bit (sender)", VERSIONS, lambda b, v: flip(12 if v < 7 else 17)(b), codec.OPEN_BAD_DIGEST),
            ("digest byte", VERSIONS, lambda b, v: flip(codec.Layout(v).digest + 15)(b), codec.OPEN_BAD_DIGEST),
            ("body bit", VERSIONS, lambda b, v: flip(-7)(b), codec.OPEN_BAD_CHECKSUM),
            ("checksum field", VERSIONS, lambda b, v: flip(codec.Layout(v).checksum)(b), codec.OPEN_BAD_CHECKSUM),
            ("last checksum (outside the sealed ranges)", VERSIONS,
             lambda b, v: flip(codec.Layout(v).last_crc)(b), codec.OPEN_OK),
            ("packet number and acknowledgement", (7, 8),
             lambda b, v: flip(61)(flip(65)(b)), codec.OPEN_OK),
            ("shorter than the body start", (3, 6), lambda b, v: b[:50], codec.OPEN_TOO_SHORT),
            ("shorter than the command start", (8,), lambda b, v: truncate_below_command_start(b),
             codec.OPEN_TOO_SHORT),
        ]
        for name, versions, damage, result in cases:
            for version in versions:
                for key in (0, 0x13579BDF) if damage is not rewrite_body_and_checksum else (0,):
                    with self.subTest(name, version=version, key=key):
                        buf = damage(bytearray(sample_packet(version, key=key).seal(SALT)), version)
                        self.assertEqual(codec.open_packet(buf, SALT, key), result)

    def test_group_list_is_digested(self):
        buf = Packet(version=8, addr_type=Address.GroupList, groups=[5, 6]).seal(SALT)
        buf[73] ^= 1
        self.assertEqual(codec.open_packet(buf, SALT), codec.OPEN_BAD_DIGEST)

    def test_wrong_salt_fails_the_digest(self):
        buf = sample_packet(8).seal(SALT)
        self.assertEqual(codec.open_packet(bytearray(buf), "OTHER1"), codec.OPEN_BAD_DIGEST)

    def test_key_source_by_version(self):
        for version in VERSIONS:
            with self.subTest(version=version):
                buf = sample_packet(version, key=0x2468ACE0).seal(SALT)
                # From version 6 the packet's own key field wins over the connection's key.
                expected = codec.OPEN_OK if version >= Version.KeyInHeader else codec.OPEN_BAD_CHECKSUM
                self.assertEqual(codec.open_packet(bytearray(buf), SALT, 0x11111111), expected)

    def test_damaged_input_never_escapes_as_another_error(self):
        rng = random.Random(11)
        for version in VERSIONS:
            for key in (0, 0x600DF00D):
                sealed = bytes(sample_packet(version, key=key,
                                             addr_type=Address.GroupList if version >= Version.Numbered else 0,
                                             groups=[1, 2] if version >= Version.Numbered else None).seal(SALT))
                for _ in range(150):
                    buf = bytearray(sealed)
                    for _ in range(rng.randrange(1, 4)):
                        buf[rng.randrange(len(buf))] = rng.randrange(256)
                    if rng.random() < 0.3:
                        buf = buf[:rng.randrange(len(buf))]
                    d = codec.decode(bytes(buf), SALT, key)
                    self.assertTrue(d.packet is not None or d.error)
                    for strict in (True, False):
                        try:
                            codec.parse_packet(buf, strict)
                        except ParseError:
                            pass


class PacketParseTest(unittest.TestCase):
    def reseal(self, plain):
        buf = bytearray(plain)
        codec.seal(buf, SALT, 0)
        return buf

    def test_strict_refusals(self):
        good = sample_packet(8).pack_plain()

        def trailer(buf):
            struct.pack_into(">I", buf, len(buf) - 4, len(buf) + 1)

        def header_end(buf):
            buf[10] = 65

        def command_start(buf):
            struct.pack_into(">I", buf, 11, 70)

        def bitmask(buf):
            buf[9] |= 0x40

        for name, damage, text in [("trailer", trailer, "trailer"), ("header end", header_end, "header end"),
                                   ("command start", command_start, "command start"),
                                   ("bitmask", bitmask, "unknown bits")]:
            with self.subTest(name):
                buf = bytearray(good)
                damage(buf)
                with self.assertRaisesRegex(ParseError, text):
                    codec.parse_packet(self.reseal(buf))

    def test_group_address_needs_version_7(self):
        with self.assertRaises(ValueError):
            Packet(version=6, addr_type=Address.GroupList).pack_plain()


class SignatureTest(unittest.TestCase):
    CASES = [
        # signature, items, shorts, longs, long64s, buffers, mask
        ("SL", ["ab", 7], [], [7], [], [b"ab\0"], 0x22),
        ("2SX2LW", ["n", "p", 1 << 40, 2, 3, 4], [4], [2, 3], [1 << 40], [b"n\0", b"p\0"], 0x27),
        ("S", [None], [], [], [], [b""], 0x20),
        ("AL", [[]], [], [], [], [], 0x00),
        ("AL", [[5, 6]], [], [5, 6], [], [], 0x02),
        ("3LAL", [1, 2, 3, [4]], [], [1, 2, 3, 4], [], [], 0x02),
        ("LALW", [1, [2, 3], 9], [9], [1, 2, 3], [], [], 0x03),
        ("AL2WAW", [[1], 2, 3, [4, 5]], [2, 3, 4, 5], [1], [], [], 0x03),
        ("SAS2L", ["s", ["a", "b"], 1, 2], [], [1, 2], [], [b"s\0", b"a\0", b"b\0"], 0x22),
        ("2SASAL3W", ["x", "y", ["z"], [7, 8], 1, 2, 3], [1, 2, 3], [7, 8], [], [b"x\0", b"y\0", b"z\0"], 0x23),
        ("3SAS2AL5W", ["a", "b", "c", ["d"], [1, 2], [3, 4, 5], 10, 11, 12, 13, 14],
         [10, 11, 12, 13, 2, 3, 14], [1, 2, 3, 4, 5], [], [b"a\0", b"b\0", b"c\0", b"d\0"], 0x23),
        ("ASL2AL", [["u", "v"], 9, [1], [2, 3]], [1, 2], [9, 1, 2, 3], [], [b"u\0", b"v\0"], 0x23),
        ("B2LW", [b"\x00\x01", 1, 2, 3], [3], [1, 2], [], [b"\x00\x01"], 0x23),
        ("BS3L", [b"\xff", "name", 1, 2, 3], [], [1, 2, 3], [], [b"\xff", b"name\0"], 0x22),
        ("BAL3W", [b"", [4], 1, 2, 3], [1, 2, 3], [4], [], [b""], 0x23),
    ]

    def test_placement_and_strict_reading(self):
        for sig, items, shorts, longs, long64s, buffers, mask in self.CASES:
            with self.subTest(sig, items=items):
                cmd = cmd_from_signature(0x42, sig, *items)
                self.assertEqual((cmd.shorts, cmd.longs, cmd.long64s, cmd.buffers, cmd.effective_mask),
                                 (shorts, longs, long64s, buffers, mask))
                parsed, _ = codec.parse_command(cmd.pack(), 0, cmd.size())
                self.assertEqual(unpack_signature(parsed, sig, 0x42), items)

    def test_file_transfer_commands(self):
        denied = codec.cmd_file_transfer_denied("f.txt", True)
        self.assertEqual((denied.number, denied.longs, denied.effective_mask), (7, [27], 0x22))
        self.assertEqual(codec.cmd_file_transfer_denied("f.txt", False).longs, [26])
        piece = codec.cmd_file_piece("f.txt", b"zz", 1234, 100, 50, 60, 1)
        self.assertEqual((piece.number, piece.effective_mask, len(piece.buffers), len(piece.longs)),
                         (27, 0x27, 2, 3))

    def test_mismatches(self):
        sl_with_short = cmd_from_signature(ServerCmd.WhereIs, "SL", "ab", 7)
        sl_with_short.shorts = [1]
        unterminated = Command(ServerCmd.WhereIs, longs=[7], buffers=[b"ab"])
        cases = [("extra short (mask 0x23)", sl_with_short, "SL", ServerCmd.WhereIs),
                 ("other number", cmd_from_signature(0x216, "SL", "ab", 7), "SL", ServerCmd.WhereIs),
                 ("one long for 2L", Command(1, longs=[1]), "2L", 1),
                 ("string without NUL", unterminated, "SL", ServerCmd.WhereIs),
                 ("array counts do not add up", Command(1, shorts=[1, 1], longs=[9, 1], buffers=[b"a\0"]),
                  "ASL2AL", 1)]
        for name, cmd, sig, number in cases:
            with self.subTest(name):
                with self.assertRaises(SignatureMismatch):
                    unpack_signature(cmd, sig, number)

    def test_bad_signatures(self):
        for sig, args in [("Q", [1]), ("2", []), ("AX", [[1]]), ("SL", ["only one"])]:
            with self.subTest(sig):
                with self.assertRaises(ValueError):
                    cmd_from_signature(1, sig, *args)


if __name__ == "__main__":
    unittest.main()
