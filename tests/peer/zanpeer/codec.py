"""Wire codec of the site's packet protocol, written for the test peer.

Everything here works on plain bytes/bytearray so that a test can build a
packet, seal it, damage it on purpose and parse what the client sent, with
every read bounded by the bytes actually present.

Integers on the wire are big-endian; floats and doubles travel as IEEE 754
bit patterns and are kept here as those bit patterns (ints), so that NaNs and
signed zeros compare exactly.
"""

import hashlib
import struct

from .names import Address, EngineCmd, Version

MAGIC = 0x520B4CEE
DEFAULT_SALT = "TSALT1"
CLIENT_VERSION = Version.MachineIdText

# Bitmask of the packet header.
BM_COMMANDS = 0x01
BM_NEGOTS = 0x02
BM_ENCRYPTED = 0x08
BM_KNOWN = BM_COMMANDS | BM_NEGOTS | BM_ENCRYPTED

# Flags of a handshake record (negot).
HELLO = 0x01
REPLY = 0x02
ACK = 0x10
NACK = 0x20
NEGOT_KNOWN = HELLO | REPLY | ACK | NACK

# Address type whose low four bits mean "a group list follows the header".
GROUP_ADDRESS = Address.GroupList

MIN_PACKET = 51
PACKET_NUMBER_MAX = 65533

OPEN_OK = 0
OPEN_BAD_CHECKSUM = -1
OPEN_BAD_DIGEST = -2
OPEN_TOO_SHORT = -3
OPEN_RESULT_NAMES = {
    OPEN_OK: "ok",
    OPEN_BAD_CHECKSUM: "checksum mismatch",
    OPEN_BAD_DIGEST: "digest mismatch",
    OPEN_TOO_SHORT: "shorter than its command start",
}

_U32 = 0xFFFFFFFF
_KEYSTREAM_SEED = 0x512DEA48
_KEYSTREAM_STEP = 0x878D0C25


class ParseError(ValueError):
    """The bytes are not a well-formed packet, command or negot."""


class SignatureMismatch(ValueError):
    """A command does not have the shape its signature letters describe."""


# ---------------------------------------------------------------------------
# Big-endian helpers. Readers raise ParseError instead of reading past the end.

def be16(value):
    return struct.pack(">H", value & 0xFFFF)


def be32(value):
    return struct.pack(">I", value & _U32)


def be64(value):
    return struct.pack(">Q", value & 0xFFFFFFFFFFFFFFFF)


def _need(data, offset, size, what):
    if offset < 0 or offset + size > len(data):
        raise ParseError("%s at offset %d needs %d bytes, only %d present"
                         % (what, offset, size, max(0, len(data) - offset)))


def read16(data, offset, what="u16"):
    _need(data, offset, 2, what)
    return struct.unpack_from(">H", data, offset)[0]


def read32(data, offset, what="u32"):
    _need(data, offset, 4, what)
    return struct.unpack_from(">I", data, offset)[0]


def read64(data, offset, what="u64"):
    _need(data, offset, 8, what)
    return struct.unpack_from(">Q", data, offset)[0]


def write16(buf, offset, value):
    struct.pack_into(">H", buf, offset, value & 0xFFFF)


def write32(buf, offset, value):
    struct.pack_into(">I", buf, offset, value & _U32)


def float_bits(value):
    """IEEE 754 single bit pattern of a Python float."""
    return struct.unpack(">I", struct.pack(">f", value))[0]


def double_bits(value):
    return struct.unpack(">Q", struct.pack(">d", value))[0]


def bits_float(bits):
    return struct.unpack(">f", struct.pack(">I", bits))[0]


def bits_double(bits):
    return struct.unpack(">d", struct.pack(">Q", bits))[0]


# ---------------------------------------------------------------------------
# Checksum, digest, keystream

def crc16(data):
    """CRC-16/X-25 with its two result bytes exchanged, as the packets carry it."""
    if not data:
        return 0
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            if crc & 1:
                crc = (crc >> 1) ^ 0x8408
            else:
                crc >>= 1
    crc ^= 0xFFFF
    return ((crc & 0xFF) << 8) | (crc >> 8)


def salt_bytes(salt):
    raw = salt.encode("ascii") if isinstance(salt, str) else bytes(salt)
    if len(raw) != 6:
        raise ValueError("the digest salt must be exactly 6 ASCII characters, got %r" % (salt,))
    return raw


class Layout:
    """Offsets of the header fields for one protocol version.

    Fields a version does not have are None: below 7 there is no header end,
    command start field, packet number, signature acknowledgement or group
    list; below 6 there is no key field either.
    """

    def __init__(self, version):
        self.version = version
        shift = 5 if version >= Version.Numbered else 0
        self.sender = 10 + shift
        self.dest = 14 + shift
        self.addr_type = 18 + shift
        self.date = 19 + shift
        self.time = 27 + shift
        self.checksum = 31 + shift
        self.digest = 33 + shift
        self.last_crc = 49 + shift
        if version >= Version.Numbered:
            self.header_size = 66
            self.header_end = 10
            self.command_start = 11
            self.key = 56
            self.pac_num = 60
            self.sig_ack = 62
        else:
            self.header_size = 55 if version == Version.KeyInHeader else 51
            self.header_end = None
            self.command_start = None
            self.key = 51 if version == Version.KeyInHeader else None
            self.pac_num = None
            self.sig_ack = None

    def absent_fields(self):
        """Names (as in the JSON forms) of the header fields this version lacks."""
        names = []
        if self.header_end is None:
            names += ["headerEnd", "commandStart", "pacNum", "sigAck", "groups"]
        if self.key is None:
            names.append("key")
        return names


