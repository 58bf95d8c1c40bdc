"""Loopback tests of the scripted peer: the real command line in a child
process, a small client written here on the codec, TCP on 127.0.0.1."""

import json
import os
import selectors
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from zanpeer import codec  # noqa: E402
from zanpeer.codec import cmd_from_signature, cmd_simple  # noqa: E402
from zanpeer.peer import ChainState  # noqa: E402
from zanpeer.names import EngineCmd, ServerCmd  # noqa: E402

MAIN = os.path.join(HERE, "zanpeer_main.py")
SCRIPTS = os.path.join(HERE, "scripts")
SALT = "LOOPS1"
CLIENT_ID = 0x00012345
SERVER_ID = 0x90000000


class PeerProcess:
    """The peer started as a test of the client would start it."""

    def __init__(self, script, *extra, deadline=10.0, port_file=False):
        self.tmp = tempfile.TemporaryDirectory(prefix="zanpeer-test-")
        self.record_path = os.path.join(self.tmp.name, "record.json")
        self.port_file = os.path.join(self.tmp.name, "port") if port_file else None
        cmd = [sys.executable, MAIN, "--script", os.path.join(SCRIPTS, script), "--salt", SALT,
               "--record", self.record_path, "--deadline", str(deadline)]
        if self.port_file:
            cmd += ["--port-file", self.port_file]
        cmd += list(extra)
        self.started = time.monotonic()
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.port = self._read_port(timeout=10)
        # The deadline runs from the peer's start; the interpreter's own
        # start-up before it, slow on a busy machine, is not the peer's.
        self.listening = time.monotonic()
        self.stderr = None

    def _read_port(self, timeout):
        sel = selectors.DefaultSelector()
        sel.register(self.proc.stdout, selectors.EVENT_READ)
        line = b""
        end = time.monotonic() + timeout
        try:
            while not line.endswith(b"\n"):
                remaining = end - time.monotonic()
                if remaining <= 0 or not sel.select(remaining):
                    raise AssertionError("the peer did not report its port in %.0f s" % timeout)
                byte = os.read(self.proc.stdout.fileno(), 1)
                if not byte:
                    return None      # exited before listening (broken script)
                line += byte
        finally:
            sel.close()
        word, number = line.decode().split()
        assert word == "PORT", line
        return int(number)

    def finish(self, timeout=15):
        try:
            _, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.communicate()
            raise AssertionError("the peer did not stop within %.0f s" % timeout)
        self.stderr = err.decode(errors="replace")
        self.elapsed = time.monotonic() - self.started
        self.elapsed_listening = time.monotonic() - self.listening
        return self.proc.returncode

    def record(self):
        with open(self.record_path) as f:
            return json.load(f)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()
        self.proc.stdout.close()
        self.proc.stderr.close()
        self.tmp.cleanup()


class Client:
    """A minimal client on the codec: seals, numbers, reassembles."""

    def __init__(self, port, chain=None, key=0):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.chain = chain or ChainState()
        self.key = key
        self.rx = bytearray()
        self.sent = []

    def packet(self, *commands, negots=(), **fields):
        return codec.Packet(sender=CLIENT_ID, dest=SERVER_ID, key=self.key, commands=commands,
                            negots=negots, date=1700000000, time=1000, **fields)

    def seal(self, packet, mutate=None):
        buf = packet.seal(SALT)
        self.chain.stamp(buf)
        self.chain.sent(bytearray(buf), codec.get_checksum(buf))
        if mutate:
            mutate(buf)
        self.sent.append(bytes(buf))
        return bytes(buf)

    def send(self, *packets, split=None, merge=False, mutate=None):
        blobs = [self.seal(p, mutate) if isinstance(p, codec.Packet) else p for p in packets]
        writes = [b"".join(blobs)] if merge else blobs
        for data in writes:
            step = split or len(data)
            for i in range(0, len(data), step):
                self.sock.sendall(data[i:i + step])
                if split:
                    time.sleep(0.01)

    def recv(self, timeout=5):
        """(raw bytes, decoded) of the next packet from the peer."""
        end = time.monotonic() + timeout
        while True:
            if len(self.rx) >= 8:
                length = codec.read32(self.rx, 4)
                if len(self.rx) >= length:
                    raw = bytes(self.rx[:length])
                    del self.rx[:length]
                    return raw, codec.decode(raw, SALT, self.key)
            remaining = end - time.monotonic()
            if remaining <= 0:
                raise AssertionError("no packet from the peer within %.0f s" % timeout)
            self.sock.settimeout(remaining)
            data = self.sock.recv(65536)
            if not data:
                raise AssertionError("the peer closed the connection")
            self.rx += data

    def accept(self, decoded):
        """Take an opened packet into the client's chain, as the receiver does."""
        self.chain.accept(decoded.packet, decoded.packet.checksum)

    def close(self):
        self.sock.close()


