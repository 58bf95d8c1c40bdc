"""The friends server's side of the program's start-up, by --arg scenario=NAME:

grant     the login is granted and the room information follows, so the
          friends window counts as logged in; the connection then stays up
          (heartbeats answered) until the program closes it at shut-down.
refuse    the login is answered with a disconnect, as for a wrong password;
          the program stops its connection.
silent    the handshake completes and the login is never answered; the
          program gives up or shuts down and closes the connection."""

from zanpeer import server
from zanpeer.clientevents import room_information
from zanpeer.codec import cmd_from_signature
from zanpeer.friendsevents import grant_friends_login

ME = 0x1234


def run(peer):
    scenario = peer.args["scenario"]
    conn, login = server.accept_login(peer, accept_timeout=30)
    peer.note("login", nick=login["nick"], password=login["password"])
    if scenario == "grant":
        grant_friends_login(conn, ME, nick=login["nick"], text="Welcome")
        conn.send(conn.packet(commands=[room_information("key", "", "", [], [], [], 0, 0, 0, 0, 0)]))
    elif scenario == "refuse":
        conn.send(conn.packet(commands=[cmd_from_signature(16, "2S", "Invalid password", "Logging Out")]))
    elif scenario != "silent":
        peer.fail("unknown scenario %r" % scenario)
    conn.expect_closed(timeout=120)