def is_group_address(addr_type):
    return (addr_type & 0x0F) == GROUP_ADDRESS


def _byte(buf, offset, what):
    _need(buf, offset, 1, what)
    return buf[offset]


def buf_command_start(buf):
    version = _byte(buf, 8, "version")
    if version < Version.KeyInHeader:
        return 51
    if version == Version.KeyInHeader:
        return 55
    return read32(buf, 11, "command start")


def encryption_start(buf):
    version = _byte(buf, 8, "version")
    if version < Version.Numbered:
        return 57
    return buf_command_start(buf) + 6


def keystream_groups(length, start):
    """The byte ranges [a, b) the cipher touches for a packet of `length` bytes.

    Group i starts at start + 4i while i < length//4 - start//4; a group that
    would reach past the packet is cut at its end (only below version 7,
    where the start is 57 and not word aligned).
    """
    count = length // 4 - start // 4
    return [(start + 4 * i, min(start + 4 * i + 4, length)) for i in range(max(count, 0))]


def apply_keystream(buf, length, start, key, checksum, version):
    """XOR the keystream over buf in place; the same call enciphers and deciphers."""
    k = ((length + key + checksum) * _KEYSTREAM_SEED) & _U32
    for a, b in keystream_groups(length, start):
        word = k.to_bytes(4, "little")
        for i in range(a, b):
            buf[i] ^= word[i - a]
        k = ((k * _KEYSTREAM_STEP) & _U32) ^ k
        if version != Version.Oldest:
            k = (k + key) & _U32


def digest(salt, buf):
    """Keyed MD5 over the salt, the header up to the digest field and, from
    version 7, the bytes between the header end and the command start."""
    version = _byte(buf, 8, "version")
    layout = Layout(version)
    _need(buf, 0, layout.digest, "digested header")
    md5 = hashlib.md5()
    md5.update(salt_bytes(salt))
    md5.update(bytes(buf[0:layout.digest]))
    if version >= Version.Numbered:
        header_end = buf[10]
        command_start = read32(buf, 11, "command start")
        if header_end != 0 and command_start > header_end:
            _need(buf, header_end, command_start - header_end, "digested group list")
            md5.update(bytes(buf[header_end:command_start]))
    return md5.digest()


def seal(buf, salt, key):
    """Fill checksum and digest and encipher the body when bit 0x08 is set.

    `buf` is one packed packet (bytearray, its length the packet's length);
    the chain fields may be written afterwards since no sealed range covers them.
    Returns the checksum.
    """
    version = _byte(buf, 8, "version")
    layout = Layout(version)
    length = len(buf)
    start = buf_command_start(buf)
    checksum = crc16(bytes(buf[start:length]))
    write16(buf, layout.checksum, checksum)
    buf[layout.digest:layout.digest + 16] = digest(salt, buf)
    if buf[9] & BM_ENCRYPTED:
        apply_keystream(buf, length, encryption_start(buf), key & _U32, checksum, version)
    return checksum


def open_packet(buf, salt, connection_key=0):
    """Check and decipher one received packet in place.

    Returns 0 when sound, -1 on a checksum mismatch, -2 on a digest mismatch,
    -3 when the packet is shorter than its command start. A packet too short
    to hold its own fixed header is answered -3 as well: there is nothing
    to check the digest against.
    """
    length = len(buf)
    if length < 9 or (buf[8] >= 7 and length < 15):
        return OPEN_TOO_SHORT
    version = buf[8]
    layout = Layout(version)
    start = buf_command_start(buf)
    if length < start or length < layout.header_size:
        return OPEN_TOO_SHORT
    expected = read16(buf, layout.checksum)
    if buf[9] & BM_ENCRYPTED:
        key = read32(buf, layout.key) if layout.key is not None else connection_key & _U32
        apply_keystream(buf, length, encryption_start(buf), key, expected, version)
    if crc16(bytes(buf[start:length])) != expected:
        return OPEN_BAD_CHECKSUM
    if digest(salt, buf) != bytes(buf[layout.digest:layout.digest + 16]):
        return OPEN_BAD_DIGEST
    return OPEN_OK


# ---------------------------------------------------------------------------
# Chain fields of a packed buffer (outside every sealed range).

def get_pac_num(buf):
    layout = Layout(_byte(buf, 8, "version"))
    return read16(buf, layout.pac_num) if layout.pac_num is not None else 0


def set_pac_num(buf, value):
    layout = Layout(buf[8])
    if layout.pac_num is not None:
        write16(buf, layout.pac_num, value)


def get_sig_ack(buf):
    layout = Layout(_byte(buf, 8, "version"))
    return read32(buf, layout.sig_ack) if layout.sig_ack is not None else 0


def set_sig_ack(buf, value):
    layout = Layout(buf[8])
    if layout.sig_ack is not None:
        write32(buf, layout.sig_ack, value)


def get_last_crc(buf):
    return read16(buf, Layout(_byte(buf, 8, "version")).last_crc)


def set_last_crc(buf, value):
    write16(buf, Layout(buf[8]).last_crc, value)


def get_checksum(buf):
    return read16(buf, Layout(_byte(buf, 8, "version")).checksum)


def signature(checksum, pac_num, version):
    """(checksum << 16) | packet number; the number part is 0 below version 7."""
    return ((checksum & 0xFFFF) << 16) | ((pac_num & 0xFFFF) if version >= Version.Numbered else 0)


