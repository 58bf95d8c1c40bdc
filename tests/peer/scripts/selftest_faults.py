"""Loopback self-test: the peer damages its own packets on request."""

from zanpeer import WRONG, cmd_from_signature, cmd_simple
from zanpeer.names import EngineCmd


def run(peer):
    conn = peer.accept(timeout=5)
    conn.key = int(peer.args.get("key", "0"), 0)
    conn.expect(commands=[EngineCmd.Heartbeat])
    body = cmd_from_signature(0x500, "SL", "payload", 1)
    conn.corrupt_next(byte=80)                  # in the body
    conn.send(conn.packet(commands=[body]))
    conn.corrupt_next(byte=16)                  # the sender id, digested
    conn.send(conn.packet(commands=[body]))
    conn.break_next(last_crc=WRONG)
    conn.send(conn.packet(commands=[body]))
    conn.break_next(pac_num=WRONG, sig_ack=WRONG)
    conn.send(conn.packet(commands=[body]))
    conn.send(conn.packet(commands=[cmd_simple(0x501)]))
    conn.expect_closed(timeout=5)
