"""The server's side of connecting, logging in and staying alive, as
functions on a Conn: the handshake (hello, reply with the cipher key, the
time and the heartbeat interval), the login and its grant, heartbeats,
and the grant of a reconnection.

Scripts of other tests may import these and add their own events.
"""

import time

from . import codec
from .codec import HELLO, cmd_from_signature, cmd_simple, negot_reply
from .peer import ScriptFailure
from .names import EngineCmd, ServerCmd, Version

DEFAULT_KEY = 0x5EED1234
ZONE_NAME = "PST"
ZONE_OFFSET = 0xE3E0            # -7200 s as a 16-bit word


def is_hello(received):
    return received.numbers == [EngineCmd.Heartbeat] and received.negot_flags == [HELLO]


def next_packet(conn, timeout=5.0, what="a packet"):
    """The next packet that is not a repeated hello: a client sends hellos
    once a second until the reply reaches it, so one may cross the reply."""
    end = time.monotonic() + timeout
    while True:
        left = end - time.monotonic()
        if left <= 0:
            raise ScriptFailure("connection %d: no %s within %.1f s" % (conn.id, what, timeout))
        received = conn.recv(left, what)
        if not is_hello(received):
            return received


def expect_after_hellos(conn, commands=None, negots=None, timeout=5.0):
    """expect() that passes over repeated hellos first."""
    received = next_packet(conn, timeout, "a packet with commands %s" % commands)
    if commands is not None and received.numbers != list(commands):
        raise ScriptFailure("connection %d: expected commands %s, got %s"
                            % (conn.id, commands, received.summary()))
    if negots is not None and received.negot_flags != list(negots):
        raise ScriptFailure("connection %d: expected negots %s, got %s"
                            % (conn.id, negots, received.summary()))
    received.entry["disposition"] = "expected"
    return received


def handshake(conn, key=DEFAULT_KEY, version=codec.CLIENT_VERSION, interval=10, timeout=30.0, date=None):
    """Wait for the client's hello and answer it as the server does: command 6,
    the time (13, SXLW), the REPLY record (0, key) and the heartbeat interval
    (2), in one packet sealed with key 0. From then on the connection uses
    the key and the negotiated version. `date` (seconds) is the server's
    time to tell, the machine's when None. Returns the hello (its word is
    `.negots[0].hello`)."""
    hello = conn.expect(commands=[EngineCmd.Heartbeat], negots=[HELLO], timeout=timeout)
    if date is None:
        date, ms = int(time.time()), int(time.time() * 1000) % 86400000
    else:
        ms = (date * 1000) % 86400000
    reply = conn.packet(commands=[cmd_simple(EngineCmd.Ack),
                                  cmd_from_signature(EngineCmd.SetTime, "SXLW", ZONE_NAME, date, ms, ZONE_OFFSET),
                                  cmd_from_signature(EngineCmd.HeartbeatInterval, "L", interval)],
                        negots=[negot_reply(0, key)], version=version, key=0)
    conn.send(reply)
    conn.key = key
    conn.version = min(version, codec.CLIENT_VERSION)
    return hello


def expect_login(conn, timeout=5.0):
    """The client's login (command 8, or 9 after a reconnection) as a dict
    of its fields, read by the layout of the negotiated version."""
    received = next_packet(conn, timeout, "the login")
    if received.numbers not in ([8], [9]):
        raise ScriptFailure("connection %d: expected the login (8 or 9), got %s"
                            % (conn.id, received.summary()))
    received.entry["disposition"] = "expected"
    number = received.numbers[0]
    if conn.version >= Version.MachineIdText:
        nick, password, machine, fold, last = received.get(number, "3S2L")
    else:
        nick, password, machine, fold, last = received.get(number, "2SX2L")
    return received, {"number": number, "nick": nick, "password": password, "machineId": machine,
                      "fold": fold, "last": last, "version": received.packet.version,
                      "pacNum": received.packet.pac_num}


def grant_login(conn, nick, user_id, grant=1, lobby_type=0, level=1, word2=2, word3=3,
                second="", room="Room"):
    """Command 10 (3S3L3W): the login grant, or with another grant word a
    re-login request (4) or a refusal."""
    return conn.send(conn.packet(commands=[
        cmd_from_signature(EngineCmd.LoginGranted, "3S3L3W", nick, second, room, user_id, lobby_type, grant,
                           level, word2, word3)]))


