"""The server's side of a client window's session, by --arg scenario=NAME:

session   grant, a server message, "lobby initialised" (the window must
          answer with "am now in lobby"), then a disconnect.
close     grant, then the member's level without the right to use the
          server: the lobby role asks the window to close.
modal     grant, then two server messages a second apart and a disconnect,
          then "SENT" on the peer's output (the window opens a modal box on
          the first, inside its poll, and the test keeps it open until it
          reads that line).
stop      grant, then one packet of two server messages (the window stops
          its communications on the first, inside its poll).

Every scenario ends when the client closes the connection."""

import time

from zanpeer import cmd_from_signature, cmd_simple, server
from zanpeer.names import EngineCmd, ServerCmd

OWN = 0x1234


def message(sender, text):
    return cmd_from_signature(ServerCmd.ServerMessage, "2SL", sender, text, 1)


def run(peer):
    scenario = peer.args["scenario"]
    conn, login = server.accept_login(peer)
    peer.note("login", machineId=login["machineId"], fold=login["fold"])
    server.grant_login(conn, login["nick"], OWN, grant=3, room="Room 7")
    peer.sleep(0.5)

    if scenario == "session":
        conn.send(conn.packet(commands=[message("Sysop", "Tables close at noon")]))
        peer.sleep(0.5)
        conn.send(conn.packet(commands=[cmd_simple(ServerCmd.LobbyInitialized)]))
        got = conn.expect(commands=[EngineCmd.AmNowInLobby], timeout=10)
        (own_id,) = got.get(EngineCmd.AmNowInLobby, "L")
        peer.note("in-lobby", id=own_id)
        conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S", "Server going down",
                                                           "Maintenance")]))
    elif scenario == "close":
        conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.PlayerLevel, "S2L3W", login["nick"], OWN,
                                                           0x2, 1, 2, 3)]))
    elif scenario == "modal":
        conn.send(conn.packet(commands=[message("Sysop", "first")]))
        peer.sleep(1.0)
        conn.send(conn.packet(commands=[message("Sysop", "second")]))
        peer.sleep(1.0)
        conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S", "bye", "Going")]))
        peer.tell("SENT")
    elif scenario == "stop":
        conn.send(conn.packet(commands=[message("Sysop", "stop"), message("Sysop", "after")]))
    else:
        peer.fail("unknown scenario %r" % scenario)
    conn.expect_closed(timeout=20)
