"""The scripted site: the web server, the friends server and the lobby rooms
on 127.0.0.1, for running the program locally and for whole-program tests.

One process, one thread for the packet servers (a selector over every
listener and connection) and the standard library's threaded HTTP server for
the web. It serves the accounts, rooms and members of a world file, checks
what each client sends and writes one JSON line per packet and per fault to
the log. Every loop is bounded: the site stops by itself at its deadline.

The packet servers build on the peer: each connection is a `peer.Conn`
(chain state, sealing, checking, recording), driven here by events instead
of a script.
"""

import json
import os
import queue
import random
import selectors
import socket
import socketserver
import threading
import time
import traceback
import uuid
from http.cookies import SimpleCookie
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from . import codec
from .clientevents import REQUEST_SIGNATURES as CLIENT_REQUESTS
from .clientevents import chat_options, login_grant, room_information
from .codec import HELLO, NACK, cmd_from_signature, cmd_simple, negot_reply, unpack_signature
from .friendsevents import FRIENDS_GRANT
from .friendsevents import REQUESTS as FRIENDS_REQUESTS
from .lobbyevents import LOBBY_GRANT, MEMBER_GRANT
from .lobbyevents import REQUESTS as LOBBY_REQUESTS
from .names import Address, ConnectionStates, EngineCmd, ServerCmd, Version
from .faults import FaultPlan
from .peer import Conn, ScriptFailure
from .server import DEFAULT_KEY, ZONE_NAME, ZONE_OFFSET

SERVER_ID = 0x90000000
FRIENDS_PORT = 1999
TABLES = 300
# The heartbeat interval the site gives its clients (command 2); its own
# side of each connection counts one second more, as a server's does.
HEARTBEAT_SECONDS = 10
# A client that leaves more heartbeats than this unanswered is given up.
MISSED_HEARTBEATS = 5
# Presence words of the protocol: online, and offline as a member appears
# when he is not connected.
ONLINE, OFFLINE = ConnectionStates.Status_Online, ConnectionStates.Status_AppearOffline
# Address type of a packet to one member.
ADDR_USER = Address.One
# Seats 1 to 4 play; minus a seat is a watcher's place at the table (seat
# numbers count from 1 on the wire; 0 is nobody's seat).
SEATS = 4
# A member whose connection was lost is kept for his return for this many
# of the site's heartbeat intervals, as a server keeps a lost slot.
LOST_INTERVALS = 5
# How far the date of a chat line may lie from the site's clock: the client
# takes its time from the site, but a line written while its connection was
# down waits for the reconnection (at most the time a lost member is kept).
DATE_AHEAD_SECONDS = 5
DATE_BEHIND_SLACK_SECONDS = 30
# What a room tells the member it boots on the test's cue (command 16:
# the reason, then its title).
BOOT_TEXT = "You were removed from the room by a moderator."
BOOT_TITLE = "Booted"
# Ids of the members a flood brings in; the flood's chat comes from them.
FLOOD_FIRST_ID = 0x30000
FLOOD_PRESENT = 5


# Where each request must be addressed: the room (destination 0, address
# type 1), a table (its number, type 2), the server (its id, type 0), a
# member (his id, type 0), the friends service through the lobby server
# (0, type 0xA0). What no row names goes to the server.
ROOM, TABLE, SERVER, USER, FRIENDS, OWN_OPTIONS, OWN_STATUS, CHAT = (
    "room", "table", "server", "user", "friends", "own options", "own status", "chat")
LOBBY_DESTINATIONS = {
    ServerCmd.Chat: (ROOM,), ServerCmd.Sit: (ROOM,), ServerCmd.Unsit: (ROOM,), ServerCmd.ThumbsUp: (ROOM,),
    ServerCmd.StartGame: (ROOM,), ServerCmd.Chair: (ROOM,), ServerCmd.Score: (ROOM,),
    ServerCmd.ClearChat: (ROOM,), ServerCmd.LobbyType: (ROOM,), ServerCmd.Options: (ROOM, TABLE),
    ServerCmd.TableChat: (TABLE,), ServerCmd.UserSound: (TABLE,), ServerCmd.TableChatLength: (TABLE,),
    ServerCmd.TableBoot: (TABLE,), ServerCmd.TableGag: (TABLE,), ServerCmd.GameMessage: (TABLE, USER),
    ServerCmd.AddFriend: (FRIENDS,), ServerCmd.RemoveFriend: (FRIENDS,), ServerCmd.RemoveFriendId: (FRIENDS,),
    ServerCmd.Block: (FRIENDS,), ServerCmd.UnBlock: (FRIENDS,), ServerCmd.Ignore: (FRIENDS,),
    ServerCmd.UnIgnore: (FRIENDS,), EngineCmd.GetDirectory: (USER, SERVER), ServerCmd.FlagMessage: (USER,),
    ServerCmd.SystemOptions: (SERVER, OWN_OPTIONS),
}
# Requests about other members and the room that slash commands and menus
# make (ratings, where-is, gags, boots, promotions, flags, messages).
MEMBER_REQUESTS = {
    ServerCmd.AskRatings, ServerCmd.WhereIs, ServerCmd.GagUser, ServerCmd.BootUser, ServerCmd.FriendsGagUser,
    ServerCmd.BanNick, ServerCmd.Promote, ServerCmd.SetWinnerType, ServerCmd.SetPlayerLevel,
    ServerCmd.FlagMessage, ServerCmd.RoomMessage, ServerCmd.PlayerMessage, ServerCmd.SetGreet,
    ServerCmd.UnSetGreet, ServerCmd.DovraneSpeak, ServerCmd.SilenceRoom, ServerCmd.UnSilenceRoom,
    ServerCmd.ClearChat, EngineCmd.TimeStamp, ServerCmd.GetIpAddy, EngineCmd.Ping,
}
# Where the table number sits in each request that may go to a table.
TABLE_FIELD = {ServerCmd.TableChat: -1, ServerCmd.UserSound: -1, ServerCmd.TableChatLength: 0,
               ServerCmd.GameMessage: 3, ServerCmd.TableBoot: 1, ServerCmd.TableGag: 0, ServerCmd.Options: 1}
FRIENDS_DESTINATIONS = {
    ServerCmd.FriendsChat: (CHAT,), ServerCmd.LeaveChat: (CHAT,), ServerCmd.ChatLength: (CHAT,),
    ServerCmd.Status: (OWN_STATUS,), ServerCmd.FlagMessage: (USER,),
    ServerCmd.SystemOptions: (SERVER, OWN_OPTIONS),
}


def text_of(item):
    """A string item as text for the log (one that is not UTF-8 byte by byte)."""
    if item is None:
        return ""
    return item.decode("latin-1") if isinstance(item, bytes) else item


def chat_lines(waiting):
    """The texts of the chat lines among commands waiting to go, in order."""
    texts = []
    for commands, _, _ in waiting:
        for cmd in commands:
            if cmd.number in (ServerCmd.Chat, ServerCmd.TableChat, ServerCmd.FriendsChat):
                text = cmd.buffers[1] if len(cmd.buffers) > 1 else b""
                texts.append(text.rstrip(b"\0").decode("latin-1"))
    return texts


def stamp_ms(packet):
    """A packet's date and time of day as milliseconds since 1970."""
    return packet.date * 1000 + packet.time % 1000


def addressed_to(kind, packet, own_id):
    dest, addr = packet.dest, packet.addr_type
    if kind == ROOM:
        return dest == 0 and addr == Address.Room
    if kind == TABLE:
        return addr == Address.Table and dest != 0
    if kind == SERVER:
        return dest == SERVER_ID and addr == Address.One
    if kind == USER:
        return addr == Address.One and dest not in (0, SERVER_ID)
    if kind == FRIENDS:
        return dest == 0 and addr == Address.FriendsLists
    if kind == OWN_OPTIONS:
        return dest == own_id and addr == Address.SystemOptions
    if kind == OWN_STATUS:
        return dest == own_id and addr in (Address.Status, Address.StatusUpstream)
    if kind == CHAT:
        return dest != 0
    return False


class Log:
    """One JSON object a line, written and flushed at once, so a reader (a
    test, a person with tail -f) sees every packet and fault as it happens."""

    def __init__(self, path):
        self.path = path
        self.started = time.monotonic()
        self.lock = threading.Lock()
        self.out = open(path, "a", encoding="utf-8") if path else None
        self.faults = 0

    def write(self, kind, **fields):
        entry = {"t": round(time.monotonic() - self.started, 4), "kind": kind}
        entry.update(fields)
        line = json.dumps(entry, sort_keys=False, default=str)
        with self.lock:
            if kind == "fault":
                self.faults += 1
            if self.out:
                self.out.write(line + "\n")
                self.out.flush()

    def fault(self, server, conn, text, **fields):
        self.write("fault", server=server, conn=conn, text=text, **fields)

    def close(self):
        with self.lock:
            if self.out:
                self.out.close()
                self.out = None


class ServiceRecorder:
    """What a `Conn` records, as lines of the site's log."""

    def __init__(self, log, server):
        self.log = log
        self.server = server
        self.seq = 0

    def event(self, kind, conn=None, **fields):
        self.log.write("event", server=self.server, conn=conn, event=kind, **fields)
        return fields

    def packet(self, entry, conn):
        self.seq += 1
        entry["seq"] = self.seq
        entry["t"] = round(time.monotonic() - self.log.started, 4)
        entry["conn"] = conn
        commands = entry.get("commands")
        # A packet sent again on the client's NACK says so.
        again = {"answersNack": True} if entry.get("answersNack") else {}
        self.log.write("packet", server=self.server, conn=conn, dir=entry.get("dir"),
                       length=entry.get("length"), openResult=entry.get("openResult"),
                       error=entry.get("error"),
                       numbers=[c["number"] for c in commands] if commands is not None else None,
                       negots=[n["flags"] for n in entry["negots"]] if entry.get("negots") else [],
                       sender=(entry.get("header") or {}).get("sender"),
                       dest=(entry.get("header") or {}).get("dest"),
                       addrType=(entry.get("header") or {}).get("addrType"),
                       # The chain fields, to follow resends and reconnections.
                       chain=[(entry.get("header") or {}).get(k) for k in ("checksum", "pacNum", "lastCrc", "sigAck")],
                       strings=[c.get("strings") for c in commands] if commands is not None else None,
                       **again)
        return entry


