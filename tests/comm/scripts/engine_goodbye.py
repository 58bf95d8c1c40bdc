"""The server says goodbye to a logged-in client (command 4). The client
closes that connection and logs in afresh on a new one: handshake, login,
grant. The peer notes both logins; then the client goes."""

from zanpeer import cmd_simple
from zanpeer.server import collect_until_closed, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

USER_ID = 0x00012345


def run(peer):
    first = peer.accept(timeout=10)
    handshake(first)
    # The client acknowledges the handshake right behind its login, so the
    # skip must be in place before the login is read.
    first.skip(EngineCmd.Ack)
    _, login = expect_login(first)
    peer.note("login", number=login["number"], last=login["last"])
    grant_login(first, login["nick"], USER_ID)
    first.expect(commands=[0x301], timeout=20)
    first.send(first.packet(commands=[cmd_simple(EngineCmd.Goodbye)]))
    collect_until_closed(first, timeout=20)
    second = peer.accept(timeout=20)
    handshake(second)
    second.skip(EngineCmd.Ack)
    _, login = expect_login(second, timeout=20)
    peer.note("login", number=login["number"], last=login["last"])
    grant_login(second, login["nick"], USER_ID)
    second.expect(commands=[0x302], timeout=20)
    collect_until_closed(second, timeout=20)
