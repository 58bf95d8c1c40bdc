"""The lobby server's side of the table tests.

Grants the login with the permission word --arg perms=N in a room of 12
tables (tables' idle limit --arg idle=MINUTES, game parameter --arg
parm=TEXT) and
answers the entry as the room does. Then every room chat line (0x410) of
the client is a JSON order from the test:

    {"events": [{"number", "sig", "items", "sender"}, ...], "mark": N,
     "together": false}

The events are sent as the room sends them, from their senders (with
"together" in one packet, from the first one's sender, as a server that
relays an opponent's last move and echoes his leave at once); then a
member entry of id 0x7F000000 + N whose nick lists the requests the client
sent since the previous mark, in order: "425:4660,3,65535|426:4660,3".
With --arg echo=1 the seat requests (0x425 to 0x428) are also echoed back
to the client as the room echoes them to everybody. The goodbye is noted.
"""

import json

from zanpeer import server
from zanpeer.codec import cmd_from_signature
from zanpeer.lobbyevents import LOBBY_GRANT, event, from_json, member_entry, open_room, read_request
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
MARK_BASE = 0x7F000000


def run(peer):
    conn, login = server.accept_login(peer)
    perms = int(peer.args.get("perms", str(LOBBY_GRANT)))
    echo = peer.args.get("echo", "0") == "1"
    idle = int(peer.args.get("idle", "0"))

    def table_limit():
        # The tables' inactivity limit, in minutes.
        if idle:
            conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.TableLimit, "L", idle)]))

    open_room(conn, ME, login["nick"], flags=perms, game_parm=peer.args.get("parm", "-fast"),
              before_entry=table_limit)
    seen = []
    while not conn.client_closed:
        try:
            got = conn.recv(timeout=60, what="a request or an order")
        except Exception:
            break
        for cmd in got.commands:
            if cmd.number == EngineCmd.AmNowInLobby:
                continue
            if cmd.number == EngineCmd.Goodbye:
                peer.note("goodbye")
                continue
            try:
                sig, items = read_request(cmd)
            except ValueError:
                seen.append("%x:?" % cmd.number)
                continue
            if cmd.number == ServerCmd.Chat:
                order = json.loads(items[1])
                wanted_events = order.get("events", [])
                sent = [event(w["number"], w["sig"], *from_json(w["items"])) for w in wanted_events]
                if order.get("together") and sent:
                    conn.send(conn.packet(commands=sent, sender=wanted_events[0].get("sender", 0x90000000)))
                else:
                    for wanted, command in zip(wanted_events, sent):
                        conn.send(conn.packet(commands=[command], sender=wanted.get("sender", 0x90000000)))
                mark = int(order["mark"])
                conn.send(conn.packet(commands=[member_entry("|".join(seen) or "-", MARK_BASE + mark)]))
                peer.note("mark", mark=mark, requests=seen)
                seen = []
                continue
            seen.append("%x:%s" % (cmd.number, ",".join(str(i) for i in items)))
            if echo and cmd.number in (ServerCmd.Sit, ServerCmd.Unsit, ServerCmd.ThumbsUp, ServerCmd.StartGame):
                conn.send(conn.packet(commands=[event(cmd.number, sig, *items)], sender=ME))