# --------------------------------------------------------------------- world

def load_world(path):
    """The world file: accounts, rooms, and the other members present."""
    with open(path, encoding="utf-8") as source:
        world = json.load(source)
    accounts = {}
    for number, account in enumerate(world.get("accounts", [])):
        account = dict(account)
        account.setdefault("id", 0x1000 + number)
        account.setdefault("icon", 3)
        account.setdefault("sortOrder", 3)
        account.setdefault("friends", [])
        account.setdefault("blockedRooms", [])
        # The chat option word and font word the server keeps for the
        # member; sent at the friends login when the world names them.
        account.setdefault("chatOptions", None)
        account.setdefault("chatFont", 0)
        accounts[account["nick"].lower()] = account
    world["accountsByNick"] = accounts
    return world


class Member:
    """Someone in a room or on the friends server: a connected client or a
    member the world file puts there."""

    def __init__(self, nick, user_id, icon=3, sort_order=3, status=ONLINE, session=None):
        self.nick = nick
        self.id = user_id
        self.icon = icon
        self.sort_order = sort_order
        self.status = status
        self.session = session
        self.table = 0          # 0: at no table
        self.seat = None        # None: not seated; below zero: watching
        self.font = 0           # the font word of his chat lines
        self.first_line_at = None   # when his first chat line came (monotonic)


# ------------------------------------------------------------------ sessions

