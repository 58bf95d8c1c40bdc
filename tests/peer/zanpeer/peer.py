"""Scripted server peer: listens on 127.0.0.1, speaks the packet protocol
over real TCP, keeps the server side's chain fields, checks the client's
chain and records everything.

Single-threaded: all socket work happens inside the script's calls (accept,
expect, send, sleep ...), each bounded by its own timeout and by the run's
overall deadline.
"""

import collections
import errno
import selectors
import socket
import struct
import sys
import time

from . import codec
from .names import Address, Version

WRONG = "wrong"                 # break_next(...) value: a deliberately wrong field
POLICIES = ("fail", "record", "nack")
MAX_PACKET = 1 << 24            # a declared length beyond this is treated as garbage
TOO_MANY_NACKS = 5


class ScriptFailure(Exception):
    """An expectation of the script was not met (exit code 1)."""


class DeadlineExceeded(Exception):
    """The run's overall deadline passed (exit code 3)."""


def describe(numbers):
    return "[" + ", ".join("0x%x" % n for n in numbers) + "]"


class ChainState:
    """The server side's chain fields of one client link.

    Kept in its own object so that a reconnection (a new TCP connection
    accepted with resume=) carries it over, as the server keeps a lost
    slot's identity and queues.
    """

    def __init__(self):
        self.next_pac_num = 1
        self.last_sent_crc = 0
        self.recv_sig = 0           # signature of the last data packet accepted from the client
        self.last_acked = 0         # the client's acknowledgement that last released packets
        self.unacked = []           # [(signature, sealed bytes)] of sent data packets (v7+)
        # Every signature this side sent and has released since: a packet
        # the client sends again after a NACK keeps its old acknowledgement.
        self.released = set()
        self.nack_outstanding = False
        self.nack_count = 0
        # Since this side's NACK, until a data packet is accepted: what
        # breaks the chain meanwhile is the client's resend overlapping what
        # it had sent on (an ACK-only packet of its own ends the NACK's
        # silence before the resend comes), not a fault of the client.
        self.awaiting_resend = False
        # Signatures of the client's data packets accepted: one that comes
        # again is a second resend's overlap.
        self.accepted = set()

    # What the sender does when a buffer's first byte is about to go.
    def stamp(self, buf):
        version = buf[8]
        fields = {}
        if version >= Version.Numbered and codec.get_pac_num(buf) == 0:
            codec.set_pac_num(buf, self.next_pac_num)
            codec.set_sig_ack(buf, self.recv_sig)
            if not codec.negot_only_flags(buf):
                self.next_pac_num = codec.next_pac_num(self.next_pac_num)
        codec.set_last_crc(buf, self.last_sent_crc)
        fields["pacNum"] = codec.get_pac_num(buf) if version >= Version.Numbered else None
        fields["sigAck"] = codec.get_sig_ack(buf) if version >= Version.Numbered else None
        fields["lastCrc"] = self.last_sent_crc
        return fields

    # What the sender does once a buffer has been written completely.
    def sent(self, buf, checksum):
        version = buf[8]
        if version < Version.Numbered:
            self.last_sent_crc = checksum
            return
        if codec.negot_only_flags(buf):
            return
        self.last_sent_crc = checksum
        sig = codec.signature(checksum, codec.get_pac_num(buf), version)
        if self.unacked and self.unacked[-1][0] == sig:
            return
        self.unacked.append((sig, bytes(buf)))

    def acknowledged(self, sig, version):
        """Apply the client's acknowledgement. Returns None when nothing was
        to be done (an acknowledgement of a packet released before is one a
        resent packet kept), else (found, released count)."""
        if version < Version.Numbered or sig == 0 or sig == self.last_acked or sig in self.released:
            return None
        for i, (s, _) in enumerate(self.unacked):
            if s == sig:
                self.released.update(s for s, _ in self.unacked[:i + 1])
                del self.unacked[:i + 1]
                self.last_acked = sig
                return True, i + 1
        return False, 0

    def check(self, packet):
        """The receiver's chain test for one opened packet.

        Returns (expected, received signature before, broken).
        """
        negot_only = packet.negot_only()
        if packet.version >= Version.Numbered:
            expected = (packet.last_crc << 16) | codec.previous_pac_num(packet.pac_num)
            received = self.recv_sig
        else:
            expected = packet.last_crc << 16
            received = self.recv_sig & 0xFFFF0000
        broken = not negot_only and self.recv_sig != 0 and received != expected
        return expected, self.recv_sig, broken

    def accept(self, packet, checksum):
        self.nack_count = 0
        self.nack_outstanding = False
        if not (packet.version >= Version.Numbered and packet.negot_only()):
            self.recv_sig = codec.signature(checksum, packet.pac_num, packet.version)
            self.accepted.add(self.recv_sig)
            self.awaiting_resend = False


