"""Another member's side of file transfers, as the server relays it: the
member's packets reach the client on its server connection with the
member's id as sender, and what the client sends the member arrives
addressed to that id.

The member compresses with Python's zlib and chooses its own piece sizes;
it checks every piece the client sends (name, shape, place, length,
compressed size) before taking it.

Commands, with their signatures:
26 send me this file (SX), 27 a piece (see codec.cmd_file_piece),
7 a refused transfer (buffer: name, long: 26 or 27),
0x116 request a file from (S3L), 0x117 offer (2S3LX),
0x118 send this file to me (3S3L), 0x119 delete (S2L), 0x11A response (S3L).
"""

import time
import zlib

from .codec import cmd_file_piece, cmd_from_signature, cmd_simple
from .peer import ScriptFailure
from .names import EngineCmd

MEMBER = 0x5678
# Compressed size of a piece: at most MAX_PIECE, and at least MIN_PIECE for
# every piece but the last.
MIN_PIECE = 28672
MAX_PIECE = 32568


def _cstr(text):
    return text.encode("latin-1") + b"\0" if isinstance(text, str) else bytes(text)


def split_pieces(data, limit=MAX_PIECE):
    """The member's pieces of `data`: from each place, the longest stretch
    among the rest, its half, its quarter, ... whose compressed form fits."""
    pieces = []
    at = 0
    while at < len(data):
        length = len(data) - at
        while length > 1 and len(zlib.compress(data[at:at + length])) > limit:
            length //= 2
        pieces.append(data[at:at + length])
        at += length
    return pieces


def send(conn, command, member=MEMBER):
    """One command from the member to the client."""
    conn.send(conn.packet(commands=[command], sender=member))


def wait_for(conn, number, dest=None, timeout=10.0, seen=None):
    """The next command `number` the client sends (to `dest` when given);
    packets without it are passed over and, when `seen` is a list, their
    commands are appended to it as (number, dest)."""
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            raise ScriptFailure("no command 0x%x to %s within %.1f s" % (number, dest, timeout))
        got = conn.recv(left, "command 0x%x" % number)
        to = got.header.get("dest")
        for cmd in got.commands:
            if cmd.number == number and (dest is None or to == dest):
                got.entry["disposition"] = "expected"
                return got, cmd
        if seen is not None:
            seen.extend((c.number, to) for c in got.commands)


def offer(conn, name, description, transfer_id, value, mtime, member=MEMBER):
    send(conn, cmd_from_signature(EngineCmd.OfferFile, "2S3LX", name, description, transfer_id, member, value, mtime),
         member)


def ask_for(conn, name, mtime=0, member=MEMBER):
    send(conn, cmd_from_signature(EngineCmd.SendFileData, "SX", name, mtime), member)


def ask_for_as(conn, name, local_name, description, transfer_id, value, member=MEMBER):
    send(conn, cmd_from_signature(EngineCmd.RequestFileNamed, "3S3L", name, local_name, description,
                                  transfer_id, member, value),
         member)


def send_file(conn, name, data, mtime, member=MEMBER, pieces=None, timeout=10.0):
    """Sends `data` as the member's pieces (command 27), each acknowledged
    by the client (command 6 to the member) before the next goes.
    Returns the pieces' (compressed length, length)."""
    sizes = []
    position = 0
    for raw in pieces if pieces is not None else split_pieces(data):
        packed = zlib.compress(raw)
        position += len(raw)
        send(conn, cmd_file_piece(name, packed, mtime, len(data), position, len(raw), 0), member)
        wait_for(conn, EngineCmd.Ack, dest=member, timeout=timeout)
        sizes.append((len(packed), len(raw)))
    return sizes


def piece_fields(cmd):
    """(name, flags, size, position, length, mtime, compressed) of a piece
    whose shape is exactly the one a piece has."""
    if (cmd.effective_mask != 0x27 or len(cmd.buffers) != 2 or len(cmd.longs) != 3
            or len(cmd.long64s) != 1 or len(cmd.shorts) != 1 or cmd.floats or cmd.doubles):
        raise ScriptFailure("a piece of the wrong shape: mask 0x%x, %d buffers, %d longs"
                            % (cmd.effective_mask, len(cmd.buffers), len(cmd.longs)))
    name = cmd.buffers[0]
    if not name.endswith(b"\0") or b"\0" in name[:-1]:
        raise ScriptFailure("a piece's name is not a terminated text: %r" % name)
    size, position, length = cmd.longs
    mtime = cmd.long64s[0]
    if mtime >= 1 << 63:
        mtime -= 1 << 64
    return name[:-1].decode("latin-1"), cmd.shorts[0], size, position, length, mtime, cmd.buffers[1]


class Receiver:
    """The member's reception of one file from the client: each piece is
    checked against what came before (name, flags, size and time, place,
    length, compressed size) and added."""

    def __init__(self, name):
        self.name = name
        self.data = bytearray()
        self.pieces = []  # (compressed length, length)
        self.size = None
        self.mtime = None

    @property
    def whole(self):
        return self.size is not None and len(self.data) == self.size

    def take(self, cmd):
        got_name, flags, size, position, length, mtime, packed = piece_fields(cmd)
        if got_name != self.name:
            raise ScriptFailure("a piece of %r, expected %r" % (got_name, self.name))
        if flags != 0:
            raise ScriptFailure("a piece with flags 0x%x" % flags)
        if self.size is not None and (size, mtime) != (self.size, self.mtime):
            raise ScriptFailure("size or time changed: %d/%d, %d/%d" % (size, self.size, mtime, self.mtime))
        self.size, self.mtime = size, mtime
        if len(packed) > MAX_PIECE:
            raise ScriptFailure("a piece of %d compressed bytes" % len(packed))
        raw = zlib.decompress(packed)
        if len(raw) != length or position != len(self.data) + length or position > size:
            raise ScriptFailure("a piece of %d bytes stated %d, at %d after %d of %d"
                                % (len(raw), length, position, len(self.data), size))
        self.data += raw
        self.pieces.append((len(packed), length))


def receive_file(conn, name, member=MEMBER, timeout=20.0, receiver=None):
    """Takes the client's pieces of `name` until the file is whole,
    acknowledging each as a member's engine does. Returns
    (data, mtime, pieces) with pieces as (compressed length, length)."""
    rx = receiver or Receiver(name)
    while not rx.whole:
        _, cmd = wait_for(conn, EngineCmd.FilePiece, dest=member, timeout=timeout)
        rx.take(cmd)
        send(conn, cmd_simple(EngineCmd.Ack), member)
    return bytes(rx.data), rx.mtime, rx.pieces


def expect_refusal(conn, name, member=MEMBER, timeout=10.0):
    """The client's command 7 for `name`: returns its long (26 when the
    client was receiving, 27 when it was sending)."""
    _, cmd = wait_for(conn, EngineCmd.Nack, dest=member, timeout=timeout)
    if len(cmd.buffers) != 1 or cmd.buffers[0] != _cstr(name) or len(cmd.longs) != 1:
        raise ScriptFailure("refusal of the wrong shape or name: %r %r" % (cmd.buffers, cmd.longs))
    return cmd.longs[0]