class Session:
    """One client connection: handshake, login, then the server's own
    handling of each request."""

    def __init__(self, service, conn):
        self.service = service
        self.conn = conn
        self.log = service.site.log
        self.state = "hello"
        self.member = None
        self.goodbye = False
        self.seen_breaks = 0
        self.seen_bad = 0
        # Faults on request: what waits while the member is cut off or
        # stalled, as (commands, sender, address type), in sending order.
        self.held = []
        self.stalled = []
        self.stalled_at = None
        self.stalled_until = None
        self.lost_at = None
        # Whether the site cut this connection on request (a drop), and the
        # date of the client's login on it.
        self.cut = False
        self.login_stamp = None
        # A reset after the grant on request, until its outcome is known:
        # its number, the login it followed, whether the client took the
        # grant and the lines it held at the reset, as they come in.
        self.reset_watch = None
        # Silence on request: nothing goes out (no answer, no heartbeat)
        # until the client gives the connection up.
        self.silenced_at = None
        # Keep-alive, as a server's side of the connection counts it: when
        # the client was last heard, and the heartbeats it left unanswered.
        self.heard_at = time.monotonic()
        self.missed = 0
        self.reads_seen = 0

    @property
    def name(self):
        return self.service.name

    @property
    def site(self):
        return self.service.site

    def fault(self, text, **fields):
        self.log.fault(self.name, self.conn.id, text, **fields)

    def send(self, *commands, sender=SERVER_ID, addr_type=Address.One):
        if self.state == "lost" or self.silenced_at is not None:
            self.held.append((commands, sender, addr_type))
            return True
        if self.stalled_until is not None:
            self.stalled.append((commands, sender, addr_type))
            return True
        if self.conn.closed or self.conn.client_closed:
            return False
        try:
            self.conn.send(self.conn.packet(commands=list(commands), sender=sender, addr_type=addr_type))
            return True
        except ScriptFailure as problem:
            self.log.write("event", server=self.name, conn=self.conn.id, event="write-failed",
                           text=str(problem))
            self.conn.close()
            return False

    # -- faults on request ---------------------------------------------------

    def event(self, name, **fields):
        self.log.write("event", server=self.name, conn=self.conn.id, event=name,
                       nick=self.member.nick if self.member else None, **fields)

    def drop(self, number=0):
        """The site cuts the TCP connection; the member stays where he was
        and what is meant for him is held until he logs in again."""
        self.event("fault-drop", number=number, unacked=len(self.conn.chain.unacked))
        self.cut = True
        self.lose()

    def lose(self, reset=False):
        """The connection is gone but the member is kept for his return."""
        self.state = "lost"
        self.lost_at = time.monotonic()
        self.service.site.unwatch(self.conn.sock)
        if reset:
            self.conn.reset()
        else:
            self.conn.close()

    def reset_after_grant(self, number):
        """The new connection is reset right after the grant, before the
        client has written what it held while the member was away: his
        client meets the reset with those lines. He is kept for his return,
        as after a cut."""
        self.finish_reset_watch()
        self.event("fault-reset-after-grant", number=number, unacked=len(self.conn.chain.unacked))
        self.reset_watch = {"number": number, "loginStamp": self.login_stamp, "lines": 0}
        self.lose(reset=True)

    def note_line(self, packet):
        """A chat line from the member: the first tells that he talks. After
        a reset, the lines his client held at the reset come first, dated
        no later than the login the reset followed; the first one dated
        after it ends the count."""
        if self.member.first_line_at is None:
            self.member.first_line_at = time.monotonic()
        watch = self.reset_watch
        if watch is None or "tookGrant" not in watch:
            return
        if watch["loginStamp"] is not None and stamp_ms(packet) <= watch["loginStamp"]:
            watch["lines"] += 1
            return
        self.finish_reset_watch()

    def finish_reset_watch(self):
        """Logs whether held lines met the reset: the client took the grant
        on the line that was reset (so it wrote what it held there) and
        lines it held then came in afterwards."""
        watch, self.reset_watch = self.reset_watch, None
        if watch is None:
            return
        took = watch.get("tookGrant", False)
        self.event("reset-outcome", number=watch["number"], tookGrant=took, heldLines=watch["lines"],
                   met=took and watch["lines"] > 0)

    def silence(self, number=0):
        """The site's side of the line goes dead: nothing more goes to him,
        no answer and no heartbeat, until his client gives the connection up
        and comes back; what is meant for him meanwhile is held."""
        self.event("fault-silence", number=number)
        self.silenced_at = time.monotonic()
        self.conn.muted = True

    def end_silence(self, why):
        seconds = round(time.monotonic() - self.silenced_at, 3)
        self.silenced_at = None
        self.event("silence-end", why=why, seconds=seconds)

    def corrupt_next_received(self, byte, xor, number=0):
        self.event("fault-corrupt-in", number=number, byte=byte, xor=xor)
        self.conn.corrupt_next_received(byte=byte, xor=xor)

    def heard(self):
        self.heard_at = time.monotonic()
        self.missed = 0

    def chat_fields(self, number, nick, date, sender_id, font, icon):
        """The fields a chat request carries of its sender, checked against
        the member: his nick, the current date, his id, his font word (None:
        not carried) and his icon. A line that fails is the client's fault
        and goes nowhere."""
        me = self.member
        now = time.time()
        oldest = now - LOST_INTERVALS * (self.site.heartbeat + 1) - DATE_BEHIND_SLACK_SECONDS
        wrong = []
        if (nick or "").lower() != me.nick.lower():
            wrong.append("nick")
        if not oldest <= date <= now + DATE_AHEAD_SECONDS:
            wrong.append("date")
        if sender_id != me.id:
            wrong.append("id")
        if font is not None and font != me.font:
            wrong.append("font word")
        if icon != me.icon:
            wrong.append("icon")
        if wrong:
            self.fault("chat line with another %s than the member's" % ", ".join(wrong), number=number, nick=nick,
                       date=date, now=int(now), id=sender_id, font=font, memberFont=me.font, icon=icon,
                       memberIcon=me.icon)
            return False
        return True

    def keep_alive(self, now):
        """The server's heartbeat check, once a second: a connection silent
        for an interval gets a heartbeat; one that left more than five of
        them unanswered is given up (the member is kept for his return)."""
        if self.state not in ("login", "in") or self.conn.closed or self.conn.client_closed:
            return
        interval = self.site.heartbeat + 1
        if now - self.heard_at < interval:
            return
        if self.missed > MISSED_HEARTBEATS:
            self.fault("client silent for %d heartbeats" % self.missed, seconds=round(now - self.heard_at, 1))
            if self.state == "in":
                self.lose()
            else:
                self.conn.close()
            return
        # Nothing goes out while the line is stalled or dead.
        if self.silenced_at is None and self.stalled_until is None:
            self.send(cmd_simple(EngineCmd.Heartbeat), addr_type=ADDR_USER)
        self.missed += 1
        self.heard_at = now

    def corrupt_next(self, byte, xor, number=0):
        self.event("fault-corrupt", number=number, byte=byte, xor=xor)
        self.conn.corrupt_next(byte=byte, xor=xor)

    def stall(self, seconds, now, number=0):
        self.event("fault-stall", number=number, seconds=round(seconds, 3))
        self.stalled_at = now
        self.stalled_until = now + seconds

    def tick(self, now):
        # A stall lasts its seconds and until something waits: one that
        # held nothing would have delayed nothing.
        if self.stalled_until is not None and now >= self.stalled_until and self.stalled and self.state != "lost":
            waiting, self.stalled, self.stalled_until = self.stalled, [], None
            self.event("stall-end", sent=len(waiting), lines=chat_lines(waiting),
                       seconds=round(now - self.stalled_at, 3))
            for commands, sender, addr_type in waiting:
                self.send(*commands, sender=sender, addr_type=addr_type)
        if self.state == "lost" and now - self.lost_at > LOST_INTERVALS * (self.site.heartbeat + 1):
            # He did not come back: he leaves as any member does.
            self.event("lost-for-good")
            self.state = "in"
            self.closed()
            self.state = "gone"

    def take_over(self, old, named):
        """The member's new connection takes over the one the site cut: the
        grant names the last packet the site had from him, what he had not
        received goes again, then what was held, in order."""
        if old.silenced_at is not None:
            old.end_silence("the client came back")
        if old.state == "in":
            old.lose()
        chain = old.conn.chain
        kept = [blob for _, blob in chain.unacked]
        signatures = [sig for sig, _ in chain.unacked]
        watch = old.reset_watch
        if watch is not None and "tookGrant" not in watch:
            # The line that was reset: its client took the grant when its
            # re-login names a packet the line carried.
            watch["tookGrant"] = named in signatures
        self.reset_watch = watch
        if named in signatures:
            kept = kept[signatures.index(named) + 1:]
        elif named not in (0, chain.last_acked):
            self.fault("reconnection names a packet the site did not keep", named=named,
                       kept=signatures, lastAcked=chain.last_acked)
        self.member = old.member
        self.member.session = self
        self.entered = getattr(old, "entered", False)
        self.invisible = getattr(old, "invisible", False)
        if hasattr(old, "conversation_opening"):
            self.conversation_opening = old.conversation_opening
        # A reset after the grant is decided before the grant goes: the
        # driver may hold the member's client back until the reset is in.
        reset = None
        if old.cut and self.site.faults:
            reset = self.site.faults.reset_after_grant(self, old.lost_at)
            if reset is not None and self.site.hold_client:
                self.site.hold_client(self.member.nick)
        old.state = "gone"
        if old in self.service.sessions:
            self.service.sessions.remove(old)
        self.send(cmd_from_signature(EngineCmd.ReconnectGranted, "2L", self.member.status, chain.recv_sig))
        resent = 0
        for blob in kept:
            buf = bytearray(blob)
            # Numbered afresh on the new connection's chain.
            codec.set_pac_num(buf, 0)
            codec.set_sig_ack(buf, 0)
            try:
                self.conn._send_prepared([self.conn._prepare(bytes(buf), resend=True)], None, 0, False)
            except ScriptFailure as problem:
                self.event("write-failed", text=str(problem))
                self.conn.close()
                return
            resent += 1
        if old.stalled_until is not None and old.stalled:
            # A stall the cut ended: what it held goes now, behind the resend.
            self.event("stall-end", sent=len(old.stalled), lines=chat_lines(old.stalled), cut=True,
                       seconds=round(time.monotonic() - old.stalled_at, 3))
        waiting = old.stalled + old.held
        for commands, sender, addr_type in waiting:
            self.send(*commands, sender=sender, addr_type=addr_type)
        if old.stalled_until is not None and not old.stalled:
            # One the cut came before anything waited goes on, on the new
            # line, until something does.
            self.stalled_at, self.stalled_until = old.stalled_at, old.stalled_until
        self.event("reconnected", named=named, grantedAck=chain.recv_sig, resent=resent, held=len(waiting),
                   lostSeconds=round(time.monotonic() - old.lost_at, 3))
        self.service.on_reconnected(self)
        if reset is not None:
            self.reset_after_grant(reset)

    def check_conn_faults(self):
        """Chain breaks and packets that did not open, as the Conn saw them."""
        while self.seen_breaks < len(self.conn.chain_breaks):
            self.fault("chain", detail=self.conn.chain_breaks[self.seen_breaks])
            self.seen_breaks += 1
        while self.seen_bad < len(self.conn.bad_packets):
            self.fault("packet", detail=self.conn.bad_packets[self.seen_bad])
            self.seen_bad += 1

    def drain(self):
        self.check_conn_faults()
        while self.conn.inbox:
            received = self.conn.inbox.popleft()
            received.entry["disposition"] = "taken"
            self.on_packet(received)

    def on_packet(self, received):
        is_hello = HELLO in received.negot_flags
        if self.state == "hello":
            self.on_hello(received)
            return
        if is_hello:
            # Hellos repeat once a second until the reply reaches the client.
            if self.state != "login":
                self.fault("hello after the handshake")
            return
        if NACK in received.negot_flags:
            # The client missed a packet: everything it has not acknowledged
            # goes again, as the server does (not on a dead line: the
            # reconnection will send it).
            unacked = len(self.conn.chain.unacked)
            dead = self.silenced_at is not None
            if not dead:
                self.conn.resend_unacked()
            self.log.write("event", server=self.name, conn=self.conn.id, event="nack-from-client",
                           nick=self.member.nick if self.member else None, resent=0 if dead else unacked,
                           deadLine=dead)
        for cmd in received.commands:
            self.on_command(received, cmd)

    def on_hello(self, received):
        """The server's checks of the opening packet: the hello command (1),
        a HELLO record, addressed to a server and from an id (a protocol
        version below 3 does not even parse). A hello without the command
        fails the handshake and closes the connection; the other refusals
        are not answered."""
        packet = received.packet
        if EngineCmd.Heartbeat not in received.numbers:
            self.fault("opening packet without the hello command", numbers=received.numbers,
                       negots=received.negot_flags)
            self.conn.close()
            return
        refusal = None
        if HELLO not in received.negot_flags:
            refusal = "first packet is not a hello"
        elif not packet.dest & 0x80000000:
            refusal = "hello addressed to a member, not to a server"
        elif packet.sender == 0:
            refusal = "hello from id 0"
        if refusal:
            self.fault(refusal, numbers=received.numbers, dest=packet.dest, sender=packet.sender,
                       version=packet.version)
            return
        self.handshake(min(packet.version, codec.CLIENT_VERSION))

    def handshake(self, version):
        date, ms = int(time.time()), int(time.time() * 1000) % 86400000
        reply = self.conn.packet(commands=[cmd_simple(EngineCmd.Ack),
                                           cmd_from_signature(EngineCmd.SetTime, "SXLW", ZONE_NAME, date, ms,
                                                              ZONE_OFFSET),
                                           cmd_from_signature(EngineCmd.HeartbeatInterval, "L", self.site.heartbeat)],
                                 negots=[negot_reply(0, DEFAULT_KEY)], version=version, key=0)
        self.conn.send(reply)
        self.conn.key = DEFAULT_KEY
        self.conn.version = version
        # From here a damaged or out-of-chain packet is asked for again.
        self.conn.policy(chain="nack", integrity="nack")
        self.state = "login"

    def on_command(self, received, cmd):
        number = cmd.number
        if number == EngineCmd.Heartbeat:
            # Nothing goes out on a dead line, not even this answer.
            if self.silenced_at is None:
                self.send(cmd_simple(EngineCmd.Ack))
            return
        if number == EngineCmd.Ack:
            return
        if number == EngineCmd.Goodbye:
            self.goodbye = True
            self.log.write("goodbye", server=self.name, conn=self.conn.id,
                           nick=self.member.nick if self.member else None)
            return
        if number in (EngineCmd.Login, EngineCmd.ReLogin):
            if self.state != "login":
                self.fault("second login on one connection")
                return
            try:
                # From version 8 the machine id travels as text, before as
                # a 48-bit number.
                nick, password, machine, fold, last = unpack_signature(
                    cmd, "3S2L" if self.conn.version >= Version.MachineIdText else "2SX2L", number)
            except codec.SignatureMismatch as problem:
                self.fault("login of a wrong shape", detail=str(problem))
                return
            self.login_stamp = stamp_ms(received.packet)
            self.on_login(nick or "", password or "", machine, number, last)
            return
        if self.state != "in":
            self.fault("request before the login was granted", number=number)
            return
        signature = self.service.requests.get(number)
        if signature is None:
            signature = CLIENT_REQUESTS.get(number)
        if signature is None:
            self.fault("unknown command", number=number)
            return
        try:
            items = unpack_signature(cmd, signature, number) if signature else []
            if not signature and cmd != cmd_simple(number):
                raise codec.SignatureMismatch("0x%x carries items" % number)
        except codec.SignatureMismatch as problem:
            self.fault("request of a wrong shape", number=number, detail=str(problem))
            return
        packet = received.packet
        allowed = self.service.destinations.get(number, (SERVER,))
        if not any(addressed_to(kind, packet, self.member.id) for kind in allowed):
            self.fault("request sent to the wrong place", number=number, dest=packet.dest,
                       addrType=packet.addr_type, expected=list(allowed))
            return
        at = TABLE_FIELD.get(number)
        if packet.addr_type == Address.Table and at is not None and items[at] != packet.dest:
            self.fault("table request addressed to another table", number=number, dest=packet.dest,
                       table=items[at])
            return
        if packet.sender != self.member.id:
            self.fault("request with another sender id", number=number, sender=packet.sender)
            return
        if number in (ServerCmd.Chat, ServerCmd.TableChat, ServerCmd.FriendsChat):
            self.note_line(packet)
        self.service.on_request(self, received, number, items)

    def on_login(self, nick, password, machine, number, last=0):
        account = self.service.site.world["accountsByNick"].get(nick.lower())
        if account is None or account.get("password") != password:
            self.log.write("login", server=self.name, conn=self.conn.id, nick=nick, granted=False,
                           reason="unknown account or wrong password")
            self.send(cmd_from_signature(EngineCmd.Disconnect, "2S", "Invalid username or password", "Logging Out"))
            self.state = "refused"
            return
        self.state = "in"
        if number == EngineCmd.ReLogin:
            # The member's earlier connection, lost or not yet seen to be
            # (a client gives up a silent line on its own), is taken over.
            for old in self.service.sessions:
                if old is not self and old.state in ("lost", "in") and old.member \
                        and old.member.nick.lower() == nick.lower():
                    self.log.write("login", server=self.name, conn=self.conn.id, nick=account["nick"],
                                   id=account["id"], granted=True, machineId=machine, reconnect=True,
                                   resumes=old.conn.id)
                    self.take_over(old, last)
                    return
        self.member = Member(account["nick"], account["id"], account["icon"], account["sortOrder"],
                             session=self)
        # The font word of his chat lines, as the site keeps it for him.
        self.member.font = account.get("chatFont", 0)
        self.log.write("login", server=self.name, conn=self.conn.id, nick=account["nick"], id=account["id"],
                       granted=True, machineId=machine, reconnect=number == EngineCmd.ReLogin)
        self.service.on_login(self, account)

    def closed(self):
        self.check_conn_faults()
        self.finish_reset_watch()
        self.log.write("closed", server=self.name, conn=self.conn.id,
                       nick=self.member.nick if self.member else None, goodbye=self.goodbye)
        if self.state == "in":
            self.service.on_leave(self)


