"""The friends server of the request tests.

Takes the login, grants it with the permission bits of --arg permits
(default: friends requests, private chat, where-is, the server, and
broadcasts to friends and to everyone), sends the room information, takes
the room entry, starts the member's lobby online and reports his roster:
"Ann" (0x51) in the group "Old" and --arg group=N friends "pal1", "pal2", ...
(ids 0x501 on) in the group "Pals", followed by his system options. Then it says it is ready with the status
report of user 0x999.

From then on it notes every request as "request" with its command number,
its items and the number of the packet it came in, answering status
requests, until a talk request (0x874) for the nick "END-OF-TEST", which it
answers with the status report of user 0x998. Whatever comes after that is
noted too, until the client closes.
"""

from zanpeer import server
from zanpeer.clientevents import room_information, start_lobby, status, system_options
from zanpeer.friendsevents import FRIENDS_GRANT, event, grant_friends_login, read_request
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
READY = 0x999
DONE = 0x998
END = "END-OF-TEST"


def text(item):
    if isinstance(item, bytes):
        return item.decode("latin-1")
    return str(item)


def run(peer):
    permits = int(peer.args.get("permits", str(FRIENDS_GRANT | 0x100 | 0x8000000)), 0)
    pals = int(peer.args.get("group", "0"))
    conn, login = server.accept_login(peer, login_timeout=15)
    peer.note("login", nick=login["nick"])
    grant_friends_login(conn, ME, nick="Tester", flags=permits)
    conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
    if permits & 0x1:
        entry = server.next_packet(conn, 15, "the room entry")
        while not entry.numbers:
            entry = server.next_packet(conn, 15, "the room entry")
    conn.send(conn.packet(commands=[start_lobby(ME, 16)]))
    conn.send(conn.packet(commands=[status(ME, 16)]))
    roster = [event(ServerCmd.FriendAdded, "Ann", "Old", ME, 0x51, 0x1, 16, 0, 7)]
    roster += [event(ServerCmd.FriendAdded, "pal%d" % (i + 1), "Pals", ME, 0x501 + i, 0x1, 16, 0,
                     7) for i in range(pals)]
    for start in range(0, len(roster), 10):
        conn.send(conn.packet(commands=roster[start:start + 10]))
    # The member's options follow the roster: the client places its friends
    # in their groups then.
    conn.send(conn.packet(commands=[system_options(ME, 0, 0)]))
    conn.send(conn.packet(commands=[status(READY, 16)]))

    packets = 0
    while not conn.client_closed:
        try:
            got = conn.recv(timeout=60, what="a request")
        except Exception:
            break
        if not got.commands:
            continue
        packets += 1
        for cmd in got.commands:
            if cmd.number == EngineCmd.Goodbye:
                peer.note("goodbye")
                continue
            try:
                number, items = read_request(cmd)
            except ValueError:
                number, items = cmd.number, []
            if number == ServerCmd.RequestStatus:
                conn.send(conn.packet(commands=[status(items[0], 16)]))
                continue
            peer.note("request", number=number, items=[text(i) for i in items], packet=packets)
            if number == ServerCmd.Talk2Nick and items and text(items[0]) == END:
                conn.send(conn.packet(commands=[status(DONE, 16)]))