def buf_signature(buf):
    version = _byte(buf, 8, "version")
    return signature(get_checksum(buf), get_pac_num(buf), version)


def negot_only_flags(buf):
    """Flag byte of the single negot of a negot-only buffer, else 0.

    Negot-only: version 7 or later, exactly the negots bit of the two low
    bitmask bits, address type 0 and one negot. The bytes read here lie
    before the cipher start, so the test works on an enciphered buffer too.
    """
    try:
        version = buf[8]
        if version < Version.Numbered or (buf[9] & 0x03) != BM_NEGOTS or buf[23] != 0:
            return 0
        start = read32(buf, 11)
        if read16(buf, start) != 1:
            return 0
        return _byte(buf, start + 4, "negot flags")
    except (ParseError, IndexError):
        return 0


def next_pac_num(value):
    """The packet number after `value`: 1 to 65533, then 1 again."""
    return 1 if value >= PACKET_NUMBER_MAX else value + 1


def previous_pac_num(value):
    """The number a packet numbered `value` chains to (0 stands for 65533)."""
    prev = (value - 1) & 0xFFFF
    return PACKET_NUMBER_MAX if prev == 0 else prev


# ---------------------------------------------------------------------------
# Commands

KINDS = (
    # name, mask bit, item size (None: sized buffer)
    ("shorts", 0x01, 2),
    ("longs", 0x02, 4),
    ("long64s", 0x04, 8),
    ("floats", 0x08, 4),
    ("doubles", 0x10, 8),
    ("buffers", 0x20, None),
)
KIND_MASK = 0x3F
_ITEM_LIMIT = {2: 0xFFFF, 4: _U32, 8: 0xFFFFFFFFFFFFFFFF}
_ITEM_FORMAT = {2: ">H", 4: ">I", 8: ">Q"}


class Command:
    """One command: number, type mask and the six item lists.

    `mask` None means "the bits of the non-empty kinds", which is what the
    setters produce; an explicit mask may also name empty kinds (they then
    travel as a section with count 0) or unknown bits.
    """

    def __init__(self, number, shorts=(), longs=(), long64s=(), floats=(), doubles=(),
                 buffers=(), mask=None):
        self.number = number
        self.shorts = list(shorts)
        self.longs = list(longs)
        self.long64s = list(long64s)
        self.floats = list(floats)
        self.doubles = list(doubles)
        self.buffers = [bytes(b) for b in buffers]
        self.mask = mask

    @property
    def effective_mask(self):
        if self.mask is not None:
            return self.mask
        mask = 0
        for name, bit, _ in KINDS:
            if getattr(self, name):
                mask |= bit
        return mask

    def _check(self):
        if not 0 <= self.number <= 0xFFFF:
            raise ValueError("command number %r out of range" % self.number)
        mask = self.effective_mask
        if not 0 <= mask <= 0xFFFF:
            raise ValueError("command mask %r out of range" % mask)
        for name, bit, size in KINDS:
            items = getattr(self, name)
            if len(items) > 0xFFFF:
                raise ValueError("%s: %d items, at most 65535" % (name, len(items)))
            if items and not mask & bit:
                raise ValueError("command 0x%x has %s but its mask 0x%x lacks bit 0x%x"
                                 % (self.number, name, mask, bit))
            if size is not None:
                for item in items:
                    if not 0 <= item <= _ITEM_LIMIT[size]:
                        raise ValueError("%s item %r out of range" % (name, item))
            else:
                for item in items:
                    if len(item) > _U32:
                        raise ValueError("buffer too large")

    def size(self):
        mask = self.effective_mask
        total = 8
        for name, bit, size in KINDS:
            if mask & bit:
                total += 2
                items = getattr(self, name)
                if size is None:
                    total += sum(4 + len(b) for b in items)
                else:
                    total += size * len(items)
        return total

    def pack(self):
        self._check()
        mask = self.effective_mask
        out = bytearray(be32(0) + be16(self.number) + be16(mask))
        for name, bit, size in KINDS:
            if not mask & bit:
                continue
            items = getattr(self, name)
            out += be16(len(items))
            for item in items:
                if size is None:
                    out += be32(len(item)) + item
                else:
                    out += struct.pack(_ITEM_FORMAT[size], item)
        write32(out, 0, len(out))
        return bytes(out)

    def __eq__(self, other):
        if not isinstance(other, Command):
            return NotImplemented
        return (self.number == other.number and self.effective_mask == other.effective_mask
                and all(getattr(self, n) == getattr(other, n) for n, _, _ in KINDS))

    def __repr__(self):
        parts = ["0x%x" % self.number, "mask=0x%x" % self.effective_mask]
        for name, _, size in KINDS:
            items = getattr(self, name)
            if items:
                parts.append("%s=%r" % (name, items))
        return "Command(%s)" % ", ".join(parts)

    def strings(self):
        """Each buffer as text when it looks like a string (NUL-terminated), else None."""
        out = []
        for b in self.buffers:
            if b.endswith(b"\0") and b"\0" not in b[:-1]:
                try:
                    out.append(b[:-1].decode("utf-8"))
                    continue
                except UnicodeDecodeError:
                    pass
            out.append(None)
        return out

    def to_json(self):
        return {
            "number": self.number,
            "mask": self.effective_mask,
            "shorts": list(self.shorts),
            "longs": list(self.longs),
            "long64s": list(self.long64s),
            "floats": list(self.floats),
            "doubles": list(self.doubles),
            "buffers": [b.hex() for b in self.buffers],
        }

    @classmethod
    def from_json(cls, obj):
        return cls(obj["number"],
                   shorts=obj.get("shorts", ()), longs=obj.get("longs", ()),
                   long64s=obj.get("long64s", ()), floats=obj.get("floats", ()),
                   doubles=obj.get("doubles", ()),
                   buffers=[bytes.fromhex(h) for h in obj.get("buffers", ())],
                   mask=obj.get("mask"))