class Service:
    """A listening server; it also stands for the peer its connections ask
    for their salt, recorder and time limits."""

    requests = {}
    destinations = {}

    def __init__(self, site, name, port=0):
        self.site = site
        self.name = name
        self.salt = site.salt
        self.server_id = SERVER_ID
        self.recorder = ServiceRecorder(site.log, name)
        self.sessions = []
        # When a member's client first sent a chat line here (faults may
        # wait for it).
        self.first_chat_at = None
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)
        self.listener.setblocking(False)
        self.port = self.listener.getsockname()[1]
        self.next_conn = 1

    # What a Conn asks of its peer.
    def remaining(self, timeout, what):
        return min(timeout, max(0.1, self.site.deadline_at - time.monotonic()))

    def end_time(self, timeout):
        return min(time.monotonic() + timeout, self.site.deadline_at)

    def sleep(self, seconds):
        time.sleep(min(seconds, 0.05))

    def unwatch(self, conn):
        self.site.unwatch(conn.sock)

    def trace(self, direction, entry):
        pass

    def accept(self):
        try:
            sock, address = self.listener.accept()
        except (BlockingIOError, InterruptedError):
            return None
        sock.setblocking(False)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn = Conn(self, sock, self.next_conn, address)
        self.next_conn += 1
        # Before the handshake a damaged packet is only the client's fault;
        # after it, as a server, the site drops a damaged or out-of-chain
        # packet and asks for it again with a NACK (still logged as the
        # client's fault, unless the site damaged it itself on request).
        conn.policy(chain="record", integrity="record")
        session = Session(self, conn)
        self.sessions.append(session)
        self.recorder.event("accepted", conn.id, address="%s:%d" % address[:2])
        return session

    def members(self):
        # A member the site cut off is still there: he is coming back.
        return [s.member for s in self.sessions if s.member and (
            s.state == "lost" or (s.state == "in" and not s.conn.closed and not s.conn.client_closed))]

    def session_of(self, user_id):
        for member in self.members():
            if member.id == user_id:
                return member.session
        return None

    def on_login(self, session, account):
        raise NotImplementedError

    def on_request(self, session, received, number, items):
        raise NotImplementedError

    def on_leave(self, session):
        pass

    def on_reconnected(self, session):
        pass

    def close(self):
        for session in self.sessions:
            session.conn.close()
        self.listener.close()


# ------------------------------------------------------------------- friends

class FriendsServer(Service):
    requests = FRIENDS_REQUESTS
    destinations = FRIENDS_DESTINATIONS

    def __init__(self, site, port, scripted=()):
        super().__init__(site, "friends", port)
        self.conversations = {}     # conversation id -> set of member ids
        self.next_conversation = 0x70000001
        # Members the site plays itself, online from the start (see
        # ScriptedMember): by nick.
        self.scripted = {}
        for nick in scripted:
            account = self.account_of(nick)
            if account is None:
                raise ValueError("no account %r to script" % nick)
            self.scripted[account["nick"].lower()] = ScriptedMember(self, account)

    def members(self):
        return super().members() + [s.member for s in self.scripted.values()]

    def account_of(self, nick):
        return self.site.world["accountsByNick"].get((nick or "").lower())

    def status_of(self, user_id):
        session = self.session_of(user_id)
        return session.member.status if session else OFFLINE

    def add_friend(self, session, nick, group):
        """A friend asked for by name, on this service's connection or a
        room's: the member is told on it of the friend added to the group
        (to "Friends" when he named none), or that nobody has the name."""
        me = session.member
        friend = self.account_of(text_of(nick))
        if friend is None:
            session.send(cmd_from_signature(ServerCmd.ServerMessage, "2SL", "Friends",
                                            "No member is called %s" % text_of(nick), 1))
            return
        session.send(cmd_from_signature(ServerCmd.FriendAdded, "2S3L3W", friend["nick"], text_of(group) or "Friends",
                                        me.id, friend["id"], FRIENDS_GRANT, self.status_of(friend["id"]),
                                        friend["sortOrder"], friend["icon"]))

    def on_login(self, session, account):
        me = session.member
        session.send(login_grant(me.nick, "Welcome to the local site", "Friends", me.id, 0, FRIENDS_GRANT,
                                 me.sort_order, me.icon, 100))
        session.send(room_information("FRIENDS", "", "127.0.0.1", [], [], [], 0, 0, self.port, 0, 0))
        if account.get("chatOptions") is not None:
            session.send(chat_options(me.id, account["chatFont"], account["chatOptions"]))
        # The roster and each friend's presence.
        for nick in account["friends"]:
            friend = self.account_of(nick)
            if friend is None:
                continue
            session.send(cmd_from_signature(ServerCmd.FriendAdded, "2S3L3W", friend["nick"], "Friends", me.id,
                                            friend["id"],
                                            FRIENDS_GRANT, self.status_of(friend["id"]), friend["sortOrder"],
                                            friend["icon"]))
        # His own presence, as the server has it: the window takes private
        # lines only while it knows itself online or busy.
        session.send(cmd_from_signature(ServerCmd.Status, "LW", me.id, me.status))
        self.tell_friends(me, ONLINE)

    def tell_friends(self, member, status):
        """A member's presence to every connected member who lists him."""
        for other in self.members():
            if other is member:
                continue
            account = self.account_of(other.nick)
            if account and member.nick.lower() in [n.lower() for n in account["friends"]]:
                other.session.send(cmd_from_signature(ServerCmd.FriendStatus, "LW", member.id, status))

    def grant_talk(self, session, target):
        if target is None:
            session.send(cmd_from_signature(ServerCmd.ServerMessage, "2SL", "Friends",
                                            "Nobody of that name is here", 1))
            return
        session.send(cmd_from_signature(ServerCmd.TalkGranted, "SL3W", target.nick, target.id, target.status,
                                        target.sort_order, target.icon))

    def on_request(self, session, received, number, items):
        me = session.member
        packet = received.packet
        if number == EngineCmd.EnterRoom:
            # The room entry: the server starts the member's session, and
            # only then does his connection carry conference lines and
            # presence notices.
            session.send(cmd_from_signature(EngineCmd.StartLobby, "LW", me.id, me.status))
            return
        if number == ServerCmd.Status:
            (user_id, status) = items
            if user_id != me.id:
                session.fault("status for another member", id=user_id)
                return
            if packet.addr_type == Address.Status:
                me.status = status
                self.tell_friends(me, status)
            return
        if number in (ServerCmd.Talk2Id, ServerCmd.Talk2Nick):
            target = self.session_of(items[0]) if number == ServerCmd.Talk2Id else None
            if number == ServerCmd.Talk2Nick:
                for member in self.members():
                    if member.nick.lower() == (items[0] or "").lower():
                        target = member.session
            self.grant_talk(session, target.member if target else None)
            return
        if number == ServerCmd.FriendsChat:
            nick, text, date, destination, sender_id, font, sort_order, icon = items
            if sender_id != me.id or (nick or "").lower() != me.nick.lower():
                session.fault("chat line in another member's name", nick=nick, id=sender_id)
                return
            if destination != packet.dest:
                session.fault("chat line naming another destination than its packet", dest=packet.dest,
                              destination=destination)
                return
            if (sort_order, icon) != (me.sort_order, me.icon):
                session.fault("chat line with another sort order or icon than the member's",
                              sortOrder=sort_order, icon=icon, memberSortOrder=me.sort_order, memberIcon=me.icon)
                return
            if self.first_chat_at is None:
                self.first_chat_at = time.monotonic()
            self.relay_chat(session, packet, cmd_from_signature(ServerCmd.FriendsChat, "2SX3L2W", *items), packet.dest,
                            packet.addr_type)
            return
        if number in (ServerCmd.LeaveChat, ServerCmd.ChatLength):
            cmd = cmd_from_signature(number, FRIENDS_REQUESTS[number], *items)
            self.relay_chat(session, packet, cmd, packet.dest, packet.addr_type)
            return
        if number == ServerCmd.ConferenceStart:
            (first,) = items
            conversation = self.next_conversation
            self.next_conversation += 1
            self.conversations[conversation] = {me.id, first}
            session.conversation_opening = conversation
            return
        if number == ServerCmd.Add2Convo:
            nick, conversation, kind = items
            if kind == 0 and not getattr(session, "conversation_opening", None):
                self.chat_to_conference(me, conversation, nick)
                return
            conversation = getattr(session, "conversation_opening", conversation) or conversation
            invited = None
            for member in self.members():
                if member.nick.lower() == (nick or "").lower():
                    invited = member
            if invited is None:
                session.send(cmd_from_signature(ServerCmd.ServerMessage, "2SL", "Friends",
                                                "%s is not connected" % nick, 1))
                return
            people = self.conversations.setdefault(conversation, {me.id})
            people.add(invited.id)
            for member_id in list(people):
                other = self.session_of(member_id)
                if other is None:
                    continue
                for joined_id in people:
                    joined = self.session_of(joined_id)
                    if joined is None:
                        continue
                    # A join names the member, his id, then the conversation.
                    other.send(cmd_from_signature(ServerCmd.AddedToConvo, "S3L3W", joined.member.nick,
                                                  joined_id, conversation,
                                                  0, 4, joined.member.sort_order, joined.member.icon))
            return
        if number == ServerCmd.ConferenceEnd:
            session.conversation_opening = None
            return
        if number == ServerCmd.RequestStatus:
            (user_id,) = items
            session.send(cmd_from_signature(ServerCmd.FriendStatus, "LW", user_id, self.status_of(user_id)))
            return
        if number == ServerCmd.AddFriend:
            self.add_friend(session, *items)
            return
        if number in (ServerCmd.RemoveFriend, ServerCmd.RemoveFriendId):
            if number == ServerCmd.RemoveFriend:
                friend = self.account_of(items[0])
                if friend is None:
                    session.send(cmd_from_signature(ServerCmd.ServerMessage, "2SL", "Friends",
                                                    "No member is called %s" % items[0], 1))
                    return
                friend_id = friend["id"]
            else:
                friend_id = items[0]
            session.send(cmd_from_signature(ServerCmd.FriendRemoved, "2L", me.id, friend_id))
            return
        self.site.log.write("unhandled", server=self.name, conn=session.conn.id, number=number)

    def relay_chat(self, session, packet, cmd, destination, kind):
        """A chat line, its length or a leave to the other end of a private
        chat (kind 0: the destination is a member) or to everybody else in
        a conference (the destination is the conversation). A chat line
        also comes back to its sender, which is how he sees it: each end
        gets it under the key of its own page (the other member's id in a
        private chat, the conversation in a conference)."""
        me = session.member
        line = cmd.number == ServerCmd.FriendsChat
        items = unpack_signature(cmd, FRIENDS_REQUESTS[ServerCmd.FriendsChat], ServerCmd.FriendsChat) if line else None
        conference = destination in self.conversations
        if conference:
            targets = [m for m in self.conversations[destination] if m != me.id or line]
        else:
            # The sender's copy first: his page has the line before anything
            # the other end does in answer.
            targets = ([me.id] if line and destination != me.id else []) + [destination]
        delivered = 0
        for target_id in targets:
            other = self.session_of(target_id)
            if other is None:
                continue
            sent = cmd
            if line and not conference:
                chat_id = me.id if target_id != me.id else destination
                sent = cmd_from_signature(ServerCmd.FriendsChat, FRIENDS_REQUESTS[ServerCmd.FriendsChat],
                                          *(items[:3] + [chat_id] + items[4:]))
            if other.send(sent, sender=me.id, addr_type=kind):
                delivered += 1
        fields = {"text": items[1]} if line else {}
        self.site.log.write("relay", server=self.name, conn=getattr(session.conn, "id", None), number=cmd.number,
                            dest=destination, addrType=kind, delivered=delivered, sender=me.nick, **fields)
        if cmd.number == ServerCmd.LeaveChat and conference:
            self.conversations[destination].discard(me.id)

    def chat_to_conference(self, me, partner_id, nick):
        """A member asks to bring someone into his private chat: the chat
        becomes a conversation of the three. Both ends of the chat hear that
        their chat is now the conversation (0x815, each naming the other),
        and everybody in it hears the newcomer join (0x814); the newcomer
        hears who is there."""
        invited = None
        for member in self.members():
            if member.nick.lower() == (nick or "").lower():
                invited = member
        partner = self.session_of(partner_id)
        if invited is None or partner is None:
            me.session.send(cmd_from_signature(ServerCmd.ServerMessage, "2SL", "Friends",
                                               "%s is not connected" % nick, 1))
            return
        conversation = self.next_conversation
        self.next_conversation += 1
        self.conversations[conversation] = {me.id, partner_id, invited.id}
        for one, other in ((me, partner.member), (partner.member, me)):
            one.session.send(cmd_from_signature(ServerCmd.ChatBecameConvo, "S3L2W", other.nick, other.id,
                                                conversation, 0,
                                                other.sort_order, other.icon))
        for member_id in (me.id, partner_id):
            self.session_of(member_id).send(cmd_from_signature(ServerCmd.AddedToConvo, "S3L3W", invited.nick,
                                                               invited.id,
                                                               conversation, 0, 4, invited.sort_order,
                                                               invited.icon))
        for member in (me, partner.member):
            invited.session.send(cmd_from_signature(ServerCmd.AddedToConvo, "S3L3W", member.nick, member.id,
                                                    conversation, 0, 4,
                                                    member.sort_order, member.icon))
        self.site.log.write("conference", server=self.name, conversation=conversation,
                            members=sorted([me.nick, partner.member.nick, invited.nick]))

    def on_cue(self, cue):
        """A step of the test's script for the scripted members."""
        bob = next(iter(self.scripted.values()), None)
        if bob is None:
            self.site.log.fault("web", None, "a cue without scripted members", cue=cue)
            return
        bob.on_cue(cue)

    def on_leave(self, session):
        me = session.member
        for people in self.conversations.values():
            people.discard(me.id)
        for other in self.members():
            if other is not me:
                account = self.account_of(other.nick)
                if account and me.nick.lower() in [n.lower() for n in account["friends"]]:
                    other.session.send(cmd_from_signature(EngineCmd.UserExited, "SL", me.nick, me.id))


