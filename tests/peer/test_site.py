"""Tests of the scripted site: its web, friends and lobby servers, run in
this process on 127.0.0.1, with clients written here on the codec."""

import json
import os
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_peer import SALT, Client  # noqa: E402
from zanpeer import codec  # noqa: E402
from zanpeer.codec import HELLO, cmd_from_signature, cmd_simple, negot_hello, unpack_signature  # noqa: E402
from zanpeer.site import LAST_SAVE, ONLINE, MatchRecords, Site  # noqa: E402
from zanpeer.names import Address, EngineCmd, ServerCmd  # noqa: E402

SERVER_ID = 0x90000000
ROOM = {"dest": 0, "addr_type": 1}
WORLD = {
    "siteGroup": "7",
    "accounts": [
        {"nick": "alice", "password": "a&b=c", "id": 4097, "friends": ["bob", "carol"]},
        {"nick": "bob", "password": "bob-pw", "id": 4098, "friends": ["alice"]},
        {"nick": "carol", "password": "carol-pw", "id": 4099, "blockedRooms": ["Ranked"]},
    ],
    "rooms": [
        {"name": "Main", "roomType": 1, "tables": 300,
         "members": [{"nick": "Dora", "id": 8193, "table": 1, "seat": 1, "ready": True},
                     {"nick": "Gus", "id": 8196, "table": 1, "seat": -1},
                     {"nick": "Hilde", "id": 8197},
                     {"nick": "Ivo", "id": 8198, "table": 2, "seat": 1}],
         "started": [1, 2]},
        {"name": "Ranked", "roomType": 3, "tables": 300, "params": "mode=rated"},
    ],
}


class Member(Client):
    """A client of the site: hello, login, then commands. Its chat lines
    carry what the site keeps of the member (the world's accounts have icon
    3, sort order 3 and font word 0)."""

    def __init__(self, port, nick, user_id, icon=3, sort_order=3, font=0):
        super().__init__(port)
        self.nick = nick
        self.id = user_id
        self.icon = icon
        self.sort_order = sort_order
        self.font = font
        self.marks = 0

    def packet(self, *commands, negots=(), **fields):
        values = dict(sender=self.id, dest=SERVER_ID, key=self.key, date=int(time.time()), time=1000)
        values.update(fields)
        return codec.Packet(commands=commands, negots=negots, **values)

    def room_line(self, text, **fields):
        """A room chat line (0x410) as the client's Snd_Chat builds it; a
        field given replaces the right one."""
        values = dict(nick=self.nick, text=text, date=int(time.time()), id=self.id, font=self.font, icon=self.icon)
        values.update(fields)
        return cmd_from_signature(ServerCmd.Chat, "2SX2LW", values["nick"], values["text"], values["date"],
                                  values["id"], values["font"], values["icon"])

    def private_line(self, text, destination, **fields):
        """A friends chat line (0x811) as Snd_FriendsChat builds it."""
        values = dict(date=int(time.time()), sort_order=self.sort_order, icon=self.icon)
        values.update(fields)
        return cmd_from_signature(ServerCmd.FriendsChat, "2SX3L2W", self.nick, text, values["date"],
                                  destination, self.id, self.font, values["sort_order"], values["icon"])

    def next(self, timeout=5):
        raw, decoded = self.recv(timeout)
        if decoded.packet is None:
            raise AssertionError("the site sent a packet that does not open: %s" % decoded.error)
        self.accept(decoded)
        # What the site has from us, as a client's queue releases it.
        self.chain.acknowledged(decoded.packet.sig_ack, decoded.packet.version)
        return decoded.packet

    def resend(self):
        """The client's answer to the site's NACK: every packet the site has
        not acknowledged goes again, in order, keeping its number and
        acknowledgement, the chain running on from the acknowledged one."""
        pending = [blob for _, blob in self.chain.unacked]
        self.chain.unacked = []
        self.chain.last_sent_crc = self.chain.last_acked >> 16
        for blob in pending:
            buf = bytearray(blob)
            self.chain.stamp(buf)
            self.chain.sent(bytearray(buf), codec.get_checksum(buf))
            self.sock.sendall(bytes(buf))
        return len(pending)

    def wait_for(self, number, timeout=5):
        """The next command of this number (others on the way are kept)."""
        end = time.monotonic() + timeout
        while True:
            for i, (packet, cmd) in enumerate(self.pending):
                if cmd.number == number:
                    del self.pending[i]
                    return packet, cmd
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("%s: no command 0x%x within %.0f s (had %s)"
                                     % (self.nick, number, timeout, [hex(c.number) for _, c in self.pending]))
            packet = self.next(left)
            self.pending.extend((packet, cmd) for cmd in packet.commands)

    def until(self, number, text, timeout=10):
        """Every command that arrives before the chat line of this number
        and text (taken too; what came before stays pending): the end
        marker of a look for what must not come. The site handles a
        connection's packets in order and sends what each makes at once,
        so what an earlier request made it send is ahead of the marker."""
        end = time.monotonic() + timeout
        while True:
            for i, (packet, cmd) in enumerate(self.pending):
                if cmd.number == number and cmd.buffers[1:2] == [text.encode() + b"\0"]:
                    before = [c for _, c in self.pending[:i]]
                    del self.pending[i]
                    return before
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("%s: no end marker %r within %.0f s" % (self.nick, text, timeout))
            packet = self.next(left)
            self.pending.extend((packet, cmd) for cmd in packet.commands)

    def mark(self):
        """A fresh end-marker text."""
        self.marks += 1
        return "MARK-%s-%d" % (self.nick, self.marks)

    def none_before_room_mark(self, number, hearers=()):
        """Nothing of this number reaches this member or the hearers before
        a room chat line of his, sent now, does."""
        text = self.mark()
        self.send(self.packet(self.room_line(text), **ROOM))
        for who in (self,) + tuple(hearers):
            came = [c for c in who.until(ServerCmd.Chat, text) if c.number == number]
            if came:
                raise AssertionError("%s: command 0x%x arrived: %r" % (who.nick, number, came))

    def none_before_own_line(self, number):
        """Nothing of this number reaches this member before a private line
        to himself, sent now, comes back."""
        text = self.mark()
        self.send(self.packet(self.private_line(text, self.id), dest=self.id, addr_type=Address.One))
        came = [c for c in self.until(ServerCmd.FriendsChat, text) if c.number == number]
        if came:
            raise AssertionError("%s: command 0x%x arrived: %r" % (self.nick, number, came))

    def login(self, password):
        self.pending = []
        self.send(self.packet(cmd_simple(EngineCmd.Heartbeat), negots=[negot_hello(0x1234)], key=0))
        packet = self.next()
        self.assertTrue(packet.negots and packet.negots[0].flags == 2, "no reply to the hello")
        self.key = packet.negots[0].reply2
        self.send(self.packet(cmd_from_signature(EngineCmd.Login, "3S2L", self.nick, password,
                                                 "02:00:00:00:00:01", 0, 0)))

    @staticmethod
    def assertTrue(value, text):
        if not value:
            raise AssertionError(text)