def _bounded(limit, pos, size, what):
    if pos + size > limit:
        raise ParseError("%s at offset %d needs %d bytes, only %d before the end (%d)"
                         % (what, pos, size, max(0, limit - pos), limit))


def parse_command(data, offset, limit, strict=True):
    """Parse the command at `offset`; `limit` is the end of the valid bytes.

    Returns (command, declared length). Items are bounded by `limit` as the
    receiver does; `strict` also demands that the declared length equal the
    bytes the sections took and that the mask name no unknown bit, since a
    sender must write the true size and never sets other bits.
    """
    limit = min(limit, len(data))
    if offset + 8 > limit:
        raise ParseError("command at %d: fewer than 8 bytes before the end (%d)" % (offset, limit))
    length, number, mask = struct.unpack_from(">IHH", data, offset)
    if length > limit - offset:
        raise ParseError("command 0x%x at %d declares %d bytes, only %d present"
                         % (number, offset, length, limit - offset))
    cmd = Command(number, mask=mask)
    pos = offset + 8
    for name, bit, size in KINDS:
        if not mask & bit:
            continue
        _bounded(limit, pos, 2, "%s count of command 0x%x" % (name, number))
        count = struct.unpack_from(">H", data, pos)[0]
        pos += 2
        items = []
        for i in range(count):
            if size is None:
                _bounded(limit, pos, 4, "size of buffer %d of command 0x%x" % (i, number))
                n = struct.unpack_from(">I", data, pos)[0]
                pos += 4
                _bounded(limit, pos, n, "buffer %d of command 0x%x" % (i, number))
                items.append(bytes(data[pos:pos + n]))
                pos += n
            else:
                _bounded(limit, pos, size, "%s item %d of command 0x%x" % (name, i, number))
                items.append(struct.unpack_from(_ITEM_FORMAT[size], data, pos)[0])
                pos += size
        setattr(cmd, name, items)
    if strict:
        if mask & ~KIND_MASK:
            raise ParseError("command 0x%x at %d: mask 0x%x has unknown bits" % (number, offset, mask))
        if length != pos - offset:
            raise ParseError("command 0x%x at %d declares %d bytes but its sections take %d"
                             % (number, offset, length, pos - offset))
    elif length < 8:
        # The receiver would advance by a length that cannot hold the command itself.
        raise ParseError("command 0x%x at %d declares only %d bytes" % (number, offset, length))
    return cmd, length


# ---------------------------------------------------------------------------
# Negots

class Negot:
    def __init__(self, flags, hello=0, reply1=0, reply2=0):
        self.flags = flags
        self.hello = hello
        self.reply1 = reply1
        self.reply2 = reply2

    def size(self):
        return 3 + 4 * (self.flags & 0x03)

    def pack(self):
        out = bytearray(be16(self.size()) + bytes([self.flags & 0xFF]))
        if self.flags & HELLO:
            out += be32(self.hello)
        if self.flags & REPLY:
            out += be32(self.reply1) + be32(self.reply2)
        return bytes(out)

    def __eq__(self, other):
        if not isinstance(other, Negot):
            return NotImplemented
        # Values without their flag do not travel, so they do not count.
        return (self.flags == other.flags
                and (not self.flags & HELLO or self.hello == other.hello)
                and (not self.flags & REPLY or (self.reply1, self.reply2) == (other.reply1, other.reply2)))

    def __repr__(self):
        return "Negot(flags=0x%x, hello=%d, reply=(%d, %d))" % (self.flags, self.hello, self.reply1, self.reply2)

    def to_json(self):
        return {"flags": self.flags, "hello": self.hello, "reply1": self.reply1, "reply2": self.reply2}

    @classmethod
    def from_json(cls, obj):
        return cls(obj["flags"], obj.get("hello", 0), obj.get("reply1", 0), obj.get("reply2", 0))


def parse_negot(data, offset, limit, strict=True):
    """Returns (negot, declared length)."""
    limit = min(limit, len(data))
    if offset + 2 > limit:
        raise ParseError("negot at %d: fewer than 2 bytes before the end (%d)" % (offset, limit))
    length = struct.unpack_from(">H", data, offset)[0]
    if length > limit - offset:
        raise ParseError("negot at %d declares %d bytes, only %d present" % (offset, length, limit - offset))
    end = offset + length
    _bounded(end, offset + 2, 1, "negot flags")
    flags = data[offset + 2]
    pos = offset + 3
    negot = Negot(flags)
    if flags & HELLO:
        _bounded(end, pos, 4, "hello value")
        negot.hello = struct.unpack_from(">I", data, pos)[0]
        pos += 4
    if flags & REPLY:
        _bounded(end, pos, 8, "reply values")
        negot.reply1, negot.reply2 = struct.unpack_from(">II", data, pos)
        pos += 8
    if strict:
        if flags & ~NEGOT_KNOWN:
            raise ParseError("negot at %d: unknown flag bits in 0x%x" % (offset, flags))
        if length != pos - offset:
            raise ParseError("negot at %d declares %d bytes, its flags 0x%x make %d"
                             % (offset, length, flags, pos - offset))
    return negot, length


