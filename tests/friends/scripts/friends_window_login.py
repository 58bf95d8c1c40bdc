"""The friends server's side of the friends window's login road.

Takes the handshake and the login (nick "tester", password "secret"), then
answers as --arg mode=... says:

- accept: grants the friends login (nick "Tester"), sends the room
  information, and expects the visible room entry (command 11 with the own
  id);
- refuse: answers the login with the "Logging Out" grant (the server's
  refusal of a nick logged in elsewhere);
- silent: never answers the login.

In every mode it then waits for the client to close the connection.
"""

from zanpeer import server
from zanpeer.clientevents import room_information
from zanpeer.friendsevents import FRIENDS_GRANT, grant_friends_login

ME = 0x1234


def run(peer):
    mode = peer.args.get("mode", "accept")
    conn = peer.accept(timeout=15)
    server.handshake(conn)
    server.answer_heartbeats(conn)
    conn.skip(6)
    _, login = server.expect_login(conn, timeout=15)
    if [login["number"], login["nick"], login["password"]] != [8, "tester", "secret"]:
        peer.fail("login carried %r" % (login,))
    if mode == "accept":
        grant_friends_login(conn, ME, nick="Tester", flags=FRIENDS_GRANT)
        conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
        entry = server.next_packet(conn, 15, "the room entry")
        # Bare acknowledgements are the engine's business.
        while not entry.numbers:
            entry = server.next_packet(conn, 15, "the room entry")
        if entry.numbers != [11] or list(entry.get(11, "L")) != [ME]:
            peer.fail("expected the visible room entry for 0x%x, got %s" % (ME, entry.summary()))
        peer.note("entered")
    elif mode == "refuse":
        grant_friends_login(conn, ME, nick="tester", text="Bye now", flags=2)
    elif mode != "silent":
        peer.fail("unknown mode %r" % mode)
    conn.expect_closed(timeout=60)
    peer.note("closed")