class RunningSite:
    """A test's own site, serving on a thread of its own in a folder of its
    own, and what its log says."""

    def site_folder(self, prefix):
        self.tmp = tempfile.TemporaryDirectory(prefix=prefix)
        self.addCleanup(self.tmp.cleanup)
        return self.tmp.name

    def serve(self, **options):
        world = os.path.join(self.tmp.name, "world.json")
        with open(world, "w") as out:
            json.dump(WORLD, out)
        self.log_path = os.path.join(self.tmp.name, "site.log")
        self.site = Site(world, log_path=self.log_path, salt=SALT, deadline=60, friends_port=0, **options)
        self.thread = threading.Thread(target=self.site.serve, daemon=True)
        self.thread.start()
        self.addCleanup(self.stop)
        self.rooms = {room.title: room.port for room in self.site.rooms}

    def stop(self):
        if os.environ.get("ZANSITE_TEST_TRACE"):
            with open(self.log_path) as source:
                sys.stderr.write("".join(l for l in source if '"packet"' not in l)[-3000:])
        self.site.stop()
        self.thread.join(10)
        self.assertFalse(self.thread.is_alive(), "the site did not stop")
        self.assertEqual(self.log(kind="site-error"), [])

    def log(self, **wanted):
        with open(self.log_path) as source:
            lines = [json.loads(line) for line in source]
        return [e for e in lines if all(e.get(k) == v for k, v in wanted.items())]

    def wait_until(self, what, check, timeout=10):
        """check() until it gives a true value, bounded; the pause only
        paces the reads of the site's log."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = check()
            if found:
                return found
            time.sleep(0.02)
        self.fail("no %s within %.0f s" % (what, timeout))

    def wait_log(self, timeout=10, **wanted):
        return self.wait_until("log line %r" % (wanted,), lambda: self.log(**wanted), timeout)

    def seat(self, players, table=5):
        """The members take chairs 1, 2, ... at the table in turn, and each
        hears every sit."""
        for seat, who in enumerate(players, start=1):
            who.send(who.packet(cmd_from_signature(ServerCmd.Sit, "L2W", who.id, table, seat), **ROOM))
            for hearer in players:
                _, echo = hearer.wait_for(ServerCmd.Sit)
                self.assertEqual(unpack_signature(echo, "L2W"), [who.id, table, seat])


class SiteTest(RunningSite, unittest.TestCase):
    def setUp(self):
        folder = self.site_folder("zansite-test-")
        self.matches_path = os.path.join(folder, "matches.jsonl")
        pictures = os.path.join(folder, "pictures")
        os.makedirs(pictures)
        with open(os.path.join(pictures, "7.png"), "wb") as out:
            out.write(b"\x89PNG picture")
        self.serve(matches_path=self.matches_path, pictures=pictures)

    def member(self, port, nick, user_id, password):
        client = Member(port, nick, user_id)
        self.addCleanup(client.close)
        client.login(password)
        return client

    # -- web ---------------------------------------------------------------

    def post(self, path, form, cookie=None, referer="Mobile App"):
        body = "&".join("%s=%s" % (k, urllib.request.quote(v, safe="")) for k, v in form.items()).encode()
        request = urllib.request.Request("http://127.0.0.1:%d/%s" % (self.site.web_port, path), data=body)
        request.add_header("Content-Type", "application/x-www-form-urlencoded")
        if referer:
            request.add_header("Referer", referer)
        if cookie:
            request.add_header("Cookie", cookie)
        with urllib.request.urlopen(request, timeout=5) as reply:
            return reply.read().decode(), reply.headers.get("Set-Cookie")

    def test_web_login_holds_for_the_listing_which_names_every_room(self):
        text, cookie = self.post("login/login.php", {"uname": "alice", "pword": "wrong"})
        self.assertIsNone(cookie)
        self.assertEqual(self.post("xx2008xx/mlisting.php?ss=7", {})[0], "")
        # A password with "&" and "=" arrives whole when encoded.
        text, cookie = self.post("login/login.php", {"uname": "alice", "pword": "a&b=c"})
        self.assertTrue(cookie.startswith("zansession="))
        listing = self.post("xx2008xx/mlisting.php?ss=7", {}, cookie=cookie.split(";")[0])[0]
        self.assertEqual(listing.splitlines(), [
            "START|7",
            "7|Main|%d|127.0.0.1|1|4|mode=social" % self.rooms["Main"],
            "7|Ranked|%d|127.0.0.1|3|0|mode=rated" % self.rooms["Ranked"]])
        # The password never reaches the log.
        with open(self.log_path) as source:
            self.assertNotIn("a&b=c", source.read())
        self.assertEqual(self.log(kind="fault"), [])

    def test_web_login_information_blocked_check_and_pictures(self):
        info = self.post("xx2008xx/mv200804.php", {"mn": "Vodizezo2", "mv": "05.04.004", "un": "carol",
                                                   "mc": "m", "id": "0", "os": "3"})[0].split("|")
        self.assertEqual(info[0], "current")
        self.assertEqual(info[-3], "4099")
        unknown = self.post("xx2008xx/mv200804.php", {"mn": "x", "mv": "1", "un": "nobody", "mc": "m",
                                                      "id": "0", "os": "3"})[0]
        self.assertEqual(unknown.split("|")[0], "notallowed")
        self.assertEqual(self.post("login/checkBlocked.php", {"route": str(self.rooms["Ranked"]), "un": "carol"})[0],
                         "B")
        self.assertEqual(self.post("login/checkBlocked.php", {"route": str(self.rooms["Main"]), "un": "carol"})[0],
                         "")
        with urllib.request.urlopen("http://127.0.0.1:%d/pictures/7.png" % self.site.web_port, timeout=5) as r:
            self.assertEqual(r.read(), b"\x89PNG picture")
        self.assertEqual(self.log(kind="fault"), [])
        # What the program never does is a fault: a form post without its referer.
        self.post("login/checkBlocked.php", {"route": "1", "un": "carol"}, referer=None)
        self.assertEqual(len(self.log(kind="fault", server="web")), 1)

    # -- friends -----------------------------------------------------------

    def test_friends_roster_presence_private_chat_and_conference(self):
        port = self.site.friends.port
        alice = self.member(port, "alice", 4097, "a&b=c")
        granted, grant = alice.wait_for(EngineCmd.LoginGranted)
        self.assertEqual(unpack_signature(grant, "3S3L3W")[3], 4097)
        _, information = alice.wait_for(ServerCmd.RoomInformation)
        roster = [unpack_signature(alice.wait_for(ServerCmd.FriendAdded)[1], "2S3L3W") for _ in range(2)]
        self.assertEqual(sorted((r[0], r[3], r[5]) for r in roster), [("bob", 4098, 19), ("carol", 4099, 19)])

        # The client lost what came after the grant: its NACK acknowledges
        # the grant, and everything after it comes again.
        alice.chain.recv_sig = codec.signature(granted.checksum, granted.pac_num, granted.version)
        alice.send(alice.packet(negots=[codec.negot_nack()]))
        _, again = alice.wait_for(ServerCmd.RoomInformation)
        self.assertEqual(again, information)
        self.assertEqual(len([alice.wait_for(ServerCmd.FriendAdded) for _ in range(2)]), 2)
        self.wait_log(kind="event", event="nack-from-client")
        alice.pending = []

        bob = self.member(port, "bob", 4098, "bob-pw")
        bob.wait_for(EngineCmd.LoginGranted)
        _, cmd = bob.wait_for(ServerCmd.FriendAdded)
        self.assertEqual(unpack_signature(cmd, "2S3L3W")[5], ONLINE)
        # Alice hears that her friend came online.
        _, status = alice.wait_for(ServerCmd.FriendStatus)
        self.assertEqual(unpack_signature(status, "LW"), [4098, ONLINE])

        # A private line goes to the member it names, in the sender's name,
        # keyed by the sender; it comes back to the sender keyed by the
        # member he wrote to.
        now = int(time.time())
        line = alice.private_line("hi bob", 4098, date=now)
        alice.send(alice.packet(line, dest=4098, addr_type=Address.One))
        packet, got = bob.wait_for(ServerCmd.FriendsChat)
        self.assertEqual(got, alice.private_line("hi bob", 4097, date=now))
        self.assertEqual(packet.sender, 4097)
        packet, echo = alice.wait_for(ServerCmd.FriendsChat)
        self.assertEqual(echo, line)
        self.assertEqual(packet.addr_type, 0)
        self.wait_log(kind="relay", number=ServerCmd.FriendsChat, text="hi bob", delivered=2)
        # Once each: nothing more of it before a line each sends himself.
        alice.none_before_own_line(ServerCmd.FriendsChat)
        bob.none_before_own_line(ServerCmd.FriendsChat)

        # Friends added and removed by name; a name nobody has is answered.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.RemoveFriend, "S", "nobody"),
                                cmd_from_signature(ServerCmd.RemoveFriend, "S", "bob")))
        _, removed = alice.wait_for(ServerCmd.FriendRemoved)
        self.assertEqual(unpack_signature(removed, "2L"), [4097, 4098])
        _, message = alice.wait_for(ServerCmd.ServerMessage)
        self.assertIn("nobody", unpack_signature(message, "2SL")[1])

        # A conference of three: everybody in it hears who joined.
        carol = self.member(port, "carol", 4099, "carol-pw")
        carol.wait_for(EngineCmd.LoginGranted)
        alice.send(alice.packet(cmd_from_signature(ServerCmd.ConferenceStart, "L", 4098),
                                cmd_from_signature(ServerCmd.Talk2Id, "L", 4098),
                                cmd_from_signature(ServerCmd.Add2Convo, "SLW", "carol", 4098, 0),
                                cmd_simple(ServerCmd.ConferenceEnd)))
        _, talk = alice.wait_for(ServerCmd.TalkGranted)
        self.assertEqual(unpack_signature(talk, "SL3W")[:2], ["bob", 4098])
        for who in (alice, bob, carol):
            joined = sorted(unpack_signature(who.wait_for(ServerCmd.AddedToConvo)[1], "S3L3W")[0] for _ in range(3))
            self.assertEqual(joined, ["alice", "bob", "carol"])
        self.assertEqual(self.log(kind="fault"), [])

    def test_scripted_members_chat_turn_the_chat_into_a_conference_and_leave(self):
        # A site of its own whose bob and carol the site plays.
        self.stop()
        world = os.path.join(self.tmp.name, "world.json")
        self.site = Site(world, log_path=self.log_path, salt=SALT, deadline=60, friends_port=0,
                         scripted=("bob", "carol"))
        self.thread = threading.Thread(target=self.site.serve, daemon=True)
        self.thread.start()
        alice = self.member(self.site.friends.port, "alice", 4097, "a&b=c")
        alice.wait_for(EngineCmd.LoginGranted)
        # Both are online from the start.
        roster = [unpack_signature(alice.wait_for(ServerCmd.FriendAdded)[1], "2S3L3W") for _ in range(2)]
        self.assertEqual(sorted((r[0], r[5]) for r in roster), [("bob", ONLINE), ("carol", ONLINE)])

        # The test's cue: bob says hello to alice, keyed by himself.
        with urllib.request.urlopen("http://127.0.0.1:%d/scripted/cue?step=hello" % self.site.web_port,
                                    timeout=10) as reply:
            self.assertEqual(reply.read(), b"OK")
        packet, hello = alice.wait_for(ServerCmd.FriendsChat)
        items = unpack_signature(hello, "2SX3L2W")
        self.assertEqual([items[0], items[3], items[4], packet.sender, packet.addr_type], ["bob", 4098, 4098, 4098, 0])
        self.assertIn("<b>alice</b>", items[1])

        # Alice answers: her copy comes back first; then the chat is the
        # conference of the three, carol joins and speaks.
        line = alice.private_line("hi bob", 4098)
        alice.send(alice.packet(line, dest=4098, addr_type=Address.One))
        self.assertEqual(alice.wait_for(ServerCmd.FriendsChat)[1], line)
        convo = unpack_signature(alice.wait_for(ServerCmd.ChatBecameConvo)[1], "S3L2W")
        self.assertEqual(convo[:2], ["bob", 4098])
        conversation = convo[2]
        joined = unpack_signature(alice.wait_for(ServerCmd.AddedToConvo)[1], "S3L3W")
        self.assertEqual(joined[:5], ["carol", 4099, conversation, 0, 4])
        packet, greeting = alice.wait_for(ServerCmd.FriendsChat)
        self.assertEqual(unpack_signature(greeting, "2SX3L2W")[:2], ["carol", "all three ;)"])
        self.assertEqual([packet.addr_type, unpack_signature(greeting, "2SX3L2W")[3]], [4, conversation])

        # A conference line: back to alice, and carol leaves.
        mine = alice.private_line("bye", conversation)
        alice.send(alice.packet(mine, dest=conversation, addr_type=Address.Conversation))
        self.assertEqual(alice.wait_for(ServerCmd.FriendsChat)[1], mine)
        packet, leave = alice.wait_for(ServerCmd.LeaveChat)
        self.assertEqual(unpack_signature(leave, "2LW"), [4099, conversation, 4])
        self.wait_log(kind="scripted", nick="carol", event="left")
        self.assertEqual(self.log(kind="fault"), [])

    def test_wrong_password_is_refused_and_a_foreign_request_is_a_fault(self):
        port = self.site.friends.port
        mallory = self.member(port, "alice", 4097, "nope")
        _, refusal = mallory.wait_for(EngineCmd.Disconnect)
        self.assertEqual(unpack_signature(refusal, "2S")[1], "Logging Out")
        self.wait_log(kind="login", server="friends", granted=False)

        alice = self.member(port, "alice", 4097, "a&b=c")
        alice.wait_for(EngineCmd.LoginGranted)
        alice.send(alice.packet(cmd_from_signature(ServerCmd.FriendsChat, "S", "not a chat line")))
        alice.send(alice.packet(cmd_simple(0x7777)))
        faults = self.wait_log(kind="fault", text="unknown command")
        self.assertEqual(faults[0]["number"], 0x7777)
        self.assertEqual(len(self.log(kind="fault", text="request of a wrong shape")), 1)

    # -- lobby -------------------------------------------------------------

    def enter(self, nick, user_id, password):
        client = self.member(self.rooms["Main"], nick, user_id, password)
        client.wait_for(EngineCmd.LoginGranted)
        _, info = client.wait_for(ServerCmd.RoomInformation)
        self.assertEqual(unpack_signature(info, "3SAS2AL5W")[6], 300)
        client.send(client.packet(cmd_from_signature(EngineCmd.EnterRoom, "L", user_id)))
        client.wait_for(EngineCmd.StartLobby)
        client.wait_for(ServerCmd.LobbyInitialized)
        client.send(client.packet(cmd_from_signature(EngineCmd.AmNowInLobby, "L", user_id)))
        return client

    def test_lobby_entry_shows_the_population_and_seats(self):
        alice = self.enter("alice", 4097, "a&b=c")
        entered = sorted(unpack_signature(c, "BS3L4W")[1]
                         for p, c in alice.pending if c.number == ServerCmd.UserEntered)
        self.assertEqual(entered, ["Dora", "Gus", "Hilde", "Ivo", "alice"])
        seats = sorted(unpack_signature(c, "L2W") for p, c in alice.pending if c.number == ServerCmd.Sit)
        self.assertEqual(seats, [[8193, 1, 1], [8196, 1, 0xFFFF], [8198, 2, 1]])
        # The tables in the order a newcomer needs them: the seated, whose
        # seat is ready, the start of a table whose ready players started it
        # (none for a table without a ready player), then the watchers.
        tables = [[c.number] + unpack_signature(c, "L2W") for p, c in alice.pending
                  if c.number in (ServerCmd.Sit, ServerCmd.ThumbsUp, ServerCmd.StartGame)]
        self.assertEqual(tables, [[ServerCmd.Sit, 8193, 1, 1], [ServerCmd.Sit, 8198, 2, 1],
                                  [ServerCmd.ThumbsUp, 8193, 1, 1],
                                  [ServerCmd.StartGame, 8193, 1, 1], [ServerCmd.Sit, 8196, 1, 0xFFFF]])
        alice.pending = []
        self.wait_log(kind="in-lobby", nick="alice")
        bob = self.enter("bob", 4098, "bob-pw")
        _, came = alice.wait_for(ServerCmd.UserEntered)
        self.assertEqual(unpack_signature(came, "BS3L4W")[1], "bob")
        bob.close()
        _, left = alice.wait_for(EngineCmd.UserExited)
        self.assertEqual(unpack_signature(left, "SL"), ["bob", 4098])
        self.assertEqual(self.log(kind="fault"), [])

    def test_lobby_seats_chat_game_messages_and_matches(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        alice.pending = []
        bob.pending = []
        self.seat((alice, bob))
        # A taken seat is refused: nobody hears of it.
        bob.send(bob.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4098, 1, 1), **ROOM))
        self.wait_log(kind="refused", why="seat taken")
        bob.none_before_room_mark(ServerCmd.Sit, hearers=(alice,))

        alice.send(alice.packet(cmd_from_signature(ServerCmd.ThumbsUp, "L2W", 4097, 5, 1),
                                cmd_from_signature(ServerCmd.StartGame, "L2W", 4097, 5, 1), **ROOM))
        for number in (ServerCmd.ThumbsUp, ServerCmd.StartGame):
            self.assertEqual(unpack_signature(bob.wait_for(number)[1], "L2W"), [4097, 5, 1])

        chat = cmd_from_signature(ServerCmd.TableChat, "2SX2L2W", "alice", "good luck", int(time.time()), 4097, 0, 3, 5)
        alice.send(alice.packet(chat, dest=5, addr_type=Address.Table))
        for hearer in (alice, bob):
            self.assertEqual(hearer.wait_for(ServerCmd.TableChat)[1], chat)
        room_chat = alice.room_line("hello room")
        alice.send(alice.packet(room_chat, **ROOM))
        self.assertEqual(bob.wait_for(ServerCmd.Chat)[1], room_chat)

        # A game message reaches the others at the table, not its sender.
        move = cmd_from_signature(ServerCmd.GameMessage, "B2LW", b"\x01\x02move", 77, 3, 5)
        alice.send(alice.packet(move, addr_type=Address.Table, dest=5))
        packet, got = bob.wait_for(ServerCmd.GameMessage)
        self.assertEqual((got, packet.sender), (move, 4097))
        alice.none_before_room_mark(ServerCmd.GameMessage)

        # A match saved is restored from the file, by a site started anew too.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"saved-state", [4097, 4098],
                                                   5, 1, 2)))
        self.assertEqual(self.wait_log(kind="match")[0]["record"]["table"], 5)
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchRestore, "ALW", [4098, 4097], 5)))
        _, restored = alice.wait_for(ServerCmd.SavedMatch)
        self.assertEqual(unpack_signature(restored, "BAL3W"), [b"saved-state", [4097, 4098], 5, 1, 2])
        with open(self.matches_path) as source:
            self.assertEqual(json.loads(source.readline())["data"], b"saved-state".hex())
        kept = MatchRecords(self.matches_path, self.site.log).latest_saved("Main", [4098, 4097])
        self.assertEqual(kept["data"], b"saved-state".hex())

        bob.send(bob.packet(cmd_from_signature(ServerCmd.Unsit, "LW", 4098, 5), **ROOM))
        self.assertEqual(unpack_signature(alice.wait_for(ServerCmd.Unsit)[1], "LW"), [4098, 5])
        self.assertEqual(self.log(kind="fault"), [])
        # The taken seat requests, in order; the one refused is not among them.
        self.assertEqual([[e["nick"], e["number"], e["table"], e["seat"]] for e in self.log(kind="seat")],
                         [["alice", ServerCmd.Sit, 5, 1], ["bob", ServerCmd.Sit, 5, 2],
                          ["alice", ServerCmd.ThumbsUp, 5, 1],
                          ["alice", ServerCmd.StartGame, 5, 1], ["bob", ServerCmd.Unsit, 5, None]])

        # A table the room does not have, and a seat request in another's name.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4097, 301, 0), **ROOM))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4098, 6, 0), **ROOM))
        # A room request sent to the server, and table chat addressed to another table.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4097, 6, 0)))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.TableChat, "2SX2L2W", "alice", "x",
                                                   int(time.time()), 4097, 0, 3, 5),
                                dest=6, addr_type=Address.Table))
        self.wait_log(kind="fault", text="table request addressed to another table")
        self.assertEqual([f["text"] for f in self.log(kind="fault")],
                         ["table outside the room", "seat request in another member's name",
                          "request sent to the wrong place", "table request addressed to another table"])
        alice.none_before_room_mark(ServerCmd.Sit)

    def test_room_chat_carries_the_members_own_fields(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        alice.pending, bob.pending = [], []
        now = int(time.time())
        # Each line wrong in one field the site knows of the member: none
        # goes to the room.
        cases = [({"nick": "bob"}, "nick"), ({"date": now - 3600}, "date"), ({"date": now + 600}, "date"),
                 ({"id": 4098}, "id"), ({"font": 0x40000000}, "font word"), ({"icon": 9}, "icon")]
        for fields, what in cases:
            alice.send(alice.packet(alice.room_line("wrong %s" % what, **fields), **ROOM))
        faults = self.wait_until("the refusals", lambda: len(self.log(kind="fault")) >= len(cases) and
                                 self.log(kind="fault"))
        self.assertEqual([f["text"] for f in faults], ["chat line with another %s than the member's" % what
                                                       for _, what in cases])
        # Her font word is what she last told the site.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.ChatOptions, "2LW", 4097, 0x40000000, 0x12)))
        alice.send(alice.packet(alice.room_line("in italics", font=0x40000000), **ROOM))
        came = [c for c in bob.until(ServerCmd.Chat, "in italics") if c.number == ServerCmd.Chat]
        self.assertEqual(came, [])
        self.assertEqual(len(self.log(kind="fault")), len(cases))

    def test_a_friend_asked_for_in_the_room_is_added_on_the_rooms_connection(self):
        alice = self.enter("alice", 4097, "a&b=c")
        alice.pending = []
        # As the lobby's add-friend request goes: to her friends lists.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.AddFriend, "2S", "carol", "Club"), dest=0,
                                addr_type=Address.FriendsLists))
        _, added = alice.wait_for(ServerCmd.FriendAdded)
        self.assertEqual(unpack_signature(added, "2S3L3W")[:4], ["carol", "Club", 4097, 4099])
        self.wait_log(kind="friend-request", nick="alice", friend="carol", group="Club")
        # A name nobody has is answered with the friends service's message.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.AddFriend, "2S", "nobody", ""), dest=0,
                                addr_type=Address.FriendsLists))
        _, message = alice.wait_for(ServerCmd.ServerMessage)
        self.assertIn("nobody", unpack_signature(message, "2SL")[1])
        self.assertEqual(self.log(kind="unhandled"), [])
        self.assertEqual(self.log(kind="fault"), [])

    def test_table_requests_name_their_sender_and_a_game_message_to_one_member_comes_from_the_table(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        carol = self.enter("carol", 4099, "carol-pw")
        alice.pending, bob.pending, carol.pending = [], [], []
        self.seat((alice, bob))
        # Another member's chat length, and a game message to bob from carol,
        # who is at no table.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.TableChatLength, "3L", 5, 4098, 12), dest=5,
                                addr_type=Address.Table))
        move = cmd_from_signature(ServerCmd.GameMessage, "B2LW", b"move", 77, 3, 5)
        carol.send(carol.packet(move, dest=4098, addr_type=Address.One))
        self.wait_until("both refusals", lambda: len(self.log(kind="fault")) >= 2)
        self.assertEqual([f["text"] for f in self.log(kind="fault")],
                         ["chat length in another member's name",
                          "game message to a member from someone not at the table"])
        # Watching the table, carol may.
        carol.send(carol.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4099, 5, 0xFFFF), **ROOM))
        carol.wait_for(ServerCmd.Sit)
        carol.send(carol.packet(move, dest=4098, addr_type=Address.One))
        packet, got = bob.wait_for(ServerCmd.GameMessage)
        self.assertEqual((got, packet.sender), (move, 4099))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.TableChatLength, "3L", 5, 4097, 12), dest=5,
                                addr_type=Address.Table))
        self.assertEqual(unpack_signature(bob.wait_for(ServerCmd.TableChatLength)[1], "3L"), [5, 4097, 12])
        self.assertEqual(len(self.log(kind="fault")), 2)

    def test_a_private_line_carries_the_members_sort_order_and_icon(self):
        port = self.site.friends.port
        alice = self.member(port, "alice", 4097, "a&b=c")
        alice.wait_for(EngineCmd.LoginGranted)
        bob = self.member(port, "bob", 4098, "bob-pw")
        bob.wait_for(EngineCmd.LoginGranted)
        for fields in ({"sort_order": 7}, {"icon": 8}):
            alice.send(alice.packet(alice.private_line("odd", 4098, **fields), dest=4098, addr_type=Address.One))
        faults = self.wait_until("both refusals", lambda: len(self.log(kind="fault")) >= 2 and self.log(kind="fault"))
        self.assertEqual([f["text"] for f in faults],
                         ["chat line with another sort order or icon than the member's"] * 2)
        alice.send(alice.packet(alice.private_line("even", 4098), dest=4098, addr_type=Address.One))
        came = [unpack_signature(c, "2SX3L2W")[1]
                for c in bob.until(ServerCmd.FriendsChat, "even") if c.number == ServerCmd.FriendsChat]
        self.assertEqual(came, [])

    def test_a_newcomer_learns_the_tables_members_started_until_they_leave(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        for member, seat in ((alice, 1), (bob, 2)):
            member.send(member.packet(cmd_from_signature(ServerCmd.Sit, "L2W", member.id, 4, seat), **ROOM))
            member.send(member.packet(cmd_from_signature(ServerCmd.ThumbsUp, "L2W", member.id, 4, seat), **ROOM))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.StartGame, "L2W", 4097, 4, 1), **ROOM))
        bob.wait_for(ServerCmd.StartGame)

        def table_four(member):
            return [(c.number, unpack_signature(c, "L2W")) for _, c in member.pending
                    if c.number in (ServerCmd.Sit, ServerCmd.ThumbsUp, ServerCmd.StartGame)
                    and unpack_signature(c, "L2W")[1] == 4]
        carol = self.enter("carol", 4099, "carol-pw")
        self.assertEqual(table_four(carol), [(ServerCmd.Sit, [4097, 4, 1]), (ServerCmd.Sit, [4098, 4, 2]),
                                             (ServerCmd.ThumbsUp, [4097, 4, 1]), (ServerCmd.ThumbsUp, [4098, 4, 2]),
                                             (ServerCmd.StartGame, [4097, 4, 1])])
        # Both leave (bob by leaving the room): the table runs no game any more.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.Unsit, "LW", 4097, 4), **ROOM))
        carol.wait_for(ServerCmd.Unsit)
        bob.close()
        carol.wait_for(ServerCmd.Unsit)
        carol.close()
        again = self.enter("carol", 4099, "carol-pw")
        self.assertEqual(table_four(again), [])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_room_boots_a_member_on_the_tests_cue(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        alice.pending = []
        bob.pending = []
        self.seat((alice, bob))
        with urllib.request.urlopen("http://127.0.0.1:%d/scripted/boot?nick=alice" % self.site.web_port,
                                    timeout=5) as reply:
            self.assertEqual(reply.read(), b"OK")
        # His last word from the room: the disconnect with its reason and
        # title; then the line closes.
        _, booted = alice.wait_for(EngineCmd.Disconnect)
        self.assertEqual(unpack_signature(booted, "2S"),
                         ["You were removed from the room by a moderator.", "Booted"])
        with self.assertRaisesRegex(AssertionError, "closed the connection"):
            alice.next()
        # The room sees him leave his seat and the room.
        _, left = bob.wait_for(ServerCmd.Unsit)
        self.assertEqual(unpack_signature(left, "LW"), [4097, 5])
        _, exited = bob.wait_for(EngineCmd.UserExited)
        self.assertEqual(unpack_signature(exited, "SL"), ["alice", 4097])
        self.assertEqual(len(self.log(kind="event", event="booted", nick="alice")), 1)
        self.assertEqual([e["goodbye"] for e in self.log(kind="closed", nick="alice")], [False])
        # A boot for a member in no room is the test's mistake.
        with urllib.request.urlopen("http://127.0.0.1:%d/scripted/boot?nick=alice" % self.site.web_port,
                                    timeout=5) as reply:
            self.assertEqual(reply.read(), b"OK")
        self.assertEqual([f["text"] for f in self.wait_log(kind="fault")], ["a boot for a member in no room"])

    def test_the_games_seed_page_answers_twelve_digits(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/sitepolicies/mtrand123.php?seeds=1" % self.site.web_port,
                                    timeout=5) as reply:
            page = reply.read().decode()
        self.assertRegex(page, r"^[0-9]{12}$")
        self.assertEqual(self.log(kind="fault"), [])

    def test_seats_count_from_one_and_watchers_announce_themselves(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        bob.pending = []
        # Watching seat 1 of table 6, and the watcher's start announcement.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4097, 6, 0xFFFF),
                                cmd_from_signature(ServerCmd.StartGame, "L2W", 4097, 6, 0xFFFF), **ROOM))
        for number in (ServerCmd.Sit, ServerCmd.StartGame):
            self.assertEqual(unpack_signature(bob.wait_for(number)[1], "L2W"), [4097, 6, 0xFFFF])
        self.assertEqual(self.log(kind="fault"), [])
        # Each taken, with its table and the place signed.
        self.assertEqual([[e["nick"], e["number"], e["table"], e["seat"]] for e in self.log(kind="seat")],
                         [["alice", ServerCmd.Sit, 6, -1], ["alice", ServerCmd.StartGame, 6, -1]])
        # A watcher has no thumbs-up; seats 0 and 5 are no seats of a table.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.ThumbsUp, "L2W", 4097, 6, 0xFFFF), **ROOM))
        self.wait_log(kind="fault", text="thumbs-up from a member not seated there")
        for seat in (0, 5, 0xFFFB):
            bob.send(bob.packet(cmd_from_signature(ServerCmd.Sit, "L2W", 4098, 7, seat), **ROOM))
        # The three refusals, each logged as it is read.
        self.wait_until("three refusals", lambda: len(self.log(kind="fault", text="seat outside the table")) >= 3)
        self.assertEqual([f["text"] for f in self.log(kind="fault")],
                         ["thumbs-up from a member not seated there"] + ["seat outside the table"] * 3)
        bob.none_before_room_mark(ServerCmd.Sit)
        # What was refused is no seat taken.
        self.assertEqual(len(self.log(kind="seat")), 2)

    def test_match_store_answers_queries_and_drops_cancelled_and_finished_matches(self):
        alice = self.enter("alice", 4097, "a&b=c")
        alice.pending = []

        def query(value):
            alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchQuery, "LW", value, 5)))
            return unpack_signature(alice.wait_for(ServerCmd.MatchQueryAnswer)[1], "LALW")

        def restore(players):
            alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchRestore, "ALW", players, 5)))
            return unpack_signature(alice.wait_for(ServerCmd.SavedMatch)[1], "BAL3W")

        # Nothing kept: no ids, and an empty block for a restore.
        self.assertEqual(query(4097), [4097, [], 5])
        self.assertEqual(restore([4097, 4098]), [b"", [4097, 4098], 5, 0, 0])
        # Two matches kept for alice, one of them on another table's tag.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"one", [4097, 4098], 5, 1, 0)))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"two", [4097, 4099, 65531], 5, 1, 0)))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"one again", [4097, 4098], 5, 1, 0)))
        self.assertEqual(query(4097), [4097, [4097, 4098, 4097, 4099, 65531], 5])
        self.assertEqual(query(4098), [4098, [4097, 4098], 5])
        self.assertEqual(restore([4098, 4097])[0], b"one again")
        # A cancelled match is gone; a later save keeps it again.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchCancelled, "ALW", [4097, 4098], 5)))
        self.assertEqual(query(4098), [4098, [], 5])
        self.assertEqual(restore([4097, 4098])[0], b"")
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"three", [4097, 4098], 5, 1, 0)))
        self.assertEqual(restore([4097, 4098])[0], b"three")
        # A finished match is gone too.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchFinished, "AL2WAW", [4097, 4099, 65531], 5,
                                                   5, [1, 2, 0])))
        self.assertEqual(query(4097), [4097, [4097, 4098], 5])
        # A completed match stays gone when its final save arrives after the
        # completion, until a start announces the next match.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchComplete, "AL2WAW", [4097, 4098], 5, 5, [1, 2])))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"decided", [4097, 4098], 5, 1, 0)))
        self.assertEqual(query(4098), [4098, [], 5])
        self.assertEqual(restore([4097, 4098])[0], b"")
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchStart, "AL2W", [4097, 4098], 5, 1)))
        self.assertEqual(query(4098), [4098, [], 5])
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"next", [4097, 4098], 5, 1, 0)))
        self.assertEqual(restore([4097, 4098])[0], b"next")
        self.assertEqual(self.log(kind="fault"), [])

    def test_match_store_under_the_last_save_rule(self):
        # The other rule of the store: the last save wins, a cancel, a
        # finish or a completion drops the record, a start changes nothing.
        self.site.stop()
        self.thread.join(10)
        self.serve(matches_path=self.matches_path, store_rule=LAST_SAVE)
        alice = self.enter("alice", 4097, "a&b=c")
        alice.pending = []

        def query(value):
            alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchQuery, "LW", value, 5)))
            return unpack_signature(alice.wait_for(ServerCmd.MatchQueryAnswer)[1], "LALW")

        def restore(players):
            alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchRestore, "ALW", players, 5)))
            return unpack_signature(alice.wait_for(ServerCmd.SavedMatch)[1], "BAL3W")[0]

        def save(data, players=(4097, 4098)):
            alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", data, list(players), 5, 1, 0)))

        self.assertEqual(query(4097), [4097, [], 5])
        save(b"one")
        save(b"one again")
        self.assertEqual(query(4098), [4098, [4097, 4098], 5])
        self.assertEqual(restore([4098, 4097]), b"one again")
        # Each of the three drops the record; a save after it keeps one again.
        for number, sig, items in ((ServerCmd.MatchCancelled, "ALW", [[4097, 4098], 5]),
                                   (ServerCmd.MatchFinished, "AL2WAW", [[4097, 4098], 5, 5, [1, 2]]),
                                   (ServerCmd.MatchComplete, "AL2WAW", [[4097, 4098], 5, 5, [1, 2]])):
            save(b"before")
            alice.send(alice.packet(cmd_from_signature(number, sig, *items)))
            self.assertEqual(query(4097), [4097, [], 5], "0x%x" % number)
            self.assertEqual(restore([4097, 4098]), b"", "0x%x" % number)
        # A decided match's final save after its completion is the last save:
        # it is kept, and a start that follows changes nothing.
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchComplete, "AL2WAW", [4097, 4098], 5, 5, [1, 2])))
        save(b"decided")
        self.assertEqual(query(4098), [4098, [4097, 4098], 5])
        self.assertEqual(restore([4097, 4098]), b"decided")
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchStart, "AL2W", [4097, 4098], 5, 1)))
        self.assertEqual(restore([4097, 4098]), b"decided")
        save(b"next")
        self.assertEqual(restore([4097, 4098]), b"next")
        # Another pair's record is its own.
        save(b"other", players=(4097, 4099))
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchCancelled, "ALW", [4097, 4098], 5)))
        self.assertEqual(query(4097), [4097, [4097, 4099], 5])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_restored_match_reaches_both_players_at_the_table(self):
        alice = self.enter("alice", 4097, "a&b=c")
        bob = self.enter("bob", 4098, "bob-pw")
        alice.pending = []
        bob.pending = []
        self.seat((alice, bob))
        bob.send(bob.packet(cmd_from_signature(ServerCmd.MatchSave, "BAL3W", b"bob's view", [4097, 4098], 5, 1, 0)))
        # Two connections: the save is kept before alice asks.
        self.wait_log(kind="match")
        alice.send(alice.packet(cmd_from_signature(ServerCmd.MatchRestore, "ALW", [4097, 4098], 5)))
        for who in (alice, bob):
            self.assertEqual(unpack_signature(who.wait_for(ServerCmd.SavedMatch)[1], "BAL3W")[0], b"bob's view")
        self.assertEqual(self.log(kind="fault"), [])

    def test_every_packet_has_a_line_and_the_handshake_answers_the_hello(self):
        client = Member(self.rooms["Main"], "alice", 4097)
        self.addCleanup(client.close)
        client.pending = []
        client.send(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[negot_hello(1)], key=0))
        packet = client.next()
        self.assertEqual([n.flags for n in packet.negots], [2])
        # The client is told the site's heartbeat interval.
        self.assertEqual(unpack_signature(packet.commands[2], "L", EngineCmd.HeartbeatInterval), [10])
        lines = self.wait_log(kind="packet", dir="out")
        self.assertEqual(lines[0]["numbers"], [6, 13, 2])
        self.assertEqual(len(self.log(kind="packet", dir="in")), 1)
        self.assertTrue(HELLO in self.log(kind="packet", dir="in")[0]["negots"])
        self.assertEqual(self.log(kind="fault"), [])

    def test_a_hello_the_server_would_refuse_is_not_answered(self):
        # What is wrong with the opening packet, and the fault it is.
        cases = [
            ({"negots": []}, "first packet is not a hello"),
            ({"dest": 4098}, "hello addressed to a member, not to a server"),
            ({"sender": 0}, "hello from id 0"),
        ]
        for fields, text in cases:
            with self.subTest(text):
                client = Member(self.rooms["Main"], "alice", 4097)
                self.addCleanup(client.close)
                client.pending = []
                values = dict(sender=4097, dest=SERVER_ID, key=0, date=int(time.time()), time=1000,
                              commands=[cmd_simple(EngineCmd.Heartbeat)], negots=[negot_hello(1)])
                values.update(fields)
                client.send(codec.Packet(**values))
                self.wait_log(kind="fault", text=text)
                # The site still waits for a hello: the reply to a sound one
                # is the first packet it sends on this connection.
                client.send(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[negot_hello(2)], key=0))
                packet = client.next()
                self.assertEqual(([n.flags for n in packet.negots], packet.pac_num), ([2], 1))
        self.assertEqual([f["text"] for f in self.log(kind="fault")], [text for _, text in cases])
        # A protocol version below 3 is no packet the site can read.
        client = Member(self.rooms["Main"], "alice", 4097)
        self.addCleanup(client.close)
        client.pending = []
        buf = bytearray(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[negot_hello(1)], key=0,
                                      version=3).seal(SALT))
        buf[8] = 2
        codec.seal(buf, SALT, 0)
        client.send(bytes(buf))
        refused = self.wait_log(kind="fault", text="packet")
        self.assertIn("unsupported protocol version 2", refused[0]["detail"])
        client.send(client.packet(cmd_simple(EngineCmd.Heartbeat), negots=[negot_hello(2)], key=0))
        packet = client.next()
        self.assertEqual(([n.flags for n in packet.negots], packet.pac_num), ([2], 1))

    def test_an_opening_packet_without_the_hello_command_closes_the_connection(self):
        client = Member(self.rooms["Main"], "alice", 4097)
        self.addCleanup(client.close)
        client.pending = []
        client.send(client.packet(cmd_from_signature(EngineCmd.EnterRoom, "L", 4097), negots=[negot_hello(1)], key=0))
        self.wait_log(kind="fault", text="opening packet without the hello command")
        with self.assertRaisesRegex(AssertionError, "closed the connection"):
            client.recv(10)
        self.assertEqual(self.log(kind="packet", dir="out"), [])


class KeepAliveTest(RunningSite, unittest.TestCase):
    """The site's side of the keep-alive, with an interval of 1 s (its own
    2 s): heartbeats to a silent client, and a client that leaves more than
    five unanswered is given up."""

    def setUp(self):
        self.site_folder("zansite-keepalive-")
        self.serve(heartbeat=1)

    def test_a_client_that_answers_is_kept_and_one_that_falls_silent_is_given_up(self):
        client = Member(self.rooms["Main"], "alice", 4097)
        self.addCleanup(client.close)
        client.login("a&b=c")
        packet, grant = client.wait_for(EngineCmd.LoginGranted)
        self.assertEqual(packet.dest, 4097)
        # Three heartbeats answered: nothing else happens.
        for _ in range(3):
            packet, _ = client.wait_for(EngineCmd.Heartbeat, timeout=10)
            self.assertEqual((packet.sender, packet.dest), (SERVER_ID, 4097))
            client.send(client.packet(cmd_simple(EngineCmd.Ack)))
        # Then silence: six more go unanswered, and the site gives him up.
        beats = 0
        while True:
            try:
                _, cmd = client.wait_for(EngineCmd.Heartbeat, timeout=10)
            except AssertionError as closed:
                self.assertIn("closed the connection", str(closed))
                break
            beats += 1
        self.assertEqual(beats, 6)
        self.assertEqual([f["text"] for f in self.log(kind="fault")], ["client silent for 6 heartbeats"])


if __name__ == "__main__":
    unittest.main()