# ---------------------------------------------------------------------------
# Packets

class Packet:
    """In-memory packet: header fields, group list, commands and negots.

    `bitmask` None derives it: 0x01 with commands, 0x02 with negots, 0x08
    when encrypt (default: key != 0) and key != 0. The chain fields
    (pac_num, last_crc, sig_ack) are written after sealing.
    """

    def __init__(self, version=CLIENT_VERSION, sender=0, dest=0, addr_type=Address.One, groups=None,
                 date=0, time=0, key=0, encrypt=None, bitmask=None, pac_num=0, last_crc=0,
                 sig_ack=0, commands=(), negots=()):
        self.version = version
        self.sender = sender
        self.dest = dest
        self.addr_type = addr_type
        self.groups = list(groups) if groups else None
        self.date = date
        self.time = time
        self.key = key
        self.encrypt = encrypt
        self.bitmask = bitmask
        self.pac_num = pac_num
        self.last_crc = last_crc
        self.sig_ack = sig_ack
        self.commands = list(commands)
        self.negots = list(negots)
        # Filled by parse_packet (and by seal for a built packet).
        self.checksum = None
        self.digest = None
        self.length = None
        self.header_end = None
        self.command_start = None

    @property
    def effective_bitmask(self):
        if self.bitmask is not None:
            return self.bitmask
        bm = 0
        if self.commands:
            bm |= BM_COMMANDS
        if self.negots:
            bm |= BM_NEGOTS
        encrypt = self.encrypt if self.encrypt is not None else self.key != 0
        if encrypt and self.key != 0:
            bm |= BM_ENCRYPTED
        return bm

    def has_group_list(self):
        return self.version >= Version.Numbered and is_group_address(self.addr_type)

    def size(self):
        layout = Layout(self.version)
        bm = self.effective_bitmask
        total = layout.header_size + 4
        if self.has_group_list():
            total += 4 + 4 * len(self.groups or ())
        if bm & BM_COMMANDS:
            total += 2 + sum(c.size() for c in self.commands)
        if bm & BM_NEGOTS:
            total += 2 + sum(n.size() for n in self.negots)
        return total

    def pack_plain(self):
        """The packed, unsealed bytes (checksum, digest and chain fields zero)."""
        if not Version.Oldest <= self.version <= 0xFF:
            raise ValueError("cannot pack protocol version %r" % self.version)
        if self.version < Version.Numbered and is_group_address(self.addr_type):
            # Only versions 7 and up have room for a group list.
            raise ValueError("address type 0x%x carries a group list, version %d has none"
                             % (self.addr_type, self.version))
        if self.groups and not is_group_address(self.addr_type):
            raise ValueError("a group list needs an address type whose low four bits are 10")
        layout = Layout(self.version)
        bm = self.effective_bitmask
        if self.commands and not bm & BM_COMMANDS:
            raise ValueError("commands present but bitmask 0x%x lacks 0x01" % bm)
        if self.negots and not bm & BM_NEGOTS:
            raise ValueError("negots present but bitmask 0x%x lacks 0x02" % bm)
        length = self.size()
        buf = bytearray(layout.header_size)
        write32(buf, 0, MAGIC)
        write32(buf, 4, length)
        buf[8] = self.version
        buf[9] = bm & 0xFF
        if layout.key is not None:
            write32(buf, layout.key, self.key)
        write32(buf, layout.sender, self.sender)
        write32(buf, layout.dest, self.dest)
        buf[layout.addr_type] = self.addr_type & 0xFF
        struct.pack_into(">q", buf, layout.date, self.date)
        write32(buf, layout.time, self.time)
        if self.version >= Version.Numbered:
            buf[10] = 66
            if self.has_group_list():
                ids = self.groups or []
                buf += be32(len(ids)) + b"".join(be32(g) for g in ids)
            write32(buf, 11, len(buf))
        if bm & BM_COMMANDS:
            buf += be16(len(self.commands))
            for c in self.commands:
                buf += c.pack()
        if bm & BM_NEGOTS:
            buf += be16(len(self.negots))
            for n in self.negots:
                buf += n.pack()
        buf += be32(length)
        assert len(buf) == length, (len(buf), length)
        return buf

    def seal(self, salt, cipher_key=None):
        """Packed, sealed bytes with the chain fields written (bytearray).

        `cipher_key` overrides the key the body is enciphered with (the key
        field still says self.key); only fault tests need it.
        """
        buf = self.pack_plain()
        self.checksum = seal(buf, salt, self.key if cipher_key is None else cipher_key)
        self.digest = bytes(buf[Layout(self.version).digest:][:16])
        self.length = len(buf)
        set_last_crc(buf, self.last_crc)
        set_pac_num(buf, self.pac_num)
        set_sig_ack(buf, self.sig_ack)
        return buf

    def signature(self):
        return signature(self.checksum or 0, self.pac_num, self.version)

    def negot_only(self):
        """Flag byte of the single negot when this is a negot-only packet, else 0."""
        if (self.version >= Version.Numbered and not self.commands and len(self.negots) == 1
                and self.addr_type == Address.One):
            return self.negots[0].flags
        return 0

    def numbers(self):
        return [c.number for c in self.commands]

    def command(self, number):
        for c in self.commands:
            if c.number == number:
                return c
        return None

    def header_json(self):
        layout = Layout(self.version)
        out = {
            "version": self.version,
            "bitmask": self.effective_bitmask,
            "length": self.length,
            "headerEnd": self.header_end,
            "commandStart": self.command_start,
            "sender": self.sender,
            "dest": self.dest,
            "addrType": self.addr_type,
            "groups": list(self.groups) if self.groups else None,
            "date": self.date,
            "time": self.time,
            "checksum": self.checksum,
            "digest": self.digest.hex() if self.digest is not None else None,
            "lastCrc": self.last_crc,
            "key": self.key,
            "pacNum": self.pac_num,
            "sigAck": self.sig_ack,
            "signature": self.signature() if self.checksum is not None else None,
            "absent": layout.absent_fields(),
        }
        for name in out["absent"]:
            out[name] = None
        return out

    def __repr__(self):
        return ("Packet(v%d, bm=0x%x, %x->%x type 0x%x, commands=%r, negots=%r)"
                % (self.version, self.effective_bitmask, self.sender, self.dest, self.addr_type,
                   self.numbers(), [n.flags for n in self.negots]))


