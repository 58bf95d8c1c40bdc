"""The lobby server of the chat and request tests.

Grants the login with the permission word --arg perms=N (default: every
right but entering invisibly) in a room of 12 tables of type --arg type=N
(default 0x100, neither moderated nor of type 0), takes the room entry,
reports the member himself (0x1234, the nick he logged in with) and "bob"
(0x77) present and initialises the room.

Then it notes every request as "request" with its command number, its
signature, its items (as texts) and the number of the packet it came in,
until the member says "END-OF-TEST" in the room chat, which it answers with
the server message "end" (the member's page shows it as an alert). Whatever
comes after that is noted too, until the client closes; the goodbye is noted.
"""

from zanpeer import server
from zanpeer.clientevents import REQUEST_SIGNATURES, server_message
from zanpeer.codec import cmd_from_signature, cmd_simple, unpack_signature
from zanpeer.lobbyevents import MEMBER_GRANT, REQUESTS, grant_lobby_login, initialise_room
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
BOB = 0x77
END = "END-OF-TEST"

SIGNATURES = dict(REQUESTS)
SIGNATURES.update(REQUEST_SIGNATURES)


def member(nick, user_id):
    return cmd_from_signature(ServerCmd.UserEntered, "BS3L4W", b"", nick, user_id, 0x7FFFFFFF, 0, 3, 3, 16, 0)


def decode(cmd):
    sig = SIGNATURES.get(cmd.number)
    if sig is None:
        return "?", []
    if sig == "":
        return "", []
    try:
        return sig, list(unpack_signature(cmd, sig, cmd.number))
    except Exception:  # a shape that does not fit is noted as such
        return "?", []


def text(item):
    if isinstance(item, bytes):
        return item.decode("utf-8", "replace")
    return str(item)


def run(peer):
    conn, login = server.accept_login(peer)
    perms = int(peer.args.get("perms", str(MEMBER_GRANT)), 0)
    room_type = int(peer.args.get("type", "0x100"), 0)
    grant_lobby_login(conn, ME, nick=login["nick"], flags=perms, lobby_type=room_type)
    initialise_room(conn, 12, game_parm="-fast")
    conn.expect(commands=[EngineCmd.EnterRoom], timeout=30)
    peer.note("entered")
    conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.StartLobby, "LW", ME, 16)]))
    conn.send(conn.packet(commands=[member(login["nick"], ME), member("bob", BOB)]))
    conn.send(conn.packet(commands=[cmd_simple(ServerCmd.LobbyInitialized)]))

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
            if cmd.number == EngineCmd.AmNowInLobby:
                peer.note("in-lobby")
                continue
            sig, items = decode(cmd)
            peer.note("request", number=cmd.number, sig=sig, items=[text(i) for i in items], packet=packets)
            if cmd.number == ServerCmd.Chat and len(items) > 1 and text(items[1]) == END:
                conn.send(conn.packet(commands=[server_message("Sysop", "end", 0)]))
