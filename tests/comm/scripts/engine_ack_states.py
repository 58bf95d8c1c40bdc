"""Which states acknowledge a data packet with an ACK-only packet. After
the login, for each round the client opens (command 0x301 with the round
number), the peer sends a data packet (0x300); the client has handled it
when it closes the round (0x302), and by then it must have sent exactly
the ACK-only packets --arg acks=A,B,... says for that round (1 or 0).
Then the client goes."""

from zanpeer import cmd_from_signature
from zanpeer.codec import ACK
from zanpeer.server import collect_until_closed, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

USER_ID = 0x00012345


def is_ack_only(r):
    return r.numbers == [] and r.negot_flags == [ACK]


def run(peer):
    acks = [int(a) for a in peer.args["acks"].split(",")]
    conn = peer.accept(timeout=10)
    handshake(conn)
    # The client acknowledges the handshake right behind its login, so
    # the skip must be in place before the login is read.
    conn.skip(EngineCmd.Ack)
    _, login = expect_login(conn)
    grant_login(conn, login["nick"], USER_ID)
    for round_number, expected in enumerate(acks):
        while True:
            r = conn.recv(timeout=20, what="round %d" % round_number)
            if is_ack_only(r):
                continue
            if r.numbers != [0x301] or r.get(0x301, "L")[0] != round_number:
                peer.fail("round %d: expected 0x301, got %s" % (round_number, r.summary()))
            break
        conn.send(conn.packet(commands=[cmd_from_signature(0x300, "L", round_number)]))
        seen = 0
        while True:
            r = conn.recv(timeout=20, what="the end of round %d" % round_number)
            if is_ack_only(r):
                seen += 1
                continue
            if r.numbers != [0x302]:
                peer.fail("round %d: expected its end, got %s" % (round_number, r.summary()))
            break
        if seen != expected:
            peer.fail("round %d: %d ACK-only packets, expected %d" % (round_number, seen, expected))
        peer.note("round", number=round_number, acks=seen)
    collect_until_closed(conn, timeout=20)