class Received:
    """One packet from the client, as the script sees it."""

    def __init__(self, conn, decoded, entry):
        self.conn = conn
        self.decoded = decoded
        self.entry = entry
        self.packet = decoded.packet
        self.raw = decoded.raw
        self.open_result = decoded.open_result
        self.error = decoded.error
        self.seq = entry["seq"]
        self.t = entry["t"]

    @property
    def commands(self):
        return self.packet.commands if self.packet else []

    @property
    def negots(self):
        return self.packet.negots if self.packet else []

    @property
    def numbers(self):
        return [c.number for c in self.commands]

    @property
    def negot_flags(self):
        return [n.flags for n in self.negots]

    @property
    def header(self):
        return self.entry.get("header", {})

    def command(self, number):
        for c in self.commands:
            if c.number == number:
                return c
        raise ScriptFailure("packet #%d has no command 0x%x (it has %s)"
                            % (self.seq, number, describe(self.numbers)))

    def get(self, number, sig):
        """Items of command `number` read by signature letters (strict shape)."""
        try:
            return codec.unpack_signature(self.command(number), sig, number)
        except codec.SignatureMismatch as e:
            raise ScriptFailure("packet #%d: %s" % (self.seq, e))

    def summary(self):
        if self.packet is None:
            return "packet #%d at %.3f s (%s)" % (self.seq, self.t, self.error)
        return ("packet #%d at %.3f s: commands %s, negots %s"
                % (self.seq, self.t, describe(self.numbers), describe(self.negot_flags)))


def _wall_clock():
    """Date (seconds since 1970) and time of day (ms, UTC) to stamp packets with."""
    now = time.time()
    seconds = int(now)
    return seconds, (seconds % 86400) * 1000 + int((now - seconds) * 1000)


