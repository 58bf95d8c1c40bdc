"""The server's side of one client-role test: it sends the events of a
scenario (--arg scenario=NAME, optional), then reads the client's packets
and notes every request in them the way the server reads it, until the
test's end marker arrives or the client goes (a refused login closes).
Test markers are answered at once."""

from zanpeer import ScriptFailure, server
from zanpeer.clientevents import END_OF_TEST, decode_request, send_scenario
from zanpeer.names import EngineCmd


def run(peer):
    conn = peer.accept(timeout=5)
    # Heartbeats and their answers are the engine's business, not the test's.
    conn.skip(EngineCmd.Heartbeat, EngineCmd.Ack)
    server.answer_marks(conn)
    scenario = peer.args.get("scenario")
    if scenario:
        send_scenario(conn, scenario)
    while True:
        try:
            got = conn.recv(timeout=10, what="the client's requests")
        except ScriptFailure:
            if conn.client_closed:
                peer.note("client-closed")
                return
            raise
        done = False
        for cmd in got.commands:
            if cmd.number == END_OF_TEST:
                done = True
                continue
            sig, items = decode_request(cmd)
            peer.note("request", number=cmd.number, sig=sig, items=items,
                      dest=got.header.get("dest"), addrType=got.header.get("addrType"))
        if done:
            break
    conn.expect_closed(timeout=10)
