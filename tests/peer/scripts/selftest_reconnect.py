"""Loopback self-test: the client drops TCP and comes back on the same
port; the chain state carries over and unacknowledged packets are resent."""

from zanpeer import NACK, cmd_simple
from zanpeer.names import EngineCmd


def run(peer):
    first = peer.accept(timeout=5)
    first.expect(commands=[EngineCmd.TimeStamp])
    first.send(first.packet(commands=[cmd_simple(0x30)]))
    first.send(first.packet(commands=[cmd_simple(0x31)]))
    first.expect(commands=[0x21])       # acknowledges 0x30 only
    first.expect_closed(timeout=5)

    second = peer.accept(timeout=5, resume=first)
    second.expect(negots=[NACK])
    second.resend_unacked()
    second.send(second.packet(commands=[cmd_simple(0x32)]))
    second.expect(commands=[0x22])
    second.expect_closed(timeout=5)
