"""The friends server for one logged-in member whose requests a test
checks row by row.

Takes the login (nick "tester", password "secret"), grants it with the
permission bits of --arg permits (default: the friends grant), sends the
room information, waits for the room entry, then sets the member's own
status to --arg status (default 16) and tells the test it is ready with
the status report of user 0x999 (online).

Then it expects exactly the requests of --arg expect, a JSON list of
[dest, address type, command number, items, group list (optional)] (dest
"me" is the member's own id, "server" the server's; an item "me" is the
own id, "*" any value), answers every status request (0x878) with
"online", and finally sends the status report of user 0x998 so the test
knows everything arrived. Anything else the member sends before closing
the connection (bar the engine's goodbye) fails the run.
"""

import json

from zanpeer.codec import unpack_signature
from zanpeer import server
from zanpeer.clientevents import chat_options, room_information, start_lobby, status
from zanpeer.friendsevents import FRIENDS_GRANT, SERVER_ID, event, grant_friends_login, read_request
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
READY = 0x999
DONE = 0x998


def run(peer):
    permits = int(peer.args.get("permits", str(FRIENDS_GRANT)), 0)
    own_status = int(peer.args.get("status", "16"))
    expected = json.loads(peer.args.get("expect", "[]"))
    conn, login = server.accept_login(peer, login_timeout=15)
    if [login["number"], login["nick"], login["password"]] != [8, "tester", "secret"]:
        peer.fail("login carried %r" % (login,))
    grant_friends_login(conn, ME, nick="Tester", flags=permits)
    conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
    # Without the server's own permission bit the member cannot enter.
    if permits & 0x1:
        entry = server.next_packet(conn, 15, "the room entry")
        while not entry.numbers:
            entry = server.next_packet(conn, 15, "the room entry")
        if entry.numbers != [EngineCmd.EnterRoom]:
            peer.fail("expected the room entry, got %s" % entry.summary())

    def answer_status(c, received, cmd):
        _, (user_id,) = read_request(cmd)
        c.send(c.packet(commands=[status(user_id, 16)]))

    conn.auto(ServerCmd.RequestStatus, answer_status)
    conn.send(conn.packet(commands=[start_lobby(ME, own_status)]))
    conn.send(conn.packet(commands=[status(ME, own_status)]))
    conn.send(conn.packet(commands=[event(ServerCmd.FriendAdded, "Ann", "Pals", ME, 0x51, 0x1, 16, 0, 7)]))
    # Reports the test asks for: a JSON list of [command number, items,
    # address type (optional)].
    for report in json.loads(peer.args.get("reports", "[]")):
        number, items = report[:2]
        values = [ME if item == "me" else item for item in items]
        if number == ServerCmd.Status:
            command = status(*values)
        elif number == ServerCmd.ChatOptions:
            command = chat_options(*values)
        else:
            command = event(number, *values)
        conn.send(conn.packet(commands=[command], addr_type=report[2] if len(report) > 2 else 0))
    conn.send(conn.packet(commands=[status(READY, 16)]))

    for row in expected:
        dest, addr_type, number, items = row[:4]
        groups = row[4] if len(row) > 4 else None
        to = ME if dest == "me" else SERVER_ID
        received = server.next_packet(conn, 30, "request 0x%x" % number)
        while not received.commands:
            received = server.next_packet(conn, 30, "request 0x%x" % number)
        packet = received.packet
        if packet.dest != to or packet.addr_type != addr_type or received.numbers != [number]:
            peer.fail("expected 0x%x to 0x%x/0x%x, got %s to 0x%x/0x%x"
                      % (number, to, addr_type, received.summary(), packet.dest, packet.addr_type))
        command = received.commands[0]
        # The option request is the client role's, not a friends request.
        got = unpack_signature(command, "3L", number) if number == ServerCmd.SystemOptions else read_request(command)[1]
        wanted = [ME if item == "me" else item for item in items]
        # "*" stands for a value the member's clock decides.
        if len(got) != len(wanted) or any(w != "*" and w != g for w, g in zip(wanted, got)):
            peer.fail("0x%x carried %r, expected %r" % (number, list(got), wanted))
        if groups is not None and list(packet.groups or []) != groups:
            peer.fail("0x%x went to the group %r, expected %r" % (number, packet.groups, groups))
    peer.note("requests", count=len(expected))
    conn.send(conn.packet(commands=[status(DONE, 16)]))

    conn.expect_closed(timeout=60)
    sent = [r.summary() for r in conn.inbox if r.numbers and r.numbers != [EngineCmd.Goodbye]]
    if sent:
        peer.fail("unexpected requests %s" % sent)
    peer.note("closed")
