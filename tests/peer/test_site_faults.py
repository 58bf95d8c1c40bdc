"""Tests of the scripted site's faults on request: a cut connection whose
member comes back and gets what he missed exactly once and in order, a new
connection reset right after the grant of his re-login, a corrupted packet
sent again on the member's NACK, a stall, a flood, and one seed giving one
sequence of draws."""

import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_site import Member, RunningSite  # noqa: E402
from zanpeer import codec  # noqa: E402
from zanpeer.codec import NACK, cmd_from_signature, negot_nack, unpack_signature  # noqa: E402
from zanpeer.faults import FaultPlan, PlanError  # noqa: E402
from zanpeer.names import Address, EngineCmd, ServerCmd  # noqa: E402

ROOM = {"dest": 0, "addr_type": 1}


class FaultSiteTest(RunningSite, unittest.TestCase):
    plan = None

    def start(self, plan):
        self.site_folder("zansite-faults-")
        self.serve(faults=plan)

    def enter(self, nick, user_id, password):
        client = Member(self.rooms["Main"], nick, user_id)
        self.addCleanup(client.close)
        client.login(password)
        client.wait_for(EngineCmd.LoginGranted)
        client.wait_for(ServerCmd.RoomInformation)
        client.send(client.packet(cmd_from_signature(EngineCmd.EnterRoom, "L", user_id)))
        client.wait_for(EngineCmd.StartLobby)
        client.wait_for(ServerCmd.LobbyInitialized)
        client.pending = []
        return client

    def reconnect(self, old):
        """Alice's client on a new connection after losing the old one: the
        hello, then the re-login naming the last packet it took. Answers
        the new client and the grant (command 14)."""
        again = Member(self.rooms["Main"], "alice", 4097)
        self.addCleanup(again.close)
        again.pending = []
        again.send(again.packet(codec.cmd_simple(EngineCmd.Heartbeat), negots=[codec.negot_hello(0x1234)], key=0))
        again.key = again.next().negots[0].reply2
        again.send(again.packet(cmd_from_signature(EngineCmd.ReLogin, "3S2L", "alice", "a&b=c", "02:00:00:00:00:01", 0,
                                                   old.chain.recv_sig)))
        _, grant = again.wait_for(EngineCmd.ReconnectGranted)
        return again, grant

    def chat(self, member, text):
        member.send(member.packet(member.room_line(text), **ROOM))

    def lines(self, member, count, timeout=10):
        got = []
        for _ in range(count):
            _, cmd = member.wait_for(ServerCmd.Chat, timeout)
            got.append(unpack_signature(cmd, "2SX2LW")[1])
        return got