def grant_reconnect(conn, state, signature_ack):
    """Command 14 (2L, from version 7; L before): the client's new connection
    takes over the lost one's identity and queues."""
    if conn.version >= Version.Numbered:
        command = cmd_from_signature(EngineCmd.ReconnectGranted, "2L", state, signature_ack)
    else:
        command = cmd_from_signature(EngineCmd.ReconnectGranted, "L", state)
    return conn.send(conn.packet(commands=[command]))


def answer_heartbeats(conn, log=None):
    """Answer every heartbeat (command 1) with an acknowledgement (6), as the
    server does; each heartbeat is appended to `log` when given."""
    def answer(c, received, _command):
        if log is not None:
            log.append(received)
        c.send(c.packet(commands=[cmd_simple(EngineCmd.Ack)]))
    conn.auto(EngineCmd.Heartbeat, answer)


# The tests' end marker: a command of this number asks the server to answer
# at once with a message box "mark <value>". Packets keep their order, so once
# the answer is shown the client has read and handled everything the server
# sent before it, and the server everything the client sent before the marker.
TEST_MARK = 0x7E4D


def answer_marks(conn):
    def answer(c, _received, command):
        value = command.longs[0] if command.longs else 0
        c.send(c.packet(commands=[cmd_from_signature(ServerCmd.ServerMessage, "2SL", "server", "mark %d" % value, 0)]))
    conn.auto(TEST_MARK, answer)


def last_sent_signature(conn):
    """Signature of the last data packet this side sent on the connection:
    what the client names when it logs in again after losing it."""
    chain = conn.chain
    return codec.signature(chain.last_sent_crc, codec.previous_pac_num(chain.next_pac_num), conn.version)


def collect_until_closed(conn, timeout):
    """Every packet the client sends until it closes the connection."""
    got = []
    end = time.monotonic() + timeout
    while not conn.client_closed:
        conn.peer.pump(min(end, conn.peer.end_time(timeout)),
                       lambda: conn.inbox or conn.client_closed, "waiting for the client to close")
        while conn.inbox:
            received = conn.inbox.popleft()
            received.entry["disposition"] = "taken"
            got.append(received)
        if time.monotonic() >= end and not conn.client_closed:
            raise ScriptFailure("connection %d: the client did not close within %.1f s" % (conn.id, timeout))
    return got


def login_client(peer, conn, user_id, version=codec.CLIENT_VERSION, interval=10, key=DEFAULT_KEY):
    """Handshake, login and grant in one: returns the login's fields."""
    handshake(conn, key=key, version=version, interval=interval)
    _, fields = expect_login(conn)
    grant_login(conn, fields["nick"], user_id)
    return fields


def accept_login(peer, accept_timeout=None, login_timeout=10, interval=10, heartbeats=None):
    """A client's connection up to its login, the server's side: accepts,
    shakes hands, answers heartbeats from then on and passes over the
    client's acknowledgements. Returns the connection and the login's
    fields, for the script to grant or refuse. `interval` is the heartbeat
    interval in seconds; each heartbeat is appended to `heartbeats` when
    given. The client comes after the test's own steps (a window shown, a
    room clicked), which a loaded machine slows: by default the wait for it
    is bounded by the script's deadline alone."""
    while True:
        conn = peer.accept(timeout=accept_timeout)
        # The hello follows the connection at once, but a loaded machine may
        # hold the client as long as it holds its login.
        try:
            handshake(conn, interval=interval, timeout=login_timeout)
            break
        except ScriptFailure:
            # A client whose connect limit ran out before it saw the
            # connection (a busy machine) closes it unused and connects
            # again, as a server expects it to: the next one is taken.
            if not conn.client_closed or conn.received:
                raise
            peer.recorder.event("abandoned-before-hello", conn.id)
    answer_heartbeats(conn, heartbeats)
    conn.skip(EngineCmd.Ack)
    _, login = expect_login(conn, timeout=login_timeout)
    return conn, login