class Conn:
    """One accepted client connection."""

    def __init__(self, peer, sock, number, address, resume=None):
        self.peer = peer
        self.sock = sock
        self.id = number
        self.address = address
        self.rx = bytearray()
        self.read_count = 0         # socket reads so far, to show how packets were cut
        self.rx_first_read = None   # the read that brought the first byte held in rx
        self.inbox = collections.deque()
        self.client_closed = False
        self.awaiting_close = False  # the script waits for the client's close
        self.closed = False
        self.stream_broken = None
        self.chain = resume.chain if resume else ChainState()
        # Key of the packets this side sends, and the one that opens the
        # client's packets of versions 3 to 5 (they carry no key field).
        self.key = resume.key if resume else 0
        self.client_key = resume.client_key if resume else 0
        self.version = resume.version if resume else codec.CLIENT_VERSION
        self.client_id = resume.client_id if resume else 0
        self.server_id = resume.server_id if resume else peer.server_id
        self.chain_policy = resume.chain_policy if resume else "fail"
        self.integrity_policy = resume.integrity_policy if resume else "fail"
        self.chain_check = True
        self.skip_commands = set(resume.skip_commands) if resume else set()
        self.chain_breaks = []
        self.bad_packets = []
        self.received = []
        self._auto = {}
        self._faults = []
        # Line noise on the way in: (byte, xor) for the next data packets
        # from the client.
        self._noise = []
        # A dead line (the server's side of it): a packet refused goes
        # unanswered, no NACK goes out.
        self.muted = False

    # -- configuration ----------------------------------------------------

    def policy(self, chain=None, integrity=None):
        """What to do with a client packet that breaks the chain or fails to
        open or parse: "fail" the script (default), "record" it only, or
        "nack" it as the server does (drop it, send one NACK until a packet
        is accepted, close after too many)."""
        for value in (chain, integrity):
            if value is not None and value not in POLICIES:
                raise ValueError("policy must be one of %s" % (POLICIES,))
        if chain:
            self.chain_policy = chain
        if integrity:
            self.integrity_policy = integrity

    def auto(self, number, handler):
        """Call handler(conn, received, command) for every command `number`
        from the client; a packet whose commands are all handled this way
        is not handed to expect()."""
        self._auto[number] = handler

    def skip(self, *numbers):
        """Packets holding only these commands (and no negots) are recorded
        but never handed to expect()/recv()."""
        self.skip_commands.update(numbers)

    # -- building ---------------------------------------------------------

    def packet(self, commands=(), negots=(), **fields):
        """A packet from this server to the client with the connection's
        defaults (version, key, sender, destination, current date and time);
        any header field may be given instead."""
        date, ms = _wall_clock()
        values = dict(version=self.version, sender=self.server_id, dest=self.client_id,
                      addr_type=Address.One, date=date, time=ms, key=self.key)
        values.update(fields)
        return codec.Packet(commands=commands, negots=negots, **values)

    # -- faults -----------------------------------------------------------

    def corrupt_next(self, byte, xor=0x01):
        """XOR one byte of the next packet sent (negative: from its end),
        after sealing, as line noise would."""
        self._faults.append(("corrupt", byte, xor))

    def corrupt_next_received(self, byte, xor=0x01):
        """XOR one byte of the next data packet from the client (negative:
        from its end) before it is opened, as line noise on the way in
        would. The damaged packet is not the client's fault: it is recorded
        as `corrupted-in`, not among `bad_packets`, and the integrity
        policy answers it (a NACK under "nack")."""
        self._noise.append((byte, xor))

    def noise_pending(self):
        """Whether a packet from the client is still to be damaged."""
        return bool(self._noise)

    def break_next(self, pac_num=None, last_crc=None, sig_ack=None):
        """Write other chain fields into the next packet sent: a value, or
        WRONG for one that differs from the right one. The connection's own
        chain state goes on as if the right values had gone out."""
        self._faults.append(("chain", pac_num, last_crc, sig_ack))

    def _apply_faults(self, buf, faults):
        applied = {}
        for fault in faults:
            if fault[0] == "corrupt":
                _, byte, xor = fault
                offset = byte if byte >= 0 else len(buf) + byte
                if not 0 <= offset < len(buf):
                    raise ScriptFailure("corrupt_next: byte %d outside a %d-byte packet" % (byte, len(buf)))
                buf[offset] ^= xor & 0xFF
                applied.setdefault("corrupt", []).append({"byte": offset, "xor": xor & 0xFF})
                continue
            _, pac_num, last_crc, sig_ack = fault
            if buf[8] < 7 and (pac_num is not None or sig_ack is not None):
                raise ScriptFailure("break_next: version %d has no packet number or acknowledgement" % buf[8])
            if pac_num is not None:
                right = codec.get_pac_num(buf)
                value = codec.next_pac_num(right) if pac_num == WRONG else pac_num
                codec.set_pac_num(buf, value)
                applied["pacNum"] = {"right": right, "written": value}
            if last_crc is not None:
                right = codec.get_last_crc(buf)
                value = right ^ 0x5A5A if last_crc == WRONG else last_crc
                codec.set_last_crc(buf, value)
                applied["lastCrc"] = {"right": right, "written": value}
            if sig_ack is not None:
                right = codec.get_sig_ack(buf)
                value = right ^ 0x5A5A0000 if sig_ack == WRONG else sig_ack
                codec.set_sig_ack(buf, value)
                applied["sigAck"] = {"right": right, "written": value}
        return applied

    # -- sending ----------------------------------------------------------

    def _prepare(self, item, resend=False):
        """Seal and stamp one packet; returns (bytes to write, record entry).

        The chain state moves on here, packet by packet in sending order,
        as the sender's does once a buffer has gone out.
        """
        entry = {"dir": "out"}
        raw_given = isinstance(item, (bytes, bytearray)) and not resend
        if raw_given:
            # Raw bytes go out exactly as given; the record decodes what it can.
            buf = bytearray(item)
            entry["rawGiven"] = True
        else:
            buf = bytearray(item) if resend else item.seal(self.peer.salt)
            entry["chainFields"] = self.chain.stamp(buf)
            self.chain.sent(bytearray(buf), codec.get_checksum(buf))
        faults, self._faults = self._faults, []
        if faults:
            negot_only = codec.negot_only_flags(buf)
            entry["faults"] = self._apply_faults(buf, faults)
            if "corrupt" in entry["faults"] and not raw_given:
                # What went out damaged, by the signature of its sound copy
                # (the one kept for a resend).
                self.peer.recorder.event("corrupted-out", self.id, signature=codec.buf_signature(buf),
                                         pacNum=codec.get_pac_num(buf) if buf[8] >= 7 else None,
                                         resent=resend, negotOnly=negot_only)
        decoded = codec.decode(bytes(buf), self.peer.salt, self.key)
        entry.update(_describe_decoded(decoded))
        if not raw_given and decoded.packet is None and not faults:
            raise ScriptFailure("the peer built a packet it cannot open itself: %s" % decoded.error)
        if resend:
            entry["resent"] = True
        return bytes(buf), entry

    def send(self, *items, split=None, delay=0.005, merge=False):
        """Send packets (codec.Packet, or raw bytes sent as they are).

        split: write in pieces of that many bytes with `delay` seconds
        between them; merge: put all the packets into one write (then split
        cuts the joined stream, so pieces straddle packet boundaries).
        Returns the record entries of the packets sent.
        """
        self._require_open("send")
        flat = []
        for item in items:
            if isinstance(item, (list, tuple)):
                flat.extend(item)
            else:
                flat.append(item)
        return self._send_prepared([self._prepare(item) for item in flat], split, delay, merge)

    def _send_prepared(self, prepared, split, delay, merge):
        self._require_open("send")
        groups = [prepared] if merge else [[p] for p in prepared]
        entries = []
        for group in groups:
            stream = b"".join(blob for blob, _ in group)
            pieces = self._pieces(stream, split)
            for blob, entry in group:
                entry["delivery"] = {"split": split, "merged": len(group), "writes": len(pieces)}
                self.peer.recorder.packet(entry, self.id)
                entries.append(entry)
                self.peer.trace("out", entry)
            for i, piece in enumerate(pieces):
                self._write(piece)
                if i + 1 < len(pieces) and delay:
                    self.peer.sleep(delay)
        return entries

    @staticmethod
    def _pieces(stream, split):
        if not split:
            return [stream]
        if split < 1:
            raise ValueError("split must be at least 1 byte")
        return [stream[i:i + split] for i in range(0, len(stream), split)]

    def _write(self, data):
        remaining = self.peer.remaining(5.0, "writing to the client")
        self.sock.settimeout(remaining)
        try:
            self.sock.sendall(data)
        except socket.timeout:
            raise ScriptFailure("connection %d: the client did not take %d bytes within %.1f s"
                                % (self.id, len(data), remaining))
        except OSError as e:
            if self.awaiting_close and e.errno in (errno.EPIPE, errno.ECONNRESET):
                # An answer (an acknowledgement, a heartbeat's) that crossed
                # the close the script waits for: the client has closed.
                self.client_closed = True
                self.peer.recorder.event("client-closed", self.id, pendingBytes=len(self.rx), onWrite=str(e))
                self.peer.unwatch(self)
                return
            raise ScriptFailure("connection %d: write failed: %s" % (self.id, e))
        finally:
            self.sock.settimeout(0)

    def send_nack(self, **kw):
        """A packet holding only a NACK record, as the server asks for a resend."""
        return self.send(self.packet(negots=[codec.negot_nack()], addr_type=Address.One), **kw)

    def resend_unacked(self, continue_numbers=True, **kw):
        """Answer a NACK from the client as the server does: send every sent
        data packet the client has not acknowledged again, in order, keeping
        their numbers and acknowledgements, the chain running on from the
        acknowledged packet; with nothing to resend, an ACK-only packet.

        continue_numbers: new packets after the resend go on after the last
        resent number. False resets the counter to the acknowledged number
        + 1, so the next new packet repeats a number already used."""
        chain = self.chain
        pending = [blob for _, blob in chain.unacked]
        if not pending:
            return self.send(self.packet(negots=[codec.negot_ack()]), **kw)
        acked_num = chain.last_acked & 0xFFFF
        chain.next_pac_num = 1 if acked_num + 1 >= 65534 else acked_num + 1
        chain.last_sent_crc = chain.last_acked >> 16
        chain.unacked = []
        last_num = codec.get_pac_num(pending[-1])
        prepared = [self._prepare(blob, resend=True) for blob in pending]
        for _, entry in prepared:
            # Sent again on the client's request: its chain goes back.
            entry["answersNack"] = True
        entries = self._send_prepared(prepared, kw.get("split"), kw.get("delay", 0.005), kw.get("merge", False))
        if continue_numbers:
            chain.next_pac_num = codec.next_pac_num(last_num)
        return entries

    # -- receiving --------------------------------------------------------

    def _require_open(self, what):
        if self.closed:
            raise ScriptFailure("connection %d: %s after the peer closed it" % (self.id, what))

    def _on_readable(self):
        try:
            data = self.sock.recv(65536)
        except BlockingIOError:
            return
        except OSError as e:
            data = b""
            self.peer.recorder.event("read-error", self.id, error=str(e))
        if not data:
            self.client_closed = True
            self.peer.recorder.event("client-closed", self.id, pendingBytes=len(self.rx))
            self.peer.unwatch(self)
            return
        self.read_count += 1
        if not self.rx:
            self.rx_first_read = self.read_count
        self.rx += data
        self._reassemble()

    def _reassemble(self):
        while len(self.rx) >= 8 and not self.stream_broken:
            magic = codec.read32(self.rx, 0)
            length = codec.read32(self.rx, 4)
            problem = None
            if magic != codec.MAGIC:
                problem = "bad magic 0x%08x" % magic
            elif length >= 0x80000000:
                problem = "negative length %d" % (length - (1 << 32))
            elif length > MAX_PACKET:
                problem = "implausible length %d" % length
            elif length < 8:
                # The receiver drops such a header and reads on.
                self.peer.recorder.event("dropped-header", self.id, length=length,
                                         raw=bytes(self.rx[:8]).hex())
                del self.rx[:8]
                continue
            if problem:
                self.stream_broken = problem
                self.peer.recorder.event("stream-broken", self.id, reason=problem,
                                         raw=bytes(self.rx[:64]).hex())
                self.bad_packets.append(problem)
                if self.integrity_policy == "fail":
                    raise ScriptFailure("connection %d: %s in the client's stream" % (self.id, problem))
                # The receiver closes a connection whose stream it cannot follow.
                self.close()
                return
            if len(self.rx) < length:
                return
            raw = bytes(self.rx[:length])
            del self.rx[:length]
            reads = [self.rx_first_read, self.read_count]
            self.rx_first_read = self.read_count if self.rx else None
            self._on_packet(raw, reads)

    def _garble(self, raw):
        """The next noise fault applied to a data packet from the client:
        the damaged bytes and what was done, or (raw, None)."""
        if not self._noise or len(raw) < codec.MIN_PACKET or codec.negot_only_flags(raw) \
                or not raw[9] & codec.BM_COMMANDS:
            return raw, None
        byte, xor = self._noise.pop(0)
        buf = bytearray(raw)
        # Inside the body, where only the checksum finds it; a body shorter
        # than the distance from the end takes it on its first byte.
        start = codec.buf_command_start(buf)
        offset = min(max(byte if byte >= 0 else len(buf) + byte, start), len(buf) - 1)
        buf[offset] ^= xor & 0xFF
        noise = {"byte": offset, "xor": xor & 0xFF, "signature": codec.buf_signature(raw),
                 "pacNum": codec.get_pac_num(raw) if raw[8] >= 7 else None}
        return bytes(buf), noise

    def _on_packet(self, raw, reads):
        raw, noise = self._garble(raw)
        decoded = codec.decode(raw, self.peer.salt, self.client_key)
        entry = {"dir": "in", "reads": reads}
        if noise:
            entry["noise"] = noise
        entry.update(_describe_decoded(decoded))
        self.peer.recorder.packet(entry, self.id)
        self.peer.trace("in", entry)
        received = Received(self, decoded, entry)
        self.received.append(received)
        p = decoded.packet
        if noise:
            # A copy of a packet already taken (a resend that crossed what
            # was acknowledged) is owed again by nobody: the client resends
            # only what it has no acknowledgement for.
            again = noise.get("signature") in self.chain.accepted
            self.peer.recorder.event("corrupted-in", self.id, opened=decoded.open_result, alreadyTaken=again, **noise)
        if p is None:
            entry["disposition"] = "dropped"
            if not noise:
                self.bad_packets.append(decoded.error)
            self._integrity_failure(decoded)
            return
        if p.sender:
            self.client_id = p.sender
        acked = self.chain.acknowledged(p.sig_ack, p.version)
        if acked is not None:
            found, released = acked
            entry["ack"] = {"signature": p.sig_ack, "found": found, "released": released}
            if not found:
                problem = ("acknowledgement 0x%08x names no packet this side sent and kept (kept: %s)"
                           % (p.sig_ack, ["0x%08x" % s for s, _ in self.chain.unacked]))
                self.chain_breaks.append(problem)
                self._chain_failure(problem, entry, drop=False)
        expected, before, broken = self.chain.check(p)
        entry["chain"] = {"expected": expected, "received": before, "broken": broken and self.chain_check}
        if broken and self.chain_check and self.chain_policy == "nack" and self.chain.nack_outstanding:
            # After this side's NACK, what the client had sent on behind the
            # damaged packet, and what it sends again up to the first packet
            # the chain holds, is dropped without another NACK.
            entry["disposition"] = "dropped"
            entry["chain"]["awaitingResend"] = True
            return
        if broken and self.chain_check:
            problem = ("packet chain broken: holding 0x%08x, packet chains to 0x%08x (%s)"
                       % (before, expected, received.summary()))
            overlap = self.chain_policy == "nack" and (
                self.chain.awaiting_resend or codec.signature(p.checksum, p.pac_num, p.version) in self.chain.accepted)
            if overlap:
                # Asked for again as the server does, but no fault: the
                # client's resend and what it had sent on cross.
                entry["chain"]["resendOverlap"] = True
            else:
                self.chain_breaks.append(problem)
            entry["disposition"] = "dropped"
            self._chain_failure(problem, entry, drop=True)
            if self.chain_policy != "record":
                return
        if self.chain.awaiting_resend and not p.negot_only():
            self.peer.recorder.event("nack-answered", self.id, signature=codec.signature(p.checksum, p.pac_num,
                                                                                        p.version))
        self.chain.accept(p, p.checksum)
        self._dispatch(received)

    def _dispatch(self, received):
        entry = received.entry
        commands = received.commands
        if commands and not received.negots and all(c.number in self._auto for c in commands):
            entry["disposition"] = "auto"
            for c in commands:
                self._auto[c.number](self, received, c)
            return
        if commands and not received.negots and all(c.number in self.skip_commands for c in commands):
            entry["disposition"] = "skipped"
            return
        for c in commands:
            if c.number in self._auto:
                self._auto[c.number](self, received, c)
        entry["disposition"] = "queued"
        self.inbox.append(received)

    def _chain_failure(self, problem, entry, drop):
        if self.chain_policy == "fail":
            raise ScriptFailure("connection %d: %s" % (self.id, problem))
        if self.chain_policy == "nack" and drop:
            self._nack(problem)

    def _integrity_failure(self, decoded):
        problem = "client packet refused: %s" % decoded.error
        if self.integrity_policy == "fail":
            raise ScriptFailure("connection %d: %s (raw %s)" % (self.id, problem, decoded.raw[:96].hex()))
        if self.integrity_policy == "nack":
            if decoded.open_result in (codec.OPEN_BAD_DIGEST, codec.OPEN_TOO_SHORT):
                # A forged or too short packet from a user boots him.
                self.peer.recorder.event("boot", self.id, reason=problem)
                self.close()
            else:
                self._nack(problem)

    def _nack(self, problem):
        chain = self.chain
        if chain.nack_outstanding or self.muted:
            return
        count, chain.nack_count = chain.nack_count, chain.nack_count + 1
        if count >= TOO_MANY_NACKS:
            self.peer.recorder.event("boot", self.id, reason="too many NACKs: " + problem)
            self.close()
            return
        chain.nack_outstanding = True
        chain.awaiting_resend = True
        self.peer.recorder.event("nack", self.id, reason=problem)
        self.send_nack()

    # -- waiting ----------------------------------------------------------

    def recv(self, timeout=5.0, what="a packet"):
        """The next packet for the script (skipped and auto-handled ones excluded)."""
        self._require_open("recv")
        end = self.peer.end_time(timeout)
        self.peer.pump(end, lambda: self.inbox or self.client_closed, "waiting for " + what)
        if self.inbox:
            received = self.inbox.popleft()
            received.entry["disposition"] = "taken"
            return received
        if self.client_closed:
            raise ScriptFailure("connection %d: the client closed the connection while the peer waited for %s"
                                % (self.id, what))
        raise ScriptFailure("connection %d: no %s within %.1f s" % (self.id, what, timeout))

    def expect(self, commands=None, negots=None, where=None, timeout=5.0):
        """The next packet, which must hold exactly these command numbers and
        negot flag bytes in this order (None: any), and satisfy where(received)."""
        wanted = []
        if commands is not None:
            wanted.append("commands " + describe(commands))
        if negots is not None:
            wanted.append("negots " + describe(negots))
        what = "a packet with " + " and ".join(wanted) if wanted else "a packet"
        received = self.recv(timeout, what)
        problems = []
        if commands is not None and received.numbers != list(commands):
            problems.append("commands %s" % describe(received.numbers))
        if negots is not None and received.negot_flags != list(negots):
            problems.append("negots %s" % describe(received.negot_flags))
        if where is not None and not problems and not where(received):
            problems.append("a packet the condition refused")
        if problems:
            received.entry["disposition"] = "unexpected"
            raise ScriptFailure("connection %d: expected %s, got %s (%s)"
                                % (self.id, what, ", ".join(problems), received.summary()))
        received.entry["disposition"] = "expected"
        return received

    def expect_nothing(self, seconds):
        """Fail if the client sends a packet for the script within `seconds`."""
        self._require_open("expect_nothing")
        end = self.peer.end_time(seconds)
        self.peer.pump(end, lambda: bool(self.inbox), "watching for silence")
        if self.inbox:
            received = self.inbox.popleft()
            received.entry["disposition"] = "unexpected"
            raise ScriptFailure("connection %d: expected nothing for %.1f s, got %s"
                                % (self.id, seconds, received.summary()))

    def expect_closed(self, timeout=5.0):
        """Wait until the client closes the connection."""
        end = self.peer.end_time(timeout)
        self.awaiting_close = True
        try:
            self.peer.pump(end, lambda: self.client_closed, "waiting for the client to close")
        finally:
            self.awaiting_close = False
        if not self.client_closed:
            raise ScriptFailure("connection %d: the client did not close within %.1f s" % (self.id, timeout))

    def close(self):
        """Drop the TCP connection (the chain state stays for a resume)."""
        if self.closed:
            return
        self.closed = True
        self.peer.unwatch(self)
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.peer.recorder.event("peer-closed", self.id)

    def reset(self):
        """Drop the TCP connection with a reset instead of a close: nothing
        the client writes after it is taken, and its next write fails."""
        if self.closed:
            return
        self.closed = True
        self.peer.unwatch(self)
        try:
            # A zero linger makes the close send a reset, not a FIN.
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        self.sock.close()
        self.peer.recorder.event("peer-reset", self.id)