class ScriptedMember:
    """A member the site plays itself on the friends server, for the
    whole-program test: online from the start, with no connection. It stands
    where a session stands (the server sends it what it would send a
    client) and answers by a small script:

    - the cue "hello" (from the test, through the web server): the first
      scripted member says hello, with markup and an emoticon code, to every
      connected member who lists him;
    - a private line from a member to the first scripted member: he brings
      the second scripted member in, and the chat becomes a conference in
      which the second one greets everybody;
    - a conference line from a member: the second scripted member leaves.

    What they hear and do is logged ("scripted")."""

    state = "in"

    def __init__(self, server, account):
        self.server = server
        self.log = server.site.log
        self.member = Member(account["nick"], account["id"], account["icon"], account["sortOrder"], session=self)
        self.conn = None

    def scripted(self):
        return list(self.server.scripted.values())

    def send(self, *commands, sender=SERVER_ID, addr_type=Address.One):
        for cmd in commands:
            if cmd.number == ServerCmd.FriendsChat:
                items = unpack_signature(cmd, FRIENDS_REQUESTS[ServerCmd.FriendsChat], ServerCmd.FriendsChat)
                if sender != self.member.id:
                    self.heard(sender, addr_type, items)
        return True

    def say(self, destination, kind, text):
        """A chat line of this member, as his client would send it."""
        items = [self.member.nick, text, int(time.time()), destination, self.member.id, 0x000000C0,
                 self.member.sort_order, self.member.icon]
        packet = codec.Packet(dest=destination, addr_type=kind)
        cmd = cmd_from_signature(ServerCmd.FriendsChat, FRIENDS_REQUESTS[ServerCmd.FriendsChat], *items)
        self.server.relay_chat(self, packet, cmd, destination, kind)

    def on_cue(self, cue):
        self.log.write("scripted", nick=self.member.nick, event="cue", cue=cue)
        if cue != "hello":
            self.log.fault("web", None, "unknown cue", cue=cue)
            return
        for member in self.server.members():
            account = self.server.account_of(member.nick)
            if member.session is self or isinstance(member.session, ScriptedMember) or account is None:
                continue
            if self.member.nick.lower() in [n.lower() for n in account["friends"]]:
                self.say(member.id, 0, 'hello :) <b>%s</b> <img src="http://127.0.0.1:%d/pictures/markup.png">'
                         % (member.nick, self.server.site.web_port))

    def heard(self, sender, kind, items):
        text = items[1]
        self.log.write("scripted", nick=self.member.nick, event="heard", sender=sender, addrType=kind, text=text)
        cast = self.scripted()
        if kind == 0 and self is cast[0] and len(cast) > 1:
            # Brought in as the member's client would ask for it.
            self.server.chat_to_conference(self.member, sender, cast[1].member.nick)
            conversation = self.server.next_conversation - 1
            cast[1].say(conversation, 4, "all three ;)")
            return
        if kind == 4 and len(cast) > 1 and self is cast[1]:
            conversation = items[3]
            leave = cmd_from_signature(ServerCmd.LeaveChat, FRIENDS_REQUESTS[ServerCmd.LeaveChat],
                                       self.member.id, conversation, 4)
            self.server.relay_chat(self, codec.Packet(dest=conversation, addr_type=Address.Conversation),
                                   leave, conversation, 4)
            self.log.write("scripted", nick=self.member.nick, event="left", conversation=conversation)


# --------------------------------------------------------------------- lobby

