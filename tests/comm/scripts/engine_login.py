"""A first connection: the peer answers the hello with the reply of the
negotiated version, reads the login, optionally asks for a second login
(grant word 4), grants it and checks that the client's next packet
acknowledges the grant. The login fields go into the record as notes."""

from zanpeer import cmd_simple
from zanpeer.server import expect_after_hellos, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

USER_ID = 0x00012345


def run(peer):
    version = int(peer.args.get("version", "8"))
    conn = peer.accept(timeout=10)
    hello = handshake(conn, version=version)
    _, fields = expect_login(conn)
    peer.note("login", hello=hello.negots[0].hello, **fields)
    # The client acknowledges the connection once it has sent the login.
    conn.expect(commands=[EngineCmd.Ack])
    if peer.args.get("relogin") == "1":
        grant_login(conn, fields["nick"], USER_ID, grant=4)
        _, again = expect_login(conn)
        peer.note("login", **again)
    grant = grant_login(conn, fields["nick"], USER_ID)[0]
    data = expect_after_hellos(conn, commands=[0x300])
    if data.packet.sig_ack != grant["header"]["signature"]:
        peer.fail("the packet after the grant acknowledges 0x%08x, not the grant 0x%08x"
                  % (data.packet.sig_ack, grant["header"]["signature"]))
    if data.packet.sender != USER_ID:
        peer.fail("the packet after the grant comes from 0x%x, not the granted id" % data.packet.sender)
    conn.send(conn.packet(commands=[cmd_simple(0x400)]))
    conn.expect(commands=[EngineCmd.Goodbye])           # goodbye when the engine goes
    conn.expect_closed(timeout=10)