def check_header(buf):
    """The receiver's header checks: magic, length, version. Raises ParseError."""
    if len(buf) < 9:
        raise ParseError("only %d bytes, not even a header" % len(buf))
    magic = read32(buf, 0)
    if magic != MAGIC:
        raise ParseError("bad magic 0x%08x" % magic)
    length = read32(buf, 4)
    if not MIN_PACKET <= length <= len(buf):
        raise ParseError("bad packet size %d (have %d bytes)" % (length, len(buf)))
    if buf[8] < 3:
        raise ParseError("unsupported protocol version %d" % buf[8])
    return length


def parse_packet(buf, strict=True):
    """Parse one opened (deciphered) packet. Raises ParseError.

    `strict` also refuses what a correct sender never produces: trailing
    bytes after the declared length, unknown bitmask bits, a header end
    other than 66, a command start that does not follow from the address
    type and group list, and the command and negot anomalies of
    parse_command/parse_negot.
    """
    length = check_header(buf)
    if strict and length != len(buf):
        raise ParseError("packet declares %d bytes but %d were given" % (length, len(buf)))
    data = bytes(buf[:length])
    version = data[8]
    layout = Layout(version)
    if length < layout.header_size:
        raise ParseError("version %d packet of %d bytes is shorter than its header" % (version, length))
    p = Packet(version=version)
    p.length = length
    p.bitmask = data[9]
    if strict and p.bitmask & ~BM_KNOWN:
        raise ParseError("bitmask 0x%x has unknown bits" % p.bitmask)
    p.sender = read32(data, layout.sender)
    p.dest = read32(data, layout.dest)
    p.addr_type = data[layout.addr_type]
    p.date = struct.unpack_from(">q", data, layout.date)[0]
    p.time = read32(data, layout.time)
    p.checksum = read16(data, layout.checksum)
    p.digest = data[layout.digest:layout.digest + 16]
    p.last_crc = read16(data, layout.last_crc)
    p.key = read32(data, layout.key) if layout.key is not None else 0
    p.encrypt = bool(p.bitmask & BM_ENCRYPTED)
    if version >= Version.Numbered:
        p.header_end = data[10]
        p.command_start = read32(data, 11)
        p.pac_num = read16(data, layout.pac_num)
        p.sig_ack = read32(data, layout.sig_ack)
        group_at = p.header_end
        body = p.command_start
    else:
        group_at = layout.header_size
        body = layout.header_size
    if version >= Version.KeyInHeader and is_group_address(p.addr_type):
        _bounded(length, group_at, 4, "group count")
        count = read32(data, group_at)
        _bounded(length, group_at + 4, 4 * count, "group list of %d ids" % count)
        p.groups = [read32(data, group_at + 4 + 4 * i) for i in range(count)] or None
        if version == Version.KeyInHeader:
            body = group_at + 4 + 4 * count
        if strict and version >= Version.Numbered and body != group_at + 4 + 4 * count:
            raise ParseError("command start %d does not follow the group list (ends at %d)"
                             % (body, group_at + 4 + 4 * count))
    elif strict and version >= Version.Numbered and body != 66:
        raise ParseError("command start %d, expected 66 without a group list" % body)
    if strict and version >= Version.Numbered and p.header_end != 66:
        raise ParseError("header end %d, expected 66" % p.header_end)
    p.command_start = body if version >= Version.Numbered else None
    if body > length:
        raise ParseError("command start %d beyond the packet (%d bytes)" % (body, length))
    pos = body
    if p.bitmask & BM_COMMANDS:
        count = read16(data, pos, "command count")
        pos += 2
        for i in range(count):
            cmd, n = parse_command(data, pos, length, strict)
            p.commands.append(cmd)
            pos += n
    if p.bitmask & BM_NEGOTS:
        count = read16(data, pos, "negot count")
        pos += 2
        for i in range(count):
            negot, n = parse_negot(data, pos, length, strict)
            p.negots.append(negot)
            pos += n
    trailer = read32(data, pos, "trailer")
    if pos + 4 != length or trailer != length:
        raise ParseError("trailer %d at offset %d, packet length %d" % (trailer, pos, length))
    return p