class Room(Service):
    requests = LOBBY_REQUESTS
    destinations = LOBBY_DESTINATIONS

    def __init__(self, site, spec):
        super().__init__(site, "lobby:" + spec["name"], int(spec.get("port", 0)))
        self.spec = spec
        self.title = spec["name"]
        self.tables = int(spec.get("tables", TABLES))
        self.lobby_type = int(spec.get("lobbyType", 0))
        self.game_parm = spec.get("gameParm", "-fast")
        # A line one of the room's members says to each newcomer once he is
        # in the lobby: {"from": nick, "text": text}.
        self.greeting = spec.get("greeting")
        # The members the world puts here, with their seats.
        self.extras = []
        for number, other in enumerate(spec.get("members", [])):
            member = Member(other["nick"], other.get("id", 0x2000 + number), other.get("icon", 3),
                            other.get("sortOrder", 3), other.get("status", ONLINE))
            member.table = int(other.get("table", 0))
            member.seat = other.get("seat")
            # A seated member may have pressed "Start" already (his seat is ready).
            member.ready = bool(other.get("ready", False))
            self.extras.append(member)
        # Tables whose game runs: their ready players announced the start.
        self.started = [int(t) for t in spec.get("started", [])]
        # When the room carried its first game message (faults may wait for it).
        self.first_game_message_at = None

    def population(self):
        return self.extras + [m for m in self.members() if getattr(m.session, "entered", False)]

    def enter_command(self, member):
        return cmd_from_signature(ServerCmd.UserEntered, "BS3L4W", b"", member.nick, member.id, LOBBY_GRANT, 0,
                                  member.sort_order, member.icon, member.status, 0)

    def broadcast(self, cmd, sender=SERVER_ID, addr_type=Address.One, but=None):
        """To every member who has entered the room."""
        for member in self.members():
            if not getattr(member.session, "entered", False):
                continue
            if member is not but:
                member.session.send(cmd, sender=sender, addr_type=addr_type)

    def at_table(self, table):
        return [m for m in self.members() if m.table == table and m.seat is not None]

    def on_login(self, session, account):
        me = session.member
        if self.title in account["blockedRooms"]:
            session.fault("login to a room the web server told it is blocked from")
        # The members of the site are ordinary members: they enter visibly
        # without being asked; an account may name a word of its own.
        session.send(login_grant(me.nick, "grant", self.title, me.id, self.lobby_type,
                                 account.get("lobbyPermits", MEMBER_GRANT),
                                 me.sort_order, me.icon, 100))
        session.send(room_information("ROOM%d" % self.port, self.game_parm, "127.0.0.1", [], [], [],
                                      self.tables, 1, self.site.friends.port, 0, 1))
        # The member's chat look as the site keeps it (emoticons shown as
        # pictures unless his account says otherwise).
        options = account.get("chatOptions")
        session.send(chat_options(me.id, account.get("chatFont", 0), 0x12 if options is None else options))
        session.entered = False

    def on_request(self, session, received, number, items):
        me = session.member
        packet = received.packet
        if number in (EngineCmd.EnterRoom, EngineCmd.EnterRoomInvisible):
            (own,) = items
            if own != me.id:
                session.fault("room entry with another id", id=own)
                return
            if session.entered:
                session.fault("entered the room twice")
                return
            session.entered = True
            session.invisible = number == EngineCmd.EnterRoomInvisible
            # The lobby starts, everybody here is told of a visible entry,
            # the newcomer sees the room's population and seats, then the
            # room says it is all there.
            session.send(cmd_from_signature(EngineCmd.StartLobby, "LW", me.id, me.status))
            if not session.invisible:
                self.broadcast(self.enter_command(me), but=me)
            for member in self.population():
                session.send(self.enter_command(member))
            self.send_table_state(session)
            session.send(cmd_simple(ServerCmd.LobbyInitialized))
            self.site.log.write("entered", server=self.name, conn=session.conn.id, nick=me.nick)
            return
        if number == EngineCmd.AmNowInLobby:
            (own,) = items
            if own != me.id:
                session.fault("in-lobby report with another id", id=own)
            self.site.log.write("in-lobby", server=self.name, conn=session.conn.id, nick=me.nick)
            self.greet(session)
            return
        if not getattr(session, "entered", False) and number != EngineCmd.TimeStamp:
            session.fault("room request before entering the room", number=number)
            return
        if number == ServerCmd.Chat:
            if not session.chat_fields(number, nick=items[0], date=items[2], sender_id=items[3], font=items[4],
                                       icon=items[5]):
                return
            if self.first_chat_at is None:
                self.first_chat_at = time.monotonic()
            self.site.log.write("relay", server=self.name, conn=session.conn.id, number=number, sender=me.nick,
                                text=text_of(items[1]))
            self.broadcast(cmd_from_signature(ServerCmd.Chat, "2SX2LW", *items), sender=me.id,
                           addr_type=packet.addr_type)
            return
        if number in (ServerCmd.TableChat, ServerCmd.UserSound):
            table = items[-1]
            # A user sound carries its key where a line carries its font.
            if not session.chat_fields(number, nick=items[0], date=items[2], sender_id=items[3],
                                       font=items[4] if number == ServerCmd.TableChat else None, icon=items[5]):
                return
            if not self.valid_table(session, table):
                return
            cmd = cmd_from_signature(number, LOBBY_REQUESTS[number], *items)
            for member in self.at_table(table):
                member.session.send(cmd, sender=me.id, addr_type=packet.addr_type)
            return
        if number == ServerCmd.TableChatLength:
            table = items[0]
            if items[1] != me.id:
                session.fault("chat length in another member's name", number=number, id=items[1])
                return
            if not self.valid_table(session, table):
                return
            cmd = cmd_from_signature(ServerCmd.TableChatLength, "3L", *items)
            for member in self.at_table(table):
                if member is not me:
                    member.session.send(cmd, sender=me.id, addr_type=packet.addr_type)
            return
        if number in (ServerCmd.Sit, ServerCmd.Unsit, ServerCmd.ThumbsUp, ServerCmd.StartGame):
            self.seat_request(session, number, items)
            return
        if number == ServerCmd.GameMessage:
            data, message_id, value, table = items
            cmd = cmd_from_signature(ServerCmd.GameMessage, "B2LW", *items)
            if packet.addr_type == ADDR_USER and packet.dest not in (0, SERVER_ID):
                if not self.valid_table(session, table):
                    return
                # Only a player or a watcher of the table speaks for its game.
                if me.table != table or me.seat is None:
                    session.fault("game message to a member from someone not at the table", table=table,
                                  dest=packet.dest)
                    return
                target = self.session_of(packet.dest)
                if target is None:
                    session.fault("game message to a member not here", dest=packet.dest)
                    return
                target.send(cmd, sender=me.id, addr_type=packet.addr_type)
                delivered = 1
            else:
                if not self.valid_table(session, table):
                    return
                if me.table != table or me.seat is None:
                    session.fault("game message to a table the member is not at", table=table)
                    return
                delivered = 0
                for member in self.at_table(table):
                    if member is not me and member.session.send(cmd, sender=me.id, addr_type=packet.addr_type):
                        delivered += 1
            if self.first_game_message_at is None:
                self.first_game_message_at = time.monotonic()
            self.site.log.write("relay", server=self.name, conn=session.conn.id, number=ServerCmd.GameMessage,
                                table=table,
                                messageId=message_id, delivered=delivered, nick=me.nick, value=value)
            return
        if number in (ServerCmd.Options, ServerCmd.Score, ServerCmd.Chair):
            cmd = cmd_from_signature(number, LOBBY_REQUESTS[number], *items)
            self.broadcast(cmd, sender=me.id, addr_type=packet.addr_type)
            return
        if number in (ServerCmd.MatchStart, ServerCmd.MatchCancelled, ServerCmd.MatchFinished, ServerCmd.MatchSave,
                      ServerCmd.MatchRestore, ServerCmd.MatchQuery, ServerCmd.MatchComplete, ServerCmd.ReportResult,
                      ServerCmd.RequestResults):
            self.match_request(session, number, items)
            return
        if number == ServerCmd.AddFriend:
            # Asked in the room for the member's friends lists (the friends
            # page's group conference, a lobby's "Add Friend"): the friends
            # service answers him on this connection.
            self.site.log.write("friend-request", server=self.name, conn=session.conn.id, nick=me.nick,
                                friend=text_of(items[0]), group=text_of(items[1]))
            self.site.friends.add_friend(session, *items)
            return
        if number == ServerCmd.ChatOptions:
            own, font, options = items
            if own != me.id:
                session.fault("chat options for another member", id=own)
                return
            me.font = font
            self.site.log.write("chat-options", server=self.name, conn=session.conn.id, nick=me.nick,
                                font=font, options=options)
            return
        if number in MEMBER_REQUESTS:
            # What slash commands and menus ask about other members: noted
            # with its fields, answered by nothing here.
            self.site.log.write("request", server=self.name, conn=session.conn.id, nick=me.nick, number=number,
                                items=[item.decode("latin-1") if isinstance(item, bytes) else item
                                       for item in items])
            return
        self.site.log.write("unhandled", server=self.name, conn=session.conn.id, number=number)

    def send_table_state(self, session):
        """The room's tables as a newcomer learns them: who sits where, whose
        seat is ready, which tables run a game, then who watches (a watch is
        shown at a table whose game runs)."""
        seated = [m for m in self.population() if m.table and m.seat is not None and m.seat >= 0]
        for member in seated:
            session.send(cmd_from_signature(ServerCmd.Sit, "L2W", member.id, member.table, member.seat & 0xFFFF))
        for member in seated:
            if getattr(member, "ready", False):
                session.send(cmd_from_signature(ServerCmd.ThumbsUp, "L2W", member.id, member.table,
                                                member.seat & 0xFFFF))
        for table in self.started:
            starter = next((m for m in seated if m.table == table and getattr(m, "ready", False)), None)
            if starter is not None:
                session.send(cmd_from_signature(ServerCmd.StartGame, "L2W", starter.id, table, starter.seat & 0xFFFF))
        for member in self.population():
            if member.table and member.seat is not None and member.seat < 0:
                session.send(cmd_from_signature(ServerCmd.Sit, "L2W", member.id, member.table, member.seat & 0xFFFF))

    def on_reconnected(self, session):
        # The room hears that he is back, he too (his window takes down its
        # connecting box on it).
        if getattr(session, "entered", False):
            self.broadcast(cmd_from_signature(EngineCmd.UserReconnected, "L", session.member.id))

    def flood_step(self, flood, chat_target, entries_target, final):
        """Brings the flood up to the given counts: members coming in (at most
        a few present at once), members leaving, then chat lines from them."""
        while flood.entries_sent < entries_target:
            k = flood.entries_sent
            member = Member("Flood%05d" % k, FLOOD_FIRST_ID + k, 3 + k % 7)
            flood.entries_sent += 1
            self.broadcast(self.enter_command(member))
            while flood.exits_sent < flood.entries_sent - FLOOD_PRESENT:
                self.flood_exit(flood)
        if final:
            while flood.exits_sent < flood.entries_sent:
                self.flood_exit(flood)
        while flood.chat_sent < chat_target:
            k = flood.chat_sent
            flood.chat_sent += 1
            text = "FLOOD-END" if flood.chat_sent == flood.chat else "flood line %d" % k
            self.broadcast(cmd_from_signature(ServerCmd.Chat, "2SX2LW", "Flooder", text, int(time.time()),
                                              FLOOD_FIRST_ID - 1, 0, 3),
                           sender=FLOOD_FIRST_ID - 1, addr_type=Address.Room)

    def flood_exit(self, flood):
        k = flood.exits_sent
        flood.exits_sent += 1
        self.broadcast(cmd_from_signature(EngineCmd.UserExited, "SL", "Flood%05d" % k, FLOOD_FIRST_ID + k))

    def boot(self, session, text, title):
        """A moderator's boot, as a server gives it: the disconnect (16, the
        reason and its title), its last word to him, and then the line
        closes. He leaves the room as any member does: his seat is free for
        others."""
        session.event("booted", text=text, title=title)
        session.send(cmd_from_signature(EngineCmd.Disconnect, "2S", text, title))
        session.conn.close()
        session.closed()
        session.state = "gone"

    def greet(self, session):
        if not self.greeting:
            return
        speaker = next((m for m in self.extras if m.nick == self.greeting.get("from")), None)
        if speaker is None:
            return
        text = self.greeting.get("text", "")
        session.send(cmd_from_signature(ServerCmd.Chat, "2SX2LW", speaker.nick, text, int(time.time()), speaker.id, 0,
                                        speaker.icon), sender=speaker.id, addr_type=Address.Room)
        self.site.log.write("greeting", server=self.name, conn=session.conn.id, nick=session.member.nick,
                            text=text)

    def valid_table(self, session, table):
        if not 1 <= table <= self.tables:
            session.fault("table outside the room", table=table, tables=self.tables)
            return False
        return True

    def seat_request(self, session, number, items):
        me = session.member
        user_id, table = items[0], items[1]
        seat = items[2] if len(items) > 2 else None
        if user_id != me.id:
            session.fault("seat request in another member's name", number=number, id=user_id)
            return
        if not self.valid_table(session, table):
            return
        if seat is not None and seat >= 0x8000:
            seat -= 0x10000
        if number == ServerCmd.Sit:
            if seat is None or not 1 <= abs(seat) <= SEATS:
                session.fault("seat outside the table", seat=seat)
                return
            if seat > 0:
                for member in self.population():
                    if member.table == table and member.seat == seat and member is not me:
                        # Taken: the room says nothing, as a full seat is refused.
                        self.site.log.write("refused", server=self.name, conn=session.conn.id,
                                            why="seat taken", table=table, seat=seat)
                        return
            me.table, me.seat = table, seat
            me.ready = False
        elif number == ServerCmd.Unsit:
            if me.table != table:
                session.fault("leaving a table the member is not at", table=table)
                return
            me.table, me.seat = 0, None
            me.ready = False
            self.forget_start(table)
        elif number == ServerCmd.ThumbsUp and (me.table != table or me.seat is None or me.seat < 0):
            session.fault("thumbs-up from a member not seated there", number=number, table=table)
            return
        elif number == ServerCmd.StartGame and (me.table != table or me.seat is None):
            # Watchers announce themselves with a start too.
            session.fault("start from a member not at the table", number=number, table=table)
            return
        # What a newcomer to the room is told of the table: whose seat is
        # ready, and that its game runs once a player announced the start.
        if number == ServerCmd.ThumbsUp:
            me.ready = True
        elif number == ServerCmd.StartGame and me.seat > 0 and table not in self.started:
            self.started.append(table)
        # Accepted: noted with the table and the place as the member asked
        # (the seat signed, a watch below zero), then echoed to the whole
        # room: every member's table list shows it.
        self.site.log.write("seat", server=self.name, conn=session.conn.id, nick=me.nick, number=number,
                            table=table, seat=seat)
        cmd = cmd_from_signature(number, LOBBY_REQUESTS[number], *items)
        self.broadcast(cmd, sender=me.id)

    def match_request(self, session, number, items):
        me = session.member
        records = self.site.matches
        if number == ServerCmd.MatchSave:
            data, user_ids, table, value1, value2 = items
            records.save({"room": self.title, "kind": "saved", "table": table, "players": user_ids,
                          "value1": value1, "value2": value2, "data": bytes(data).hex(), "by": me.id})
            return
        if number == ServerCmd.MatchRestore:
            user_ids, table = items
            found = records.latest_saved(self.title, user_ids)
            if found is not None:
                answer = cmd_from_signature(ServerCmd.SavedMatch, "BAL3W", bytes.fromhex(found["data"]),
                                            found["players"],
                                            table, found["value1"], found["value2"])
            else:
                # Nothing kept (cancelled, finished or never saved): an empty
                # block, so the client opens a fresh match.
                answer = cmd_from_signature(ServerCmd.SavedMatch, "BAL3W", b"", user_ids, table, 0, 0)
            # Both players take the match up again: the block goes to every
            # player seated at the table (and to the asker if not seated).
            players = [m for m in self.at_table(table) if m.seat is not None and m.seat >= 0]
            if me not in players:
                players.append(me)
            for member in players:
                member.session.send(answer)
            return
        if number == ServerCmd.MatchQuery:
            # The participants of every match kept for the member, one list
            # after the other, as the client reads them (pairs, or triples
            # with the table's tag).
            value, table = items
            ids = []
            for players in records.kept_for(self.title, value):
                ids.extend(players)
            session.send(cmd_from_signature(ServerCmd.MatchQueryAnswer, "LALW", value, ids, table))
            return
        if number == ServerCmd.RequestResults:
            # The results asked for: the site keeps none to give.
            self.site.log.write("request", server=self.name, conn=session.conn.id, nick=me.nick, number=number,
                                items=[])
            return
        names = {ServerCmd.MatchStart: "started", ServerCmd.MatchCancelled: "cancelled",
                 ServerCmd.MatchFinished: "finished", ServerCmd.MatchComplete: "complete",
                 ServerCmd.ReportResult: "result"}
        record = {"room": self.title, "kind": names[number], "by": me.id,
                  "items": [list(i) if isinstance(i, list) else i for i in items]}
        records.save(record)

    def forget_start(self, table):
        """A table nobody sits at any more runs no game."""
        if table in self.started and not [m for m in self.population()
                                          if m.table == table and m.seat is not None and m.seat > 0]:
            self.started.remove(table)

    def on_leave(self, session):
        me = session.member
        if not getattr(session, "entered", False):
            return
        if me.table:
            table = me.table
            self.broadcast(cmd_from_signature(ServerCmd.Unsit, "LW", me.id, table), sender=me.id, but=me)
            me.table, me.seat, me.ready = 0, None, False
            self.forget_start(table)
        if not session.invisible:
            self.broadcast(cmd_from_signature(EngineCmd.UserExited, "SL", me.nick, me.id), but=me)