def _describe_decoded(decoded):
    out = {
        "length": len(decoded.raw),
        "raw": decoded.raw.hex(),
        "openResult": decoded.open_result,
        "error": decoded.error,
        "negotOnly": decoded.negot_only,
    }
    p = decoded.packet
    if p is not None:
        out["header"] = p.header_json()
        out["commands"] = [dict(c.to_json(), strings=c.strings()) for c in p.commands]
        out["negots"] = [n.to_json() for n in p.negots]
    else:
        out["header"] = decoded.header
        out["commands"] = None
        out["negots"] = None
    return out


class Peer:
    """The listening side. Scripts get one as the argument of run(peer)."""

    def __init__(self, recorder, salt=codec.DEFAULT_SALT, deadline=20.0,
                 server_id=0x90000000, args=None, verbose=False, host="127.0.0.1"):
        codec.salt_bytes(salt)
        self.recorder = recorder
        self.salt = salt
        self.deadline = deadline
        self.deadline_at = time.monotonic() + deadline
        self.server_id = server_id
        self.args = dict(args or {})
        self.verbose = verbose
        self.conns = []
        self._selector = selectors.DefaultSelector()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind((host, 0))
        self.listener.listen(8)
        self.listener.setblocking(False)
        self.port = self.listener.getsockname()[1]
        recorder.doc["port"] = self.port
        recorder.event("listening", port=self.port)

    # -- time -------------------------------------------------------------

    def end_time(self, timeout):
        return min(time.monotonic() + timeout, self.deadline_at)

    def remaining(self, timeout, what):
        now = time.monotonic()
        if now >= self.deadline_at:
            raise DeadlineExceeded("deadline of %.1f s reached while %s" % (self.deadline, what))
        return min(timeout, self.deadline_at - now)

    def pump(self, end, done, what):
        """Read from every open connection until done() or `end` (monotonic)."""
        while True:
            if done():
                return True
            now = time.monotonic()
            if now >= self.deadline_at:
                raise DeadlineExceeded("deadline of %.1f s reached while %s" % (self.deadline, what))
            if now >= end:
                return False
            if not self._selector.get_map():
                time.sleep(min(end - now, 0.05))
                continue
            for key, _ in self._selector.select(timeout=min(end - now, 0.25)):
                key.data._on_readable()

    def sleep(self, seconds):
        """Let time pass, still reading and recording what the client sends."""
        end = self.end_time(seconds)
        self.pump(end, lambda: False, "sleeping")

    def unwatch(self, conn):
        try:
            self._selector.unregister(conn.sock)
        except (KeyError, ValueError):
            pass

    # -- connections ------------------------------------------------------

    def accept(self, timeout=5.0, resume=None):
        """The next client connection. resume=<earlier Conn> carries its chain
        state, key and ids over, as a reconnection to the same server does.
        timeout=None waits up to the script's deadline: for a client that
        connects only after the test's own earlier steps."""
        end = self.deadline_at if timeout is None else self.end_time(timeout)
        while True:
            try:
                sock, address = self.listener.accept()
                break
            except BlockingIOError:
                pass
            remaining = end - time.monotonic()
            if remaining <= 0:
                # Without a timeout the deadline has passed: remaining() says so.
                self.remaining(0 if timeout is None else timeout, "waiting for a connection")
                raise ScriptFailure("no client connected within %.1f s" % timeout)
            # Keep reading the connections already open while waiting.
            self._selector.register(self.listener, selectors.EVENT_READ, None)
            try:
                for key, _ in self._selector.select(timeout=min(remaining, 0.25)):
                    if key.data is not None:
                        key.data._on_readable()
            finally:
                self._selector.unregister(self.listener)
        sock.setblocking(False)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn = Conn(self, sock, len(self.conns) + 1, address, resume)
        self.conns.append(conn)
        self._selector.register(sock, selectors.EVENT_READ, conn)
        self.recorder.event("accepted", conn.id, address="%s:%d" % address[:2],
                            resumes=resume.id if resume else None)
        return conn

    def note(self, text, **fields):
        """A line of the script's own in the record."""
        self.recorder.event("note", text=text, **fields)

    def tell(self, line):
        """A line on the peer's output after its PORT line, which the test
        reads while the script goes on: a state the test waits for."""
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

    def fail(self, message):
        raise ScriptFailure(message)

    def trace(self, direction, entry):
        if not self.verbose:
            return
        numbers = [c["number"] for c in entry["commands"]] if entry.get("commands") is not None else None
        flags = [n["flags"] for n in entry["negots"]] if entry.get("negots") is not None else None
        sys.stderr.write("zanpeer: #%d %s %d bytes open=%s commands=%s negots=%s %s\n"
                         % (entry["seq"], direction, entry["length"], entry["openResult"],
                            describe(numbers) if numbers is not None else "-",
                            describe(flags) if flags is not None else "-",
                            entry["error"] or ""))

    def close(self):
        for conn in self.conns:
            conn.close()
        try:
            self.listener.close()
        finally:
            self._selector.close()
