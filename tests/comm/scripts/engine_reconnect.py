"""The peer drops a logged-in client's TCP connection. The client connects
again, logs in with command 9 naming the last packet it received, and is
granted the reconnection (command 14) with the last packet the server
kept; the packet the server lost and the one sent while disconnected then
arrive on the new connection, numbered on from the login in its chain.
After the grant (state 16) a batch of commands is acknowledged by an
ACK-only packet."""

from zanpeer import ACK, cmd_simple
from zanpeer.server import (expect_after_hellos, expect_login, grant_login, grant_reconnect,
                            handshake, last_sent_signature)
from zanpeer.names import EngineCmd

USER_ID = 0x00012345


def run(peer):
    first = peer.accept(timeout=10)
    handshake(first)
    _, login = expect_login(first)
    first.expect(commands=[EngineCmd.Ack])
    grant_login(first, login["nick"], USER_ID)
    kept = expect_after_hellos(first, commands=[0x300]).packet.signature()
    first.send(first.packet(commands=[cmd_simple(0x401)]))
    first.expect(commands=[0x301])
    expected_last = last_sent_signature(first)
    # The server lost 0x301 with the connection: it acknowledges 0x300 only.
    first.close()

    second = peer.accept(timeout=20)
    hello = handshake(second)
    _, relogin = expect_login(second)
    peer.note("relogin", expectedLast=expected_last, hello=hello.negots[0].hello, **relogin)
    if relogin["number"] != 9 or relogin["last"] != expected_last:
        peer.fail("reconnection login %s, expected command 9 naming 0x%08x" % (relogin, expected_last))
    grant_reconnect(second, 16, kept)
    numbers = []
    for command in (0x301, 0x302):
        r = expect_after_hellos(second, commands=[command])
        numbers.append(r.packet.pac_num)
    if numbers != [relogin["pacNum"] + 1, relogin["pacNum"] + 2]:
        peer.fail("resent packets numbered %s after the login's %d" % (numbers, relogin["pacNum"]))
    peer.note("resent", numbers=numbers)
    second.send(second.packet(commands=[cmd_simple(0x402)]))
    second.expect(commands=[], negots=[ACK])
    second.expect(commands=[EngineCmd.Goodbye])
    second.expect_closed(timeout=10)