# How the store decides which save of a match it keeps (--store-rule):
# DECIDED_UNTIL_START: the newest save, unless a cancel came after it or a
#   finish or a completion did; a save that follows a finish or a completion
#   belongs to the decided match until a start announces the next one.
# LAST_SAVE: the last save wins; a cancel (0x441), a finish (0x442) or a
#   completion (0x448) drops the record, and a later save keeps one again.
DECIDED_UNTIL_START = "decided-until-start"
LAST_SAVE = "last-save"
STORE_RULES = (DECIDED_UNTIL_START, LAST_SAVE)


class MatchRecords:
    """Match records kept in a file, one JSON object a line."""

    def __init__(self, path, log, rule=DECIDED_UNTIL_START):
        if rule not in STORE_RULES:
            raise ValueError("unknown store rule %r (one of %s)" % (rule, ", ".join(STORE_RULES)))
        self.path = path
        self.log = log
        self.rule = rule
        self.records = []
        if path and os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                for line in source:
                    line = line.strip()
                    if line:
                        try:
                            self.records.append(json.loads(line))
                        except ValueError:
                            log.write("event", server="matches", event="unreadable-line")

    def save(self, record):
        record = dict(record, time=time.time())
        self.records.append(record)
        if self.path:
            with open(self.path, "a", encoding="utf-8") as out:
                out.write(json.dumps(record) + "\n")
        self.log.write("match", record=record)

    @staticmethod
    def participants(record):
        """The ids a record names: a save's players, or the id list that
        leads a cancel, a finish or a completion."""
        if record.get("kind") == "saved":
            return list(record.get("players", []))
        items = record.get("items") or [[]]
        return list(items[0]) if isinstance(items[0], list) else []

    def latest_saved(self, room, players):
        """The save of these participants the store keeps, by its rule.

        Under DECIDED_UNTIL_START: the newest save, unless a cancel, a finish
        or a completion came after it. Both players save a decided match's
        final record, and one of those saves may come after the completion:
        a save that follows a finish or a completion belongs to the decided
        match until a start announces the next one.

        Under LAST_SAVE: the newest save, unless a cancel, a finish or a
        completion came after it; a start changes nothing."""
        newest = None
        for record in reversed(self.records):
            if record.get("room") != room or sorted(self.participants(record)) != sorted(players):
                continue
            kind = record.get("kind")
            if self.rule == LAST_SAVE:
                if kind == "saved":
                    return record
                if kind in ("cancelled", "finished", "complete"):
                    return None
                continue
            if kind == "saved":
                newest = newest or record
            elif kind in ("started", "cancelled"):
                return newest
            elif kind in ("finished", "complete"):
                return None
        return newest

    def kept_for(self, room, user_id):
        """The participant lists of every match kept for a member, oldest
        first."""
        seen = []
        for record in self.records:
            if record.get("room") != room or record.get("kind") != "saved":
                continue
            players = list(record.get("players", []))
            if user_id in players and players not in seen:
                seen.append(players)
        return [p for p in seen if self.latest_saved(room, p) is not None]


# ----------------------------------------------------------------------- web

class WebState:
    def __init__(self, site):
        self.site = site
        self.sessions = {}          # cookie -> nick
        self.lock = threading.Lock()

    def listing(self):
        """The room listing: a header naming this game's group, then one line
        a room (game type, name, port, address, room type, people, params)."""
        world = self.site.world
        group = world.get("siteGroup", "7")
        lines = ["START|%s" % group]
        for room in self.site.rooms:
            lines.append("|".join([group, room.title, str(room.port), "127.0.0.1",
                                   str(room.spec.get("roomType", 1)), str(len(room.population())),
                                   room.spec.get("params", "mode=social")]))
        return "\n".join(lines) + "\n"

    def login_information(self, form):
        nick = form.get("un", "")
        account = self.site.world["accountsByNick"].get(nick.lower())
        module = form.get("mn", "")
        if account is None:
            return "notallowed|Orvane Games|0|No such member.|Please|register|0|0|0"
        about = "Orvane Friends" if module == "Friends" else "Orvane Cribbage (local site)"
        installation = str(account["id"])
        return "|".join(["current", about, "0", "Have fun.", "Welcome to the local site", "!",
                         installation, "0", str(uuid.UUID(int=account["id"]))])