def read_header(buf):
    """Best-effort header fields of raw (possibly enciphered, possibly damaged)
    bytes, for records; every field that cannot be read is None."""
    out = {}

    def field(name, fn):
        try:
            out[name] = fn()
        except (ParseError, IndexError, struct.error):
            out[name] = None

    field("magic", lambda: read32(buf, 0))
    field("length", lambda: read32(buf, 4))
    field("version", lambda: _byte(buf, 8, "version"))
    field("bitmask", lambda: _byte(buf, 9, "bitmask"))
    version = out["version"]
    if version is None or version < Version.Oldest:
        return out
    layout = Layout(version)
    field("headerEnd", lambda: _byte(buf, 10, "header end") if version >= Version.Numbered else None)
    field("commandStart", lambda: buf_command_start(buf))
    field("sender", lambda: read32(buf, layout.sender))
    field("dest", lambda: read32(buf, layout.dest))
    field("addrType", lambda: _byte(buf, layout.addr_type, "address type"))
    field("date", lambda: struct.unpack_from(">q", bytes(buf), layout.date)[0])
    field("time", lambda: read32(buf, layout.time))
    field("checksum", lambda: read16(buf, layout.checksum))
    field("digest", lambda: (_need(buf, layout.digest, 16, "digest"),
                             bytes(buf[layout.digest:layout.digest + 16]).hex())[1])
    field("lastCrc", lambda: read16(buf, layout.last_crc))
    field("key", lambda: read32(buf, layout.key) if layout.key is not None else None)
    field("pacNum", lambda: read16(buf, layout.pac_num) if layout.pac_num is not None else None)
    field("sigAck", lambda: read32(buf, layout.sig_ack) if layout.sig_ack is not None else None)
    if out.get("checksum") is not None:
        out["signature"] = signature(out["checksum"], out.get("pacNum") or 0, version)
    out["absent"] = layout.absent_fields()
    return out


class Decoded:
    """What the receiver makes of one packet's bytes.

    open_result is None when the bytes did not even pass the magic check;
    packet is None unless opening gave 0 and the body parsed.
    """

    def __init__(self, raw):
        self.raw = bytes(raw)
        self.open_result = None
        self.packet = None
        self.error = None
        self.plain = None
        self.header = read_header(self.raw)
        self.negot_only = negot_only_flags(self.raw)


def decode(raw, salt, connection_key=0, strict=True):
    d = Decoded(raw)
    if len(raw) < 8 or read32(raw, 0) != MAGIC:
        d.error = "bad magic"
        return d
    buf = bytearray(raw)
    d.open_result = open_packet(buf, salt, connection_key)
    if d.open_result != OPEN_OK:
        d.error = "open failed: %d (%s)" % (d.open_result, OPEN_RESULT_NAMES[d.open_result])
        return d
    d.plain = bytes(buf)
    try:
        d.packet = parse_packet(buf, strict)
    except ParseError as e:
        d.error = "parse failed: %s" % e
    return d


# ---------------------------------------------------------------------------
# Commands by signature letters

_LETTER_KIND = {"W": "shorts", "L": "longs", "X": "long64s", "S": "buffers", "B": "buffers"}
# Where the two counts of a command with two arrays of longs sit among its
# shorts, when not simply after the single shorts.
_COUNT_SHORTS_AT = {"3SAS2AL5W": 4}


def parse_signature(sig):
    """Expand signature letters into a list of (letter, is_array)."""
    items = []
    i = 0
    while i < len(sig):
        repeat = 1
        if sig[i].isdigit():
            repeat = int(sig[i])
            i += 1
        if i >= len(sig):
            raise ValueError("signature %r ends after a digit" % sig)
        if sig[i] == "A":
            if i + 1 >= len(sig) or sig[i + 1] not in "LWS":
                raise ValueError("signature %r: A must precede L, W or S" % sig)
            items += [(sig[i + 1], True)] * repeat
            i += 2
        elif sig[i] in _LETTER_KIND:
            items += [(sig[i], False)] * repeat
            i += 1
        else:
            raise ValueError("signature %r: unknown letter %r" % (sig, sig[i]))
    arrays = {}
    for letter, is_array in items:
        if is_array:
            arrays[letter] = arrays.get(letter, 0) + 1
    for letter, n in arrays.items():
        if (n > 1 and letter != "L") or n > 2:
            raise ValueError("signature %r: more arrays of %s than the placement rules cover" % (sig, letter))
    if arrays.get("L", 0) == 2 and arrays.get("W"):
        raise ValueError("signature %r: two arrays of longs and an array of shorts" % sig)
    return items


def _string_bytes(value):
    if value is None:
        return b""
    raw = value.encode("utf-8") if isinstance(value, str) else bytes(value)
    if b"\0" in raw:
        raise ValueError("a string item cannot hold a NUL")
    return raw + b"\0"


def cmd_from_signature(number, sig, *args):
    """Build a command as the setter of that signature would on a fresh record.

    One argument per item in letter order: W, L, X ints; S a str, bytes or
    None (absent string, size 0); B bytes; A<k> a list. Placement: per kind,
    single items in letter order, then arrays; two arrays of longs send
    their counts as shorts after the single shorts (3SAS2AL5W: between the
    fourth and the fifth short).
    """
    items = parse_signature(sig)
    if len(args) != len(items):
        raise ValueError("signature %s takes %d items, got %d" % (sig, len(items), len(args)))
    singles = {"shorts": [], "longs": [], "long64s": [], "buffers": []}
    arrays = {"shorts": [], "longs": [], "buffers": []}
    for (letter, is_array), value in zip(items, args):
        kind = _LETTER_KIND[letter]
        if is_array:
            values = list(value)
            if letter == "S":
                values = [_string_bytes(v) for v in values]
            arrays[kind].append(values)
        elif letter == "S":
            singles[kind].append(_string_bytes(value))
        elif letter == "B":
            singles[kind].append(bytes(value))
        else:
            singles[kind].append(value)
    shorts = list(singles["shorts"])
    if len(arrays["longs"]) == 2:
        at = _COUNT_SHORTS_AT.get(sig, len(shorts))
        shorts[at:at] = [len(a) for a in arrays["longs"]]
    for a in arrays["shorts"]:
        shorts += a
    longs = list(singles["longs"])
    for a in arrays["longs"]:
        longs += a
    buffers = list(singles["buffers"])
    for a in arrays["buffers"]:
        buffers += a
    return Command(number, shorts=shorts, longs=longs, long64s=singles["long64s"], buffers=buffers)


