"""A lobby server that boots the member from the room.

1. Logs the client in, grants the lobby and starts it online.
2. At the client's marker 0x7FE8 sends the disconnect (command 16 with its
   text and title) and closes the connection, as a server that boots a
   member does: its last word, then the line goes.
The script then ends; what the client makes of the disconnect, and that it
does not come back, the test sees in the client.
"""

from zanpeer import cmd_from_signature
from zanpeer.lobbyevents import start_online
from zanpeer.names import EngineCmd

ME = 0x1234
BOOT = 0x7FE8
TEXT = "You were removed from the room by a moderator."
TITLE = "Booted"


def run(peer):
    conn = peer.accept(timeout=10)
    start_online(conn, ME)
    while conn.recv(timeout=20, what="the client's marker to boot it").numbers != [BOOT]:
        pass
    conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S", TEXT, TITLE)]))
    conn.close()
    peer.note("booted")