def make_web_handler(site):
    state = site.web_state

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "zansite"

        def log_message(self, fmt, *args):
            pass

        def reply(self, status, body, content_type="text/plain; charset=utf-8", cookie=None):
            payload = body if isinstance(body, bytes) else body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            if cookie:
                self.send_header("Set-Cookie", cookie)
            self.send_header("Content-Length", str(len(payload)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(payload)
            self.close_connection = True
            return len(payload)

        def handle_any(self):
            try:
                length = int(self.headers.get("Content-Length") or 0)
            except ValueError:
                length = -1
            if length < 0 or length > 65536:
                site.log.fault("web", None, "unreasonable body length", path=self.path)
                self.reply(400, "")
                return
            body = self.rfile.read(length) if length else b""
            parts = urlsplit(self.path)
            form = {k: v[0] for k, v in parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True).items()}
            query = {k: v[0] for k, v in parse_qs(parts.query, keep_blank_values=True).items()}
            cookies = {}
            for header in self.headers.get_all("Cookie") or []:
                jar = SimpleCookie()
                jar.load(header)
                cookies.update({name: morsel.value for name, morsel in jar.items()})
            shown = dict(form)
            if "pword" in shown:
                shown["pword"] = "*" * len(shown["pword"])
            status, answered = self.route(parts.path, form, query, cookies)
            site.log.write("web", method=self.command, path=parts.path, query=query, form=shown,
                           status=status, length=answered)

        def check_post(self, path):
            if self.command != "POST":
                site.log.fault("web", None, "form page asked with %s" % self.command, path=path)
            if self.headers.get("Referer") != "Mobile App":
                site.log.fault("web", None, "form post without the program's referer", path=path)
            if (self.headers.get("Content-Type") or "").split(";")[0] != "application/x-www-form-urlencoded":
                site.log.fault("web", None, "form post of another content type", path=path,
                               contentType=self.headers.get("Content-Type"))

        def route(self, path, form, query, cookies):
            if path == "/login/login.php":
                self.check_post(path)
                account = site.world["accountsByNick"].get(form.get("uname", "").lower())
                if account is None or account.get("password") != form.get("pword"):
                    return 200, self.reply(200, "")
                token = uuid.uuid4().hex
                with state.lock:
                    state.sessions[token] = account["nick"]
                return 200, self.reply(200, "OK", cookie="zansession=%s; Path=/" % token)
            if path == "/xx2008xx/mlisting.php":
                self.check_post(path)
                with state.lock:
                    nick = state.sessions.get(cookies.get("zansession", ""))
                if nick is None:
                    # No session: the program takes the empty page for a refused login.
                    return 200, self.reply(200, "")
                return 200, self.reply(200, state.listing())
            if path == "/xx2008xx/mv200804.php":
                self.check_post(path)
                for field in ("mn", "mv", "un", "mc", "id", "os"):
                    if field not in form:
                        site.log.fault("web", None, "login information without %s" % field)
                return 200, self.reply(200, state.login_information(form))
            if path == "/login/checkBlocked.php":
                self.check_post(path)
                account = site.world["accountsByNick"].get(form.get("un", "").lower())
                route = form.get("route", "")
                blocked = False
                if account is not None:
                    for room in site.rooms:
                        if str(room.port) == route and room.title in account["blockedRooms"]:
                            blocked = True
                return 200, self.reply(200, "B" if blocked else "")
            if path.startswith("/pictures/"):
                name = os.path.basename(path)
                folder = site.pictures
                full = os.path.join(folder, name) if folder else None
                if full and name and os.path.isfile(full):
                    with open(full, "rb") as source:
                        data = source.read()
                    return 200, self.reply(200, data, "image/png")
                return 404, self.reply(404, "")
            if path == "/faults/cue" and site.faults is not None:
                site.fault_cues.put(query.get("name", ""))
                return 200, self.reply(200, "OK")
            if path == "/scripted/cue" and site.friends.scripted:
                site.cues.put(query.get("step", ""))
                return 200, self.reply(200, "OK")
            if path == "/scripted/boot":
                site.boots.put(query.get("nick", ""))
                return 200, self.reply(200, "OK")
            if path == "/sitepolicies/mtrand123.php":
                # The games' seed page: twelve digits, fresh each time.
                return 200, self.reply(200, "%012d" % random.randrange(10 ** 11, 10 ** 12))
            if path.startswith("/policy/"):
                page = ("<html><body><h1>Orvane Games (local site)</h1>"
                        "<p>This is the local scripted site: nothing here is kept but match records.</p>"
                        "</body></html>")
                return 200, self.reply(200, page, "text/html; charset=utf-8")
            site.log.fault("web", None, "no such page", path=path)
            return 404, self.reply(404, "")

        do_GET = handle_any
        do_POST = handle_any

    return Handler


class WebServer(ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer's own would name the server by a reverse lookup of its
        # address (socket.getfqdn), a query to the machine's name server: the
        # site is reached by number and looks up nothing.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        pass


# ---------------------------------------------------------------------- site

class Site:
    def __init__(self, world_path, log_path=None, salt=codec.DEFAULT_SALT, deadline=3600.0,
                 friends_port=FRIENDS_PORT, web_port=0, matches_path=None, pictures=None, scripted=(),
                 faults=None, heartbeat=HEARTBEAT_SECONDS, store_rule=DECIDED_UNTIL_START):
        codec.salt_bytes(salt)
        if heartbeat < 1:
            raise ValueError("the heartbeat interval is at least 1 s")
        # The interval the clients are given; the site's own is one more.
        self.heartbeat = int(heartbeat)
        self.next_keep_alive = 0.0
        self.faults = FaultPlan(faults) if faults else None
        # A test driver's hook, called with a member's nick right before the
        # grant of a re-login whose connection is reset after it: it may
        # hold his client back for a moment, as a loaded machine does, so
        # that the client takes the grant in the same turn as it meets the
        # reset, before its event loop has seen the line go.
        self.hold_client = None
        self.world = load_world(world_path)
        self.log = Log(log_path)
        self.salt = salt
        self.deadline = deadline
        self.deadline_at = time.monotonic() + deadline
        self.selector = selectors.DefaultSelector()
        self.stopping = threading.Event()
        self.pictures = pictures
        self.matches = MatchRecords(matches_path, self.log, store_rule)
        # Cues for the scripted members, from the web server's threads to
        # the servers' one.
        self.cues = queue.SimpleQueue()
        # Cues for the fault plan, likewise.
        self.fault_cues = queue.SimpleQueue()
        # Members to boot from the rooms they are in, on the test's cue.
        self.boots = queue.SimpleQueue()
        self.friends = FriendsServer(self, friends_port, scripted)
        self.rooms = [Room(self, spec) for spec in self.world.get("rooms", [])]
        self.web_state = WebState(self)
        self.web = WebServer(("127.0.0.1", web_port), make_web_handler(self))
        self.web_port = self.web.server_address[1]
        for service in [self.friends] + self.rooms:
            self.selector.register(service.listener, selectors.EVENT_READ, service)
        # "monotonic": the machine's monotonic clock (s) at the log's time 0,
        # so that a program's own times can be set against the log's.
        self.log.write("listening", web=self.web_port, friends=self.friends.port,
                       rooms={room.title: room.port for room in self.rooms}, salt=salt, heartbeat=self.heartbeat,
                       monotonic=self.log.started)

    def unwatch(self, sock):
        try:
            self.selector.unregister(sock)
        except (KeyError, ValueError):
            pass

    def stop(self):
        self.stopping.set()

    def serve(self):
        """Serves until stop() or the deadline."""
        web_thread = threading.Thread(target=self.web.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
        web_thread.start()
        try:
            while not self.stopping.is_set():
                left = self.deadline_at - time.monotonic()
                if left <= 0:
                    self.log.write("deadline", seconds=self.deadline)
                    break
                # Faults on request fire on time; without them the loop
                # waits for the sockets alone.
                step = 0.02 if self.faults else 0.2
                for key, _ in self.selector.select(timeout=min(left, step)):
                    target = key.data
                    if isinstance(target, Service):
                        session = target.accept()
                        if session is not None:
                            self.selector.register(session.conn.sock, selectors.EVENT_READ, session)
                        continue
                    self.on_readable(target)
                while not self.cues.empty():
                    self.friends.on_cue(self.cues.get())
                while not self.boots.empty():
                    self.boot(self.boots.get())
                while not self.fault_cues.empty():
                    name = self.fault_cues.get()
                    if self.faults.give_cue(name):
                        self.log.write("event", server="faults", event="cue", name=name)
                    else:
                        self.log.fault("web", None, "a cue no fault of the plan waits for", cue=name)
                self.tick()
        finally:
            self.web.shutdown()
            self.web.server_close()
            for service in [self.friends] + self.rooms:
                service.close()
            self.selector.close()
            self.log.write("stopped", faults=self.log.faults)
            self.log.close()

    def boot(self, nick):
        """Every room the member is in boots him (BOOT_TEXT, BOOT_TITLE)."""
        booted = False
        for room in self.rooms:
            for session in list(room.sessions):
                member = session.member
                if (member is not None and member.nick.lower() == nick.lower() and session.state == "in"
                        and not session.conn.closed and not session.conn.client_closed):
                    room.boot(session, BOOT_TEXT, BOOT_TITLE)
                    booted = True
        if not booted:
            self.log.fault("web", None, "a boot for a member in no room", nick=nick)

    def settled(self):
        """No fault of the plan is still to come and every member the site
        cut off is back (or gone for good)."""
        if self.faults and self.faults.pending():
            return False
        return not any(session.state == "lost" or session.silenced_at is not None
                       for service in [self.friends] + self.rooms for session in list(service.sessions))

    def tick(self):
        now = time.monotonic()
        if self.faults:
            self.faults.tick(self, now)
        # The keep-alive runs once a second, as a server's does.
        keep_alive = now >= self.next_keep_alive
        if keep_alive:
            self.next_keep_alive = now + 1.0
        for service in [self.friends] + self.rooms:
            for session in list(service.sessions):
                if session.state == "gone" and session.conn.closed:
                    service.sessions.remove(session)
                    continue
                if session.stalled_until is not None or session.state == "lost":
                    session.tick(now)
                if keep_alive:
                    session.keep_alive(now)

    def on_readable(self, session):
        conn = session.conn
        try:
            conn._on_readable()
            if conn.read_count != session.reads_seen:
                # Any packet, or a piece of one, is a sign of life.
                session.reads_seen = conn.read_count
                session.heard()
            session.drain()
        except ScriptFailure as problem:
            session.fault("connection", detail=str(problem))
            conn.close()
        except Exception as problem:  # the site's own mistake must not stop the other servers
            self.log.write("site-error", server=session.name, conn=conn.id,
                           error="%s: %s" % (type(problem).__name__, problem),
                           trace=traceback.format_exc())
            conn.close()
        if conn.client_closed or conn.closed:
            self.unwatch(conn.sock)
            if session.state == "lost":
                # Cut on request while its packets were read (a reset after
                # the grant): the member is kept for his return.
                return
            if session.silenced_at is not None and session.state == "in" and not conn.closed:
                # The client gave the dead line up: he is coming back.
                session.end_silence("the client gave the connection up")
                session.lose()
                return
            if session.state != "gone":
                was = session.state
                session.state = "gone" if was != "in" else was
                session.closed()
                session.state = "gone"
                if not conn.closed:
                    conn.close()
