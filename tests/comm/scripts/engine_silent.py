"""A server that accepts the TCP connection and never answers: the client
sends one hello a second (by its own clock, read from the packets' date)
and after the eleventh opens a fresh TCP connection, which says hello
again."""

from zanpeer.server import collect_until_closed, is_hello


def run(peer):
    first = peer.accept(timeout=10)
    got = collect_until_closed(first, timeout=60)
    if not all(is_hello(r) for r in got):
        peer.fail("expected only hellos, got %s" % [r.summary() for r in got])
    dates = [r.packet.date for r in got]
    peer.note("hellos", dates=dates, numbers=[r.packet.pac_num for r in got])
    second = peer.accept(timeout=10)
    hello = second.recv(timeout=10)
    if not is_hello(hello):
        peer.fail("the new connection began with %s" % hello.summary())
    peer.note("second", date=hello.packet.date, pacNum=hello.packet.pac_num)
    second.expect_closed(timeout=30)