def _string_value(buf, sig):
    if len(buf) == 0:
        return None
    if not buf.endswith(b"\0") or b"\0" in buf[:-1]:
        raise SignatureMismatch("signature %s: string buffer %r is not NUL-terminated text" % (sig, buf))
    try:
        return buf[:-1].decode("utf-8")
    except UnicodeDecodeError:
        return buf[:-1]


def unpack_signature(cmd, sig, number=None):
    """The items of a command in letter order, when it has exactly the shape
    the setter of `sig` produces (number, mask and counts); else SignatureMismatch.

    Stricter than the client's getters on purpose: an extra item or mask bit
    from the client is a fault the peer should report.
    """
    if number is not None and cmd.number != number:
        raise SignatureMismatch("expected command 0x%x, got 0x%x" % (number, cmd.number))
    items = parse_signature(sig)
    if cmd.floats or cmd.doubles:
        raise SignatureMismatch("signature %s has no floats or doubles: %r" % (sig, cmd))
    count = {k: sum(1 for l, a in items if _LETTER_KIND[l] == k and not a)
             for k in ("shorts", "longs", "long64s", "buffers")}
    n_arrays = {l: sum(1 for ll, a in items if ll == l and a) for l in "LWS"}
    shorts = list(cmd.shorts)
    long_counts = None
    if n_arrays["L"] == 2:
        at = _COUNT_SHORTS_AT.get(sig, count["shorts"])
        if len(shorts) < at + 2:
            raise SignatureMismatch("signature %s: too few shorts for the array counts: %r" % (sig, cmd))
        long_counts = shorts[at:at + 2]
        del shorts[at:at + 2]

    def split(kind, values, array_letter):
        n = count[kind]
        if len(values) < n:
            raise SignatureMismatch("signature %s: %d %s, need at least %d: %r" % (sig, len(values), kind, n, cmd))
        if not n_arrays.get(array_letter, 0) and len(values) != n:
            raise SignatureMismatch("signature %s: %d %s, expected %d: %r" % (sig, len(values), kind, n, cmd))
        return values[:n], values[n:]

    single_shorts, short_array = split("shorts", shorts, "W")
    single_longs, long_rest = split("longs", list(cmd.longs), "L")
    single_long64s, _ = split("long64s", list(cmd.long64s), "X")
    single_buffers, buffer_array = split("buffers", list(cmd.buffers), "S")
    long_arrays = [long_rest]
    if long_counts is not None:
        if sum(long_counts) != len(long_rest):
            raise SignatureMismatch("signature %s: array counts %r but %d array longs"
                                    % (sig, long_counts, len(long_rest)))
        long_arrays = [long_rest[:long_counts[0]], long_rest[long_counts[0]:]]
    iters = {"shorts": iter(single_shorts), "longs": iter(single_longs),
             "long64s": iter(single_long64s), "buffers": iter(single_buffers)}
    long_array_iter = iter(long_arrays)
    out = []
    for letter, is_array in items:
        if is_array:
            if letter == "L":
                out.append(next(long_array_iter))
            elif letter == "W":
                out.append(short_array)
            else:
                out.append([_string_value(b, sig) for b in buffer_array])
        else:
            value = next(iters[_LETTER_KIND[letter]])
            out.append(_string_value(value, sig) if letter == "S" else value)
    rebuilt = cmd_from_signature(cmd.number, sig, *out)
    if rebuilt != cmd:
        raise SignatureMismatch("signature %s: command does not have the setter's shape: %r (expected %r)"
                                % (sig, cmd, rebuilt))
    return out


def cmd_simple(number):
    """A command without items (8 bytes)."""
    return Command(number)


def cmd_file_piece(public_name, compressed, mtime, file_size, position, piece_length, flags):
    """File piece (command 27): name and piece as buffers, the modification
    time as a long64, size, position after the piece and uncompressed length
    as longs, the sender's flags as a short."""
    return Command(EngineCmd.FilePiece, shorts=[flags], longs=[file_size, position, piece_length],
                   long64s=[mtime], buffers=[_string_bytes(public_name), bytes(compressed)])


def cmd_file_transfer_denied(public_name, refusing_side_was_sending):
    """General refusal (command 7) of a file command: long 27 when the refusing
    side was sending, 26 when it was receiving."""
    return Command(EngineCmd.Nack, longs=[27 if refusing_side_was_sending else 26],
                   buffers=[_string_bytes(public_name)])


def negot_hello(value):
    return Negot(HELLO, hello=value)


def negot_reply(value1, value2):
    return Negot(REPLY, reply1=value1, reply2=value2)


def negot_ack():
    return Negot(ACK)


def negot_nack():
    return Negot(NACK)