def header(raw):
    return codec.read_header(raw)


class PeerTestCase(unittest.TestCase):
    def start(self, script, *extra, **kw):
        peer = PeerProcess(script, *extra, **kw)
        self.addCleanup(peer.close)
        return peer

    def connect(self, peer, **kw):
        client = Client(peer.port, **kw)
        self.addCleanup(client.close)
        return client


class ExchangeTest(PeerTestCase):
    def test_split_and_merged_writes_both_ways_with_chain_fields(self):
        peer = self.start("selftest_exchange.py", "--arg", "split=7")
        client = self.connect(peer)
        client.send(client.packet(cmd_from_signature(ServerCmd.WhereIs, "SL", "ab", 7)), split=10)
        client.send(client.packet(cmd_simple(0x216)), client.packet(cmd_simple(0x217)), merge=True)

        got = []
        for _ in range(5):
            raw, d = client.recv()
            self.assertEqual(d.open_result, 0, d.error)
            self.assertIsNotNone(d.packet, d.error)
            client.accept(d)
            got.append((raw, d.packet))
        self.assertEqual([p.numbers() for _, p in got], [[0x300], [0x301], [0x302], [0x303], [0x304]])
        self.assertEqual(codec.unpack_signature(got[0][1].commands[0], "2SL"), ["hello", "world", 42])

        # Server numbering 1..5, each packet chained to the checksum of the one before,
        # each acknowledging the client's last data packet.
        client_last_sig = codec.buf_signature(client.sent[-1])
        previous_crc = 0
        for number, (raw, p) in enumerate(got, start=1):
            self.assertEqual(p.pac_num, number)
            self.assertEqual(p.last_crc, previous_crc)
            self.assertEqual(p.sig_ack, client_last_sig)
            self.assertEqual(p.sender, SERVER_ID)
            self.assertEqual(p.dest, CLIENT_ID)
            previous_crc = p.checksum

        client.send(client.packet(cmd_simple(0x305)))
        client.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)

        rec = peer.record()
        self.assertEqual(rec["result"], "passed")
        self.assertEqual(rec["salt"], SALT)
        self.assertEqual(rec["port"], peer.port)
        incoming = [p for p in rec["packets"] if p["dir"] == "in"]
        outgoing = [p for p in rec["packets"] if p["dir"] == "out"]
        self.assertEqual([p["commands"][0]["number"] for p in incoming], [0x215, 0x216, 0x217, 0x305])
        self.assertTrue(all(p["openResult"] == 0 and not p["chain"]["broken"] for p in incoming))
        first, second, third = incoming[:3]
        self.assertLess(first["reads"][0], first["reads"][1], "the split packet came in one read")
        self.assertEqual(second["reads"][1], third["reads"][1], "the merged packets came in separate reads")
        self.assertEqual(first["commands"][0]["strings"], ["ab"])
        self.assertEqual(first["header"]["pacNum"], 1)
        self.assertEqual(incoming[3]["ack"], {"signature": codec.buf_signature(got[-1][0]),
                                              "found": True, "released": 5})
        self.assertEqual([p["delivery"]["writes"] for p in outgoing],
                         [-(-len(bytes.fromhex(outgoing[0]["raw"])) // 7), 1, 1]
                         + [-(-(len(got[3][0]) + len(got[4][0])) // 50)] * 2)
        self.assertEqual([p["delivery"]["merged"] for p in outgoing], [1, 2, 2, 2, 2])
        self.assertEqual([p["raw"] for p in outgoing], [raw.hex() for raw, _ in got])
        kinds = [e["kind"] for e in rec["events"]]
        self.assertEqual(kinds[:2], ["listening", "accepted"])
        self.assertIn("client-closed", kinds)


class FailureTest(PeerTestCase):
    """Client faults the peer must report: exit 1, a clear message, the record."""

    def flip_body_bit(buf):
        buf[len(buf) - 6] ^= 0x01

    def wrong_last_crc(buf):
        codec.set_last_crc(buf, codec.get_last_crc(buf) ^ 0x0101)

    def wrong_sig_ack(buf):
        codec.set_sig_ack(buf, 0xDEAD0001)

    CASES = [
        # name, peer arguments, what the client's second packet gets, text on stderr
        ("chain", [], wrong_last_crc, "packet chain broken"),
        ("checksum", [], flip_body_bit, "checksum mismatch"),
        ("unknown acknowledgement", ["--arg", "send_first=1"], wrong_sig_ack, "acknowledgement 0xdead0001"),
    ]

    def test_client_faults_fail_the_run(self):
        for name, args, mutate, text in self.CASES:
            with self.subTest(name):
                peer = self.start("selftest_receive.py", "--arg", "count=2", *args)
                client = self.connect(peer)
                if "send_first=1" in args:
                    # Not taken into the chain: the first packet acknowledges nothing,
                    # so the peer still keeps its packet when the wrong one arrives.
                    client.recv()
                client.send(client.packet(cmd_simple(EngineCmd.Disconnect)))
                client.send(client.packet(cmd_simple(EngineCmd.UserExited)), mutate=mutate)
                self.assertEqual(peer.finish(), 1, peer.stderr)
                self.assertIn(text, peer.stderr)
                rec = peer.record()
                self.assertEqual(rec["result"], "failed")
                self.assertIn(text, rec["message"])
                self.assertEqual(len([p for p in rec["packets"] if p["dir"] == "in"]), 2)

    def test_garbage_stream_fails_the_run(self):
        peer = self.start("selftest_receive.py")
        client = self.connect(peer)
        client.send(b"\x52\x0b\x4c\xef" + bytes(60))
        self.assertEqual(peer.finish(), 1, peer.stderr)
        self.assertIn("bad magic 0x520b4cef", peer.stderr)
        self.assertIn("stream-broken", [e["kind"] for e in peer.record()["events"]])

    def test_recorded_faults_do_not_fail_under_the_record_policy(self):
        peer = self.start("selftest_receive.py", "--arg", "count=2", "--arg", "chain=record",
                          "--arg", "integrity=record")
        client = self.connect(peer)
        client.send(client.packet(cmd_simple(EngineCmd.Disconnect)))
        client.send(client.packet(cmd_simple(EngineCmd.UserExited)), mutate=FailureTest.flip_body_bit)
        client.send(client.packet(cmd_simple(EngineCmd.AmNowInLobby)), mutate=FailureTest.wrong_last_crc)
        client.send(client.packet(cmd_simple(0x13)))
        client.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)
        incoming = [p for p in peer.record()["packets"] if p["dir"] == "in"]
        self.assertEqual([p["openResult"] for p in incoming], [0, -1, 0, 0])
        self.assertIsNone(incoming[1]["commands"])
        # Accepted anyway, the out-of-chain packet becomes the new chain head.
        self.assertEqual([p["chain"]["broken"] for p in incoming if p["openResult"] == 0], [False, True, False])


class NackTest(PeerTestCase):
    def test_out_of_chain_packet_is_dropped_and_nacked_once(self):
        peer = self.start("selftest_nack.py")
        client = self.connect(peer)
        client.send(client.packet(cmd_simple(EngineCmd.Disconnect)))
        saved = (client.chain.next_pac_num, client.chain.last_sent_crc)
        client.send(client.packet(cmd_simple(EngineCmd.UserExited)), mutate=FailureTest.wrong_last_crc)

        raw, d = client.recv()
        self.assertEqual(len(raw), 75)
        self.assertEqual(codec.negot_only_flags(raw), codec.NACK)
        self.assertEqual(d.packet.pac_num, 1)
        self.assertEqual(d.packet.sig_ack, codec.buf_signature(client.sent[0]))

        # A NACK of the client's own, chained to the dropped packet.
        client.send(client.packet(negots=[codec.negot_nack()]))
        # Send the damaged packet again in place of the first attempt.
        client.chain.next_pac_num, client.chain.last_sent_crc = saved
        client.send(client.packet(cmd_simple(EngineCmd.AmNowInLobby)))
        raw, d = client.recv()
        self.assertEqual(d.packet.numbers(), [0x13])
        # The NACK did not use up a packet number.
        self.assertEqual(d.packet.pac_num, 1)
        self.assertEqual(d.packet.sig_ack, codec.buf_signature(client.sent[-1]))
        client.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)
        rec = peer.record()
        self.assertEqual([e["kind"] for e in rec["events"]].count("nack"), 1)
        dropped = [p for p in rec["packets"] if p["dir"] == "in" and p["disposition"] == "dropped"]
        self.assertEqual([p["commands"][0]["number"] for p in dropped], [0x11])


class FaultInjectionTest(PeerTestCase):
    def test_corruption_and_chain_breaks_reach_the_wire(self):
        for key in (0, 0x5EED1234):
            with self.subTest(key=key):
                peer = self.start("selftest_faults.py", "--arg", "key=%d" % key)
                client = self.connect(peer, key=key)
                client.send(client.packet(cmd_simple(EngineCmd.Heartbeat)))
                packets = [client.recv() for _ in range(5)]
                client.close()
                self.assertEqual(peer.finish(), 0, peer.stderr)

                results = [d.open_result for _, d in packets]
                self.assertEqual(results, [codec.OPEN_BAD_CHECKSUM, codec.OPEN_BAD_DIGEST, 0, 0, 0])
                heads = [header(raw) for raw, _ in packets]
                self.assertEqual([h["pacNum"] for h in heads], [1, 2, 3, 5, 5])
                crcs = [h["checksum"] for h in heads]
                # Break of the last checksum: only that packet lies, the chain then runs on.
                self.assertEqual(heads[2]["lastCrc"], crcs[1] ^ 0x5A5A)
                self.assertEqual(heads[3]["lastCrc"], crcs[2])
                self.assertEqual(heads[4]["lastCrc"], crcs[3])
                right_ack = codec.buf_signature(client.sent[0])
                self.assertEqual([h["sigAck"] for h in heads],
                                 [right_ack] * 3 + [right_ack ^ 0x5A5A0000, right_ack])
                self.assertEqual(heads[4]["bitmask"] & codec.BM_ENCRYPTED, codec.BM_ENCRYPTED if key else 0)
                out = [p for p in peer.record()["packets"] if p["dir"] == "out"]
                self.assertEqual(out[0]["faults"], {"corrupt": [{"byte": 80, "xor": 1}]})
                self.assertEqual(out[2]["faults"]["lastCrc"], {"right": crcs[1], "written": crcs[1] ^ 0x5A5A})
                self.assertEqual(out[3]["faults"]["pacNum"], {"right": 4, "written": 5})
                self.assertEqual([p["openResult"] for p in out], results)


class ReconnectTest(PeerTestCase):
    def test_chain_survives_reconnection_and_unacked_packets_are_resent(self):
        peer = self.start("selftest_reconnect.py")
        client = self.connect(peer)
        client.send(client.packet(cmd_simple(EngineCmd.TimeStamp)))
        (raw30, d30), (raw31, d31) = client.recv(), client.recv()
        client.accept(d30)                   # 0x31 is "lost" with the connection
        client.send(client.packet(cmd_simple(0x21)))
        client.close()

        again = self.connect(peer, chain=client.chain)
        again.send(again.packet(negots=[codec.negot_nack()]))
        raw_resent, d_resent = again.recv()
        raw32, d32 = again.recv()
        again.accept(d_resent)
        again.accept(d32)
        again.send(again.packet(cmd_simple(0x22)))
        again.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)

        self.assertEqual(d_resent.packet.numbers(), [0x31])
        self.assertEqual(d_resent.packet.pac_num, d31.packet.pac_num)
        self.assertEqual(d_resent.packet.sig_ack, d31.packet.sig_ack)
        self.assertEqual(d_resent.packet.last_crc, d30.packet.checksum)
        self.assertEqual(raw_resent[:54], raw31[:54], "the resent packet was sealed anew")
        self.assertEqual((d32.packet.pac_num, d32.packet.last_crc), (3, d31.packet.checksum))
        rec = peer.record()
        accepted = [e for e in rec["events"] if e["kind"] == "accepted"]
        self.assertEqual([e["resumes"] for e in accepted], [None, 1])
        self.assertTrue([p for p in rec["packets"] if p.get("resent")])


class LoginTest(PeerTestCase):
    def hello_and_login(self, client):
        client.send(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[codec.negot_hello(7)]))
        _, reply = client.recv()
        client.accept(reply)
        client.key = reply.packet.negots[0].reply2
        client.send(client.packet(cmd_from_signature(EngineCmd.Login, "3S2L", "ann", "pw", "02:00:00:00:00:01",
                                                     7, 0)))

    def test_a_connection_given_up_before_its_hello_is_not_the_login(self):
        # A client whose connect limit runs out on a busy machine closes the
        # connection unused and connects again: the next one is the login.
        peer = self.start("selftest_login.py")
        self.connect(peer).close()
        client = self.connect(peer)
        self.hello_and_login(client)
        client.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)
        events = peer.record()["events"]
        self.assertEqual([(e["nick"], e["connection"]) for e in events if e.get("text") == "login"], [("ann", 2)])
        self.assertEqual([e["conn"] for e in events if e["kind"] == "abandoned-before-hello"], [1])

    def test_a_connection_closed_after_its_hello_fails_the_run(self):
        peer = self.start("selftest_login.py")
        client = self.connect(peer)
        client.send(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[codec.negot_hello(7)]))
        client.recv()
        client.close()
        self.assertEqual(peer.finish(), 1, peer.stderr)
        self.assertIn("closed the connection", peer.stderr)


