"""The lobby server's side of the lobby role's loopback test.

1. Answers the client's hello, reads its login, grants it (command 10,
   with --arg granttext=TEXT as the member's address text), initialises the room (0x101) with --arg tables=N tables and starts the
   lobby (15) in the online state.
2. Collects the lobby requests the client sends; at each row marker
   (0x7FE1, L row) answers with what it read since the last marker
   (0x7FE3, SL: JSON list of packets, row), each command read with the
   peer's own signature table.
3. At each event marker (0x7FE2, S: JSON {number, sig, items, sender,
   addrType, date}) sends that event as the lobby server would, from that
   sender, then 0x7FE4 so the client knows it has had it.
4. Stops at 0x7FE5.
"""

import json

from zanpeer import cmd_from_signature, cmd_simple
from zanpeer.lobbyevents import describe_packet, event_from_json, start_online

ME = 0x1234
# The tests' fixed clock: told as the server's time, dates read as written.
NOW = 1765500000
ROW_END = 0x7FE1
SEND_EVENT = 0x7FE2
REPLY = 0x7FE3
EVENT_DONE = 0x7FE4
BYE = 0x7FE5


def run(peer):
    conn = peer.accept(timeout=10)
    start_online(conn, ME, int(peer.args.get("tables", "20")), date=NOW,
                 grant_text=peer.args.get("granttext", "grant"))
    pending = []
    while True:
        got = conn.recv(timeout=20, what="a lobby request or a test marker")
        if not got.commands:
            continue
        if got.numbers == [ROW_END]:
            (row,) = got.get(ROW_END, "L")
            conn.send(conn.packet(commands=[cmd_from_signature(REPLY, "SL", json.dumps(pending), row)]))
            pending = []
        elif got.numbers == [SEND_EVENT]:
            (text,) = got.get(SEND_EVENT, "S")
            cmd, sender, addr_type, date = event_from_json(text)
            fields = {"sender": sender, "addr_type": addr_type}
            if date is not None:
                fields["date"] = date
            conn.send(conn.packet(commands=[cmd], **fields))
            conn.send(conn.packet(commands=[cmd_simple(EVENT_DONE)]))
        elif got.numbers == [BYE]:
            return
        else:
            pending.append(describe_packet(got))
