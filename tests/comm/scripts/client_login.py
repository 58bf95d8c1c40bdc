"""The server's side of a client-role login: handshake, then for each
flags word of --arg grants=F[,F...] the login the client sends is checked
(nick "tester", password "secret", machine id "00AA11BB22CC", the fold of
--arg fold=N, last long 3) and answered with a grant of those flags. Then
the client goes."""

from zanpeer import server
from zanpeer.clientevents import OWN, login_grant
from zanpeer.names import EngineCmd


def run(peer):
    fold = int(peer.args["fold"])
    grants = [int(g) for g in peer.args["grants"].split(",")]
    conn = peer.accept(timeout=10)
    hello = server.handshake(conn).negots[0].hello
    if hello != fold:
        peer.fail("hello word 0x%x, expected the machine id fold 0x%x" % (hello, fold))
    server.answer_heartbeats(conn)
    server.answer_marks(conn)
    conn.skip(EngineCmd.Ack)
    for flags in grants:
        _, login = server.expect_login(conn, timeout=10)
        got = [login[k] for k in ("number", "nick", "password", "machineId", "fold", "last")]
        if got != [8, "tester", "secret", "00AA11BB22CC", fold, 3]:
            peer.fail("login carried %r" % (got,))
        conn.send(conn.packet(commands=[login_grant("tester", "Bye now", "Hearts 1", OWN, 0, flags, 3, 7, 40)]))
    conn.expect_closed(timeout=20)