class WrapTest(PeerTestCase):
    def test_packet_numbers_wrap_after_65533(self):
        peer = self.start("selftest_wrap.py")
        client = self.connect(peer)
        client.chain.next_pac_num = 65533
        client.send(client.packet(cmd_simple(0x40)), client.packet(cmd_simple(0x41)))
        numbers = [client.recv()[1].packet.pac_num for _ in range(2)]
        client.close()
        self.assertEqual(peer.finish(), 0, peer.stderr)
        self.assertEqual(numbers, [65533, 1])
        incoming = [p for p in peer.record()["packets"] if p["dir"] == "in"]
        self.assertEqual([p["header"]["pacNum"] for p in incoming], [65533, 1])
        self.assertFalse(incoming[1]["chain"]["broken"])


class LifecycleTest(PeerTestCase):
    def test_deadline_stops_the_peer(self):
        for mode in ("wait", "loop"):
            with self.subTest(mode):
                peer = self.start("selftest_stuck.py", "--arg", "mode=" + mode, deadline=1.0)
                # Ended by the deadline, long before the script's own wait
                # of 600 s (a loaded machine may take seconds to get there).
                self.assertEqual(peer.finish(timeout=120), 3, peer.stderr)
                self.assertLess(peer.elapsed_listening, 120.0)
                self.assertIn("DEADLINE", peer.stderr)
                self.assertEqual(peer.record()["result"], "deadline")

    def test_broken_script_is_an_error_with_port_file_and_record(self):
        peer = self.start("selftest_broken.py", port_file=True)
        self.assertEqual(peer.finish(), 2, peer.stderr)
        self.assertIn("deliberately broken script", peer.stderr)
        with open(peer.port_file) as f:
            self.assertEqual(int(f.read()), peer.port)
        rec = peer.record()
        self.assertEqual((rec["result"], rec["exitCode"]), ("error", 2))

    def test_no_client_is_a_failure_not_a_hang(self):
        peer = self.start("selftest_receive.py")
        self.assertEqual(peer.finish(), 1, peer.stderr)
        self.assertIn("no client connected within 5.0 s", peer.stderr)


if __name__ == "__main__":
    unittest.main()
