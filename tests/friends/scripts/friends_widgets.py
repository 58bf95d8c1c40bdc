"""The friends server for the friends window's widget controls: one member
logging in --arg logins times in a row (default 1), each time checking the
packets the test's dialogs, menus and buttons send.

Each login: takes the handshake and the login (nick "tester", password
"secret"), grants it with the permission bits of --arg permits (default:
the friends grant), sends the room information, waits for the room entry
(only with the server's own bit 0x1), sets the member's own status to --arg
status (default 16) and tells the test it is ready with the status report of
user 0x999.

Then it expects exactly the packets of --arg expect, in order: a JSON list
of [dest, address type, commands], where commands is a list of [command
number, items] (dest "me" is the member's own id, "server" the server's; an
item "me" is the own id, "*" any value). Status requests (0x878) are
answered with "online" and otherwise passed over. After the last expected
packet it sends the status report of user 0x998 (the test's end marker),
waits for the member to close the connection, and fails on anything else
the member sent.
"""

import json

from zanpeer import server
from zanpeer.clientevents import room_information, start_lobby, status
from zanpeer.codec import unpack_signature
from zanpeer.friendsevents import FRIENDS_GRANT, SERVER_ID, grant_friends_login, read_request
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
READY = 0x999
DONE = 0x998

# Requests of the client role the friends window also sends.
CLIENT_REQUESTS = {ServerCmd.ChatOptions: "2LW", ServerCmd.SystemOptions: "3L"}


def items_of(command):
    sig = CLIENT_REQUESTS.get(command.number)
    if sig:
        return list(unpack_signature(command, sig, command.number))
    return list(read_request(command)[1])


def one_login(peer, index, permits, own_status, expected):
    # The login's steps one by one, each with room for a loaded machine.
    conn = peer.accept(timeout=60)
    server.handshake(conn, timeout=30)
    server.answer_heartbeats(conn, None)
    conn.skip(EngineCmd.Ack)
    _, login = server.expect_login(conn, timeout=30)
    if [login["number"], login["nick"], login["password"]] != [8, "tester", "secret"]:
        peer.fail("login %d carried %r" % (index, login))
    grant_friends_login(conn, ME, nick="Tester", flags=permits)
    conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
    if permits & 0x1:
        entry = server.next_packet(conn, 30, "the room entry")
        while not entry.numbers:
            entry = server.next_packet(conn, 30, "the room entry")
        if entry.numbers != [EngineCmd.EnterRoom]:
            peer.fail("login %d: expected the room entry, got %s" % (index, entry.summary()))

    def answer_status(c, received, cmd):
        _, (user_id,) = read_request(cmd)
        c.send(c.packet(commands=[status(user_id, 16)]))

    conn.auto(ServerCmd.RequestStatus, answer_status)
    conn.send(conn.packet(commands=[start_lobby(ME, own_status)]))
    conn.send(conn.packet(commands=[status(ME, own_status)]))
    conn.send(conn.packet(commands=[status(READY, 16)]))

    for dest, addr_type, commands in expected:
        to = ME if dest == "me" else SERVER_ID
        wanted_numbers = [number for number, _ in commands]
        received = server.next_packet(conn, 30, "packet %s" % ["0x%x" % n for n in wanted_numbers])
        while not received.commands:
            received = server.next_packet(conn, 30, "packet %s" % ["0x%x" % n for n in wanted_numbers])
        packet = received.packet
        if packet.dest != to or packet.addr_type != addr_type or received.numbers != wanted_numbers:
            peer.fail("login %d: expected %s to 0x%x/0x%x, got %s to 0x%x/0x%x"
                      % (index, ["0x%x" % n for n in wanted_numbers], to, addr_type, received.summary(),
                         packet.dest, packet.addr_type))
            continue
        for command, (number, items) in zip(received.commands, commands):
            got = items_of(command)
            want = [ME if item == "me" else item for item in items]
            if len(got) != len(want) or any(w != "*" and w != g for w, g in zip(want, got)):
                peer.fail("login %d: 0x%x carried %r, expected %r" % (index, number, got, want))
    peer.note("requests", login=index, count=len(expected))
    conn.send(conn.packet(commands=[status(DONE, 16)]))

    conn.expect_closed(timeout=120)
    sent = [r.summary() for r in conn.inbox if r.numbers and r.numbers != [EngineCmd.Goodbye]]
    if sent:
        peer.fail("login %d: unexpected requests %s" % (index, sent))
    peer.note("closed", login=index)


def run(peer):
    permits = int(peer.args.get("permits", str(FRIENDS_GRANT)), 0)
    own_status = int(peer.args.get("status", "16"))
    expected = json.loads(peer.args.get("expect", "[]"))
    for index in range(int(peer.args.get("logins", "1"))):
        one_login(peer, index, permits, own_status, expected)
