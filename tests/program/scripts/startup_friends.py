"""The friends server's side of the program's start-up, by --arg scenario=NAME:

grant     the login is granted and the room information follows, so the
          friends window counts as logged in; the connection then stays up
          (heartbeats answered) until the program closes it at shut-down.
refuse    the login is answered with a disconnect, as for a wrong password;
          the program stops its connection.
silent    the handshake completes and the login is never answered; the
          program gives up or shuts down and closes the connection.
drop      as grant, but when the client asks for a status of its own (0x201)
          the server disconnects it (command 16) and tells "dropped": the
          friends connection is gone while the program goes on.
broadcast as grant, with the rights to broadcast, the member's presence and
          one friend (0x51, online) in the group "Pals"; grants every broadcast asked
          for (0x872, noted "asked") and notes each line the client then sends
          (0x811, noted "line" with its address type, destination, group list
          and text, and told as "line N") until the client closes."""

from zanpeer import server
from zanpeer.clientevents import room_information, start_lobby
from zanpeer.codec import cmd_from_signature
from zanpeer.friendsevents import FRIENDS_GRANT, event, grant_friends_login, read_request
from zanpeer.names import EngineCmd, ServerCmd

# The rights to broadcast: to friends and groups, and to everyone.
BROADCASTS = 0x100 | 0x8000000

ME = 0x1234


def run(peer):
    scenario = peer.args["scenario"]
    conn, login = server.accept_login(peer)
    peer.note("login", nick=login["nick"], password=login["password"])
    if scenario in ("grant", "drop"):
        grant_friends_login(conn, ME, nick=login["nick"], text="Welcome")
        conn.send(conn.packet(commands=[room_information("key", "", "", [], [], [], 0, 0, 0, 0, 0)]))
        if scenario == "drop":
            # The member's presence: without it the client asks for no status.
            conn.send(conn.packet(commands=[start_lobby(ME, 16)]))
            while ServerCmd.Status not in conn.recv(timeout=120, what="a status of the client's own").numbers:
                pass
            conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S",
                                                               "Server going down", "Logging Out")]))
            peer.note("dropped")
            peer.tell("dropped")
    elif scenario == "broadcast":
        grant_friends_login(conn, ME, nick=login["nick"], text="Welcome", flags=FRIENDS_GRANT | BROADCASTS)
        conn.send(conn.packet(commands=[room_information("key", "", "", [], [], [], 0, 0, 0, 0, 0)]))
        conn.send(conn.packet(commands=[start_lobby(ME, 16)]))
        conn.send(conn.packet(commands=[event(ServerCmd.FriendAdded, "Pat", "Pals", ME, 0x51, 0x1, 16, 0, 7)]))
        # The friend's presence, as the server reports it after the roster:
        # the roster's groups are rebuilt from it.
        conn.send(conn.packet(commands=[event(ServerCmd.FriendStatus, 0x51, 16)]))
        lines = 0
        while not conn.client_closed:
            try:
                got = conn.recv(timeout=120, what="a broadcast request or line")
            except Exception as problem:
                if not conn.client_closed:
                    peer.fail("while waiting for a broadcast: %s" % problem)
                break
            for cmd in got.commands:
                if cmd.number == ServerCmd.Broadcast:
                    text, kind = got.get(ServerCmd.Broadcast, "SL")
                    peer.note("asked", broadcast=kind, group=text)
                    conn.send(conn.packet(commands=[event(ServerCmd.BroadcastGranted, text, kind)]))
                elif cmd.number == ServerCmd.FriendsChat:
                    _, items = read_request(cmd)
                    packet = got.packet
                    peer.note("line", addressType=packet.addr_type, dest=packet.dest, groups=list(packet.groups or []),
                              line=items[1])
                    lines += 1
                    peer.tell("line %d" % lines)
        return
    elif scenario == "refuse":
        conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S", "Invalid password",
                                                           "Logging Out")]))
    elif scenario != "silent":
        peer.fail("unknown scenario %r" % scenario)
    conn.expect_closed(timeout=120)