class DropTest(FaultSiteTest):
    def test_a_cut_member_comes_back_and_gets_what_he_missed_once_and_in_order(self):
        # Alice is cut 1.5 s after her login; nothing else happens to anyone.
        self.start({"seed": 1, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                          "after": 1.5}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        # Lines she may or may not have read before the cut: she reads none
        # of them on this connection, so the site must send them again.
        self.chat(bob, "before 1")
        self.chat(bob, "before 2")
        self.wait_log(event="fault-drop", nick="alice")
        # Lines while she is away: held for her; bob hears nothing of it.
        self.chat(bob, "while away 1")
        self.chat(bob, "while away 2")
        self.assertEqual(self.lines(bob, 4), ["before 1", "before 2", "while away 1", "while away 2"])

        # She comes back on a new connection naming the last packet she took.
        sent_before = alice.chain.recv_sig
        self.assertNotEqual(sent_before, 0)
        again, grant = self.reconnect(alice)
        state, acked = unpack_signature(grant, "2L")
        self.assertEqual(state, 16)
        # The grant names the last packet of hers the site accepted.
        self.assertEqual(acked, codec.buf_signature(alice.sent[-1]))
        self.assertEqual(self.lines(again, 4), ["before 1", "before 2", "while away 1", "while away 2"])
        # Each once, and nobody saw her leave: neither a line nor an exit
        # before bob's next line.
        mark = bob.mark()
        self.chat(bob, mark)
        self.assertEqual([c.number for c in again.until(ServerCmd.Chat, mark)
                          if c.number in (ServerCmd.Chat, EngineCmd.UserExited)], [])
        self.assertEqual([c.number for c in bob.until(ServerCmd.Chat, mark) if c.number == EngineCmd.UserExited], [])
        # The room, she too, hears that she is back.
        for member in (again, bob):
            _, back = member.wait_for(EngineCmd.UserReconnected)
            self.assertEqual(unpack_signature(back, "L"), [4097])
        entry = self.wait_log(event="reconnected", nick="alice")[0]
        self.assertEqual(entry["named"], sent_before)
        # Bob's two first lines went before the cut (then sent again) or
        # after it (then held): either way all four reach her once.
        self.assertGreaterEqual(entry["resent"] + entry["held"], 4)
        self.assertGreaterEqual(entry["held"], 2)
        # She is still in the room: her chat reaches bob.
        self.chat(again, "back")
        self.assertEqual(self.lines(bob, 1), ["back"])
        self.assertEqual(self.log(kind="fault"), [])
        self.assertEqual(self.log(event="lost-for-good"), [])

    def test_a_cut_in_game_waits_for_the_rooms_first_game_message(self):
        # Due at once, but only once the room carries a game.
        self.start({"seed": 2, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                          "after": 0, "inGame": True}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.seat((alice, bob))
        # Seated and talking, nobody cut yet.
        self.chat(bob, "before the game")
        self.assertEqual(self.lines(alice, 1), ["before the game"])
        self.assertEqual(self.log(event="fault-drop"), [])
        move = cmd_from_signature(ServerCmd.GameMessage, "B2LW", b"move", 77, 3, 5)
        bob.send(bob.packet(move, addr_type=Address.Table, dest=5))
        drop = self.wait_log(event="fault-drop", nick="alice")[0]
        self.assertGreaterEqual(drop["t"], self.log(kind="relay")[0]["t"])
        self.assertEqual(self.log(kind="fault"), [])


class ResetAfterGrantTest(FaultSiteTest):
    def test_the_relogin_after_a_cut_is_granted_then_reset_and_the_member_comes_back_once_more(self):
        self.start({"seed": 7, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0, "after": 1.0}],
                    "resetAfterGrant": [{"nick": "alice", "server": "lobby", "count": 1}]})
        held_back = []
        self.site.hold_client = lambda nick: held_back.append((nick, len(self.log(event="reconnected"))))
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.wait_log(event="fault-drop", nick="alice")
        self.chat(bob, "while away")
        self.assertEqual(self.lines(bob, 1), ["while away"])

        # The re-login is granted; right after it the line is reset, not
        # closed: her reading ends in a reset and her next write fails.
        again, grant = self.reconnect(alice)
        self.assertEqual(unpack_signature(grant, "2L")[0], 16)
        fired = self.wait_log(event="fault-reset-after-grant", nick="alice")
        self.assertEqual([e["number"] for e in fired], [1])
        again.sock.settimeout(5)
        with self.assertRaises(ConnectionResetError):
            while again.sock.recv(65536):
                pass
        with self.assertRaises((BrokenPipeError, ConnectionResetError)):
            again.sock.sendall(b"held line")
        # The driver's hook held her client back before the grant went.
        self.assertEqual(held_back, [("alice", 0)])

        # She comes back once more naming the grant, the last packet she
        # took; this re-login follows a reset, not a cut, and stays up.
        third, grant = self.reconnect(again)
        self.assertEqual(unpack_signature(grant, "2L")[0], 16)
        self.assertEqual(self.lines(third, 1), ["while away"])
        # A line her client held at the reset (dated before the login the
        # reset followed), then one of after it.
        now = int(time.time())
        third.send(third.packet(third.room_line("held at the reset"), date=now - 30, **ROOM))
        third.send(third.packet(third.room_line("written after"), date=now + 2, **ROOM))
        self.assertEqual(self.lines(bob, 2), ["held at the reset", "written after"])
        outcome = self.wait_log(event="reset-outcome", nick="alice")
        self.assertEqual([(e["number"], e["tookGrant"], e["heldLines"], e["met"]) for e in outcome],
                         [(1, True, 1, True)])
        self.assertEqual(len(self.log(event="reconnected", nick="alice")), 2)
        self.assertEqual(len(self.log(event="fault-reset-after-grant")), 1)
        self.assertEqual(self.log(kind="fault"), [])
        self.assertEqual(self.log(event="lost-for-good"), [])

    def test_a_reset_for_the_talk_waits_for_its_first_line(self):
        self.start({"seed": 7, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0, "after": 0.5}],
                    "resetAfterGrant": [{"nick": "alice", "server": "lobby", "count": 1, "inChat": True}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.wait_log(event="fault-drop", nick="alice")
        # Nobody has said a word: her re-login is granted and kept.
        again, _ = self.reconnect(alice)
        self.chat(again, "back")
        self.assertEqual(self.lines(bob, 1), ["back"])
        self.assertEqual(self.log(event="fault-reset-after-grant"), [])
        self.assertEqual(self.log(kind="fault"), [])


    def test_a_reset_for_a_talking_member_follows_only_a_cut_after_his_own_first_line(self):
        self.start({"seed": 7, "drops": [{"nick": "alice", "server": "lobby", "count": 2, "gap": 1.5, "after": 0.5,
                                          "inChat": True}],
                    "resetAfterGrant": [{"nick": "alice", "server": "lobby", "count": 1, "inChat": True,
                                         "talking": True}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.chat(bob, "bob talks")
        self.assertEqual(self.lines(alice, 1), ["bob talks"])
        self.assertEqual(self.lines(bob, 1), ["bob talks"])
        # The talk has begun, but not hers: the re-login after her first cut
        # is granted and kept.
        self.wait_log(event="fault-drop", nick="alice")
        again, _ = self.reconnect(alice)
        self.chat(again, "alice talks")
        self.assertEqual(self.lines(bob, 1), ["alice talks"])
        self.assertEqual(self.log(event="fault-reset-after-grant"), [])
        # Cut once she has talked, her next re-login is reset.
        self.wait_until("her second cut", lambda: len(self.log(event="fault-drop", nick="alice")) == 2)
        third, _ = self.reconnect(again)
        fired = self.wait_log(event="fault-reset-after-grant", nick="alice")
        self.assertEqual([(e["number"], e["conn"]) for e in fired],
                         [(1, self.log(event="reconnected", nick="alice")[-1]["conn"])])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_talking_fault_waits_for_the_members_own_first_line(self):
        self.start({"seed": 7, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0, "after": 0,
                                          "talking": True}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        # Others' lines do not make her talk: she reads on, uncut.
        self.chat(bob, "bob talks")
        self.chat(bob, "bob again")
        self.assertEqual(self.lines(alice, 2), ["bob talks", "bob again"])
        self.assertEqual(self.lines(bob, 2), ["bob talks", "bob again"])
        self.assertEqual(self.log(event="fault-drop"), [])
        self.chat(alice, "alice talks")
        self.assertEqual(self.lines(bob, 1), ["alice talks"])
        self.wait_log(event="fault-drop", nick="alice")
        self.assertEqual(self.log(kind="fault"), [])


class CueTest(FaultSiteTest):
    def cue(self, name):
        import urllib.request
        url = "http://127.0.0.1:%d/faults/cue?name=%s" % (self.site.web_port, name)
        with urllib.request.urlopen(url, timeout=10) as reply:
            return reply.read()

    def test_a_drop_waiting_for_its_cue_cuts_only_after_it(self):
        self.start({"seed": 2, "drops": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                          "cue": "mid-deal"}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        # Long past any gap, nothing is cut before the cue: a line goes
        # through and alice reads it on her first connection.
        self.chat(bob, "before the cue")
        self.assertEqual(self.lines(alice, 1), ["before the cue"])
        self.assertEqual(self.log(event="fault-drop"), [])
        self.assertEqual(self.cue("mid-deal"), b"OK")
        self.wait_log(event="cue", name="mid-deal")
        self.wait_log(event="fault-drop", nick="alice")
        self.assertEqual(len(self.log(event="fault-drop")), 1)
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_cue_no_fault_waits_for_is_a_fault_of_the_test(self):
        self.start({"seed": 2, "drops": [{"nick": "alice", "count": 1, "cue": "mid-deal"}]})
        self.assertEqual(self.cue("elsewhere"), b"OK")
        faults = self.wait_log(kind="fault")
        self.assertEqual(faults[0]["cue"], "elsewhere")
        self.assertEqual(self.log(event="fault-drop"), [])

    def test_a_cue_must_be_a_name(self):
        with self.assertRaises(PlanError):
            FaultPlan({"drops": [{"nick": "alice", "cue": 3}]})


class CorruptStallFloodTest(FaultSiteTest):
    def test_a_corrupted_packet_goes_again_on_the_members_nack(self):
        self.start({"seed": 5, "corrupt": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                            "after": 1.0}]})
        alice = self.enter("alice", 4097, "a&b=c")
        self.wait_log(event="fault-corrupt", nick="alice")
        bob = self.enter("bob", 4098, "bob-pw")
        self.chat(bob, "through noise")
        # The first packet after the fault does not open: she asks again.
        raw, decoded = alice.recv()
        self.assertEqual(decoded.open_result, codec.OPEN_BAD_CHECKSUM, decoded.error)
        alice.send(alice.packet(negots=[negot_nack()]))
        self.wait_log(event="nack-from-client")
        got = []
        while "through noise" not in got:
            packet = alice.next()
            for cmd in packet.commands:
                if cmd.number == ServerCmd.Chat:
                    got.append(unpack_signature(cmd, "2SX2LW")[1])
        self.assertEqual(got, ["through noise"])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_stall_delays_and_keeps_the_order(self):
        self.start({"seed": 9, "stall": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                          "after": 0.3, "seconds": 0.8}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.wait_log(event="fault-stall", nick="alice")
        for i in range(5):
            self.chat(bob, "line %d" % i)
        self.assertEqual(self.lines(alice, 5), ["line %d" % i for i in range(5)])
        self.assertEqual(len(self.log(event="stall-end", nick="alice")), 1)

    def test_a_flood_brings_members_in_and_out_and_ends_with_its_marker(self):
        self.start({"seed": 3, "flood": [{"room": "Main", "chat": 40, "entries": 12, "seconds": 0.5,
                                          "when": "alice"}]})
        alice = self.enter("alice", 4097, "a&b=c")
        came, left, chat = [], [], []
        while not chat or chat[-1] != "FLOOD-END":
            packet = alice.next()
            for cmd in packet.commands:
                if cmd.number == ServerCmd.UserEntered:
                    came.append(unpack_signature(cmd, "BS3L4W")[1])
                elif cmd.number == EngineCmd.UserExited:
                    left.append(unpack_signature(cmd, "SL")[0])
                elif cmd.number == ServerCmd.Chat:
                    chat.append(unpack_signature(cmd, "2SX2LW")[1])
        names = ["Flood%05d" % k for k in range(12)]
        self.assertEqual(came, names)
        self.assertEqual(left, names)
        self.assertEqual(chat, ["flood line %d" % k for k in range(39)] + ["FLOOD-END"])
        self.wait_log(event="flood-end")


class SilenceTest(FaultSiteTest):
    def test_a_dead_line_answers_nothing_until_the_client_gives_it_up_and_comes_back(self):
        for closes, why in ((True, "the client gave the connection up"), (False, "the client came back")):
            with self.subTest(closes=closes):
                self.start({"seed": 3, "silence": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                                    "after": 0.5}]})
                alice = self.enter("alice", 4097, "a&b=c")
                bob = self.enter("bob", 4098, "bob-pw")
                self.wait_log(event="fault-silence", nick="alice")
                # Her heartbeat gets no answer, her request to send again
                # nothing, and bob's lines do not reach her; his line after
                # hers shows the site read hers.
                alice.send(alice.packet(codec.cmd_simple(EngineCmd.Heartbeat)))
                alice.send(alice.packet(negots=[negot_nack()]))
                self.chat(alice, "into the void")
                self.chat(bob, "held for her")
                self.assertEqual(self.lines(bob, 2), ["into the void", "held for her"])
                if closes:
                    alice.close()
                    self.wait_log(event="silence-end", nick="alice")
                again, _ = self.reconnect(alice)
                # What was meant for her comes now, the answer to her
                # heartbeat not among it.
                self.assertEqual(self.lines(again, 2), ["into the void", "held for her"])
                mark = bob.mark()
                self.chat(bob, mark)
                self.assertEqual([c.number for c in again.until(ServerCmd.Chat, mark)
                                  if c.number in (EngineCmd.Ack, ServerCmd.Chat)], [])
                ended = self.wait_log(event="silence-end", nick="alice")
                self.assertEqual([e["why"] for e in ended], [why])
                # Nothing at all went out on the dead line.
                silence = self.log(event="fault-silence")[0]
                self.assertEqual([p for p in self.log(kind="packet", dir="out", conn=silence["conn"],
                                                      server=silence["server"]) if p["t"] > silence["t"]], [])
                self.assertEqual(len(self.log(event="reconnected", nick="alice")), 1)
                self.assertEqual(self.log(kind="fault"), [])
                self.doCleanups()


    def test_a_dead_line_due_with_damage_to_come_waits_until_it_is_asked_for_again(self):
        # Both due at once: the packet the site damages must not reach a
        # dead line, where nobody would ask for it again.
        self.start({"seed": 3, "corruptIn": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0, "after": 0.5}],
                    "silence": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0, "after": 0.5}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.wait_log(event="fault-corrupt-in", nick="alice")
        self.chat(alice, "damaged")
        packet = None
        while packet is None or NACK not in [n.flags for n in packet.negots]:
            packet = alice.next()
        self.assertEqual(alice.resend(), 1)
        self.assertEqual(self.lines(bob, 1), ["damaged"])
        silence = self.wait_log(event="fault-silence", nick="alice")[0]
        self.assertGreater(silence["t"], self.log(event="nack")[0]["t"])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_packet_refused_on_a_dead_line_is_asked_for_by_nobody(self):
        self.start({"seed": 3, "silence": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                            "after": 0.5}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        silence = self.wait_log(event="fault-silence", nick="alice")[0]
        alice.chain.next_pac_num += 3
        self.chat(alice, "out of chain")
        self.wait_log(kind="fault", text="chain")
        self.chat(bob, "after it")
        self.assertEqual(self.lines(bob, 1), ["after it"])
        self.assertEqual([p for p in self.log(kind="packet", dir="out", conn=silence["conn"],
                                              server=silence["server"]) if p["t"] > silence["t"]], [])


class CorruptInTest(FaultSiteTest):
    def test_a_packet_damaged_on_its_way_in_is_asked_for_again_and_taken_once(self):
        self.start({"seed": 6, "corruptIn": [{"nick": "alice", "server": "lobby", "count": 1, "gap": 0,
                                              "after": 0.5}]})
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        self.wait_log(event="fault-corrupt-in", nick="alice")
        # The first arrives damaged, the second out of chain behind it.
        self.chat(alice, "first")
        self.chat(alice, "second")
        packet = None
        while packet is None or NACK not in [n.flags for n in packet.negots]:
            packet = alice.next()
        self.assertEqual(alice.resend(), 2)
        self.chat(alice, "third")
        self.assertEqual(self.lines(bob, 3), ["first", "second", "third"])
        damaged = self.wait_log(event="corrupted-in")[0]
        answered = self.wait_log(event="nack-answered")[0]
        # The packet sent again is the damaged one.
        self.assertEqual(answered["signature"], damaged["signature"])
        self.assertEqual(len(self.log(event="nack")), 1)
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_packet_out_of_chain_the_site_did_not_cause_is_the_clients_fault(self):
        self.start({"seed": 6})
        alice = self.enter("alice", 4097, "a&b=c")
        alice.chain.next_pac_num += 3
        self.chat(alice, "out of chain")
        faults = self.wait_log(kind="fault", text="chain")
        self.assertEqual(len(faults), 1)
        # Dropped and asked for again, as a server does.
        packet = None
        while packet is None or NACK not in [n.flags for n in packet.negots]:
            packet = alice.next()


class PlanTest(unittest.TestCase):
    def test_one_seed_gives_one_sequence_of_draws(self):
        spec = {"seed": 44, "drops": [{"nick": "a", "count": 3, "gap": [0.1, 5]}]}
        first, second, other = FaultPlan(spec), FaultPlan(spec), FaultPlan(dict(spec, seed=45))
        a = [first.draw((0.1, 5)) for _ in range(20)]
        self.assertEqual(a, [second.draw((0.1, 5)) for _ in range(20)])
        self.assertNotEqual(a, [other.draw((0.1, 5)) for _ in range(20)])
        self.assertTrue(all(0.1 <= x <= 5 for x in a))

    def test_plans_that_cannot_be_followed_are_refused(self):
        for spec in ({"drops": [{"count": 1}]},
                     {"drops": [{"nick": "a", "server": "web"}]},
                     {"stall": [{"nick": "a", "gap": [3, 1]}]},
                     {"corrupt": [{"nick": "a", "count": -1}]},
                     {"flood": [{"chat": 5}]},
                     {"resetAfterGrant": [{"count": 1}]},
                     [1, 2]):
            with self.subTest(spec=spec):
                with self.assertRaises(PlanError):
                    FaultPlan(spec)


if __name__ == "__main__":
    unittest.main()
