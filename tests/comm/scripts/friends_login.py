"""The friends server's side of a friends login through the engine: the
handshake, the client's login (nick "tester", password "secret"), then the
grant with the flags of --arg flags=N. A granted client is expected to
send one status request (0x878 for user 7) before it goes; a refused one
only goes. Test markers are answered throughout."""

from zanpeer import server
from zanpeer.friendsevents import SERVER_ID, expect_request, grant_friends_login
from zanpeer.names import Address, EngineCmd, ServerCmd

ME = 0x1234


def run(peer):
    flags = int(peer.args["flags"])
    conn = peer.accept(timeout=10)
    server.handshake(conn)
    server.answer_heartbeats(conn)
    server.answer_marks(conn)
    conn.skip(EngineCmd.Ack)
    _, login = server.expect_login(conn, timeout=10)
    if [login["number"], login["nick"], login["password"]] != [8, "tester", "secret"]:
        peer.fail("login carried %r" % (login,))
    grant_friends_login(conn, ME, nick="tester", text="Bye now", flags=flags)
    if flags & 0x10:
        expect_request(conn, SERVER_ID, Address.One, [(ServerCmd.RequestStatus, [7])], timeout=10)
    conn.expect_closed(timeout=20)
