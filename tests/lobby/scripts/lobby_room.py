"""The lobby server's side of entering a room, by --arg scenario=NAME:

enter     grants the login, initialises a room of 12 tables of type
          --arg type=N, expects the visible room entry (0x00B) and reports the
          first member entering: the client counts as logged in; then the
          room is initialised. Then notes the client saying it is in the lobby
          and each request the test sends, answering each with a server
          message "request 0xNNN", until the client closes the connection.
refuse    answers the login with a disconnect: the client gives up.
hold      grants the login and initialises the room, but never takes the
          member in; notes and tells "held", then waits for the client to close the
          connection and notes "closed".
drop      grants the login, initialises the room and takes the room entry,
          then drops the connection and goes: nothing listens on the port
          any more; notes "dropped"."""

from zanpeer import server
from zanpeer.clientevents import server_message
from zanpeer.codec import cmd_from_signature
from zanpeer.lobbyevents import MEMBER_GRANT, grant_lobby_login, initialise_room, open_room, read_request
from zanpeer.names import EngineCmd

ME = 0x1234


def run(peer):
    scenario = peer.args["scenario"]
    conn, login = server.accept_login(peer)
    peer.note("login", nick=login["nick"], password=login["password"])
    if scenario == "refuse":
        conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.Disconnect, "2S", "Bad password", "Logging Out")]))
        conn.expect_closed(timeout=30)
        return
    if scenario not in ("enter", "hold", "drop"):
        peer.fail("unknown scenario %r" % scenario)
    if scenario == "drop":
        open_room(conn, ME, login["nick"], flags=MEMBER_GRANT, lobby_type=int(peer.args.get("type", "0")),
                  answer=False, timeout=10)
        conn.close()
        peer.note("dropped")
        return
    if scenario == "hold":
        grant_lobby_login(conn, ME, nick=login["nick"], flags=MEMBER_GRANT, lobby_type=int(peer.args.get("type", "0")))
        initialise_room(conn, 12, game_parm="-fast -nokibitzing")
        peer.note("held")
        peer.tell("held")
        conn.expect_closed(timeout=60)
        peer.note("closed")
        return
    # An ordinary member: every right but entering invisibly, so the client
    # enters without asking. The room starts the lobby for the member,
    # online, reports him and says it is all there.
    entry = open_room(conn, ME, login["nick"], flags=MEMBER_GRANT, lobby_type=int(peer.args.get("type", "0")),
                      game_parm="-fast -nokibitzing", timeout=10)
    if entry != EngineCmd.EnterRoom:
        peer.fail("entered with 0x%X, not visibly" % entry)
    peer.note("entered")
    while not conn.client_closed:
        try:
            got = conn.recv(timeout=30, what="a request")
        except Exception:
            break
        for cmd in got.commands:
            if cmd.number == EngineCmd.AmNowInLobby:
                peer.note("in-lobby")
                continue
            if cmd.number == EngineCmd.Goodbye:
                peer.note("goodbye")
                continue
            try:
                sig, items = read_request(cmd)
                peer.note("request", number=cmd.number, sig=sig, items=[str(i) for i in items])
            except ValueError:
                peer.note("request", number=cmd.number, sig="?", items=[])
            # Tells the test the request is here (it reaches the page as a box).
            conn.send(conn.packet(commands=[server_message("Sysop", "request 0x%X" % cmd.number, 0)]))
