"""The lobby server's side of the lobby window's life, by --arg scenario=NAME:

enter     grants the login with the permission word --arg perms=N in a room
          of 12 tables of type --arg type=N and game parameter --arg parm=TEXT;
          expects the room entry (0x00B visible, 0x00C invisible) and notes it
          with its command number; reports the member entering and the room
          initialised; then sends game messages (0x430) to tables 3 and 5 and
          two saved matches (0x447) to table 3 once the client asks (a chat
          line "games"), and a moderator's message (0x102) with markup in it
          and the marker member when it asks for one (a chat line "message");
          then notes
          every request (the leaves 0x426 among them) and the goodbye until
          the client closes.
silent    grants the login and initialises the room, notes the entry, and
          never reports the member entering, only a gag notice (0x103): the
          client's login waits until it stops; the goodbye is noted.
hold      as enter with heartbeats every second and the invisible-entry bit:
          while the client's question is open it counts six heartbeats, then
          reports a member "witness" (id 0x777), which the client can only
          see if it still polls; the entry follows the answer.
"""

from zanpeer import server
from zanpeer.codec import cmd_from_signature
from zanpeer.lobbyevents import member_entry, open_room, read_request
from zanpeer.names import EngineCmd, ServerCmd

ME = 0x1234
WITNESS = 0x777


def member(nick, user_id, status=16):
    return member_entry(nick, user_id, status)


def run(peer):
    scenario = peer.args["scenario"]
    interval = 1 if scenario == "hold" else 10
    heartbeats = []
    conn, login = server.accept_login(peer, interval=interval, heartbeats=heartbeats)
    peer.note("login", nick=login["nick"])
    if scenario not in ("enter", "hold", "silent"):
        peer.fail("unknown scenario %r" % scenario)
    perms = int(peer.args.get("perms", str(0x7FFFFFFF)))

    def heartbeats_while_asking():
        # The client asks whether to enter invisibly; while the member
        # thinks, the connection must stay alive: heartbeats keep coming.
        before = len(heartbeats)
        peer.pump(peer.end_time(30), lambda: len(heartbeats) >= before + 6, "six heartbeats during the question")
        peer.note("heartbeats", count=len(heartbeats) - before)
        conn.send(conn.packet(commands=[member("witness", WITNESS)]))

    entry = open_room(conn, ME, login["nick"], flags=perms, lobby_type=int(peer.args.get("type", "0")),
                      game_parm=peer.args.get("parm", "-fast"),
                      before_entry=heartbeats_while_asking if scenario == "hold" else None,
                      answer=scenario != "silent")
    peer.note("entered", number=entry)
    if scenario == "silent":
        conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.GagNotice, "SXL", "hush", 5, 60)]))
        for got in server.collect_until_closed(conn, 30):
            if EngineCmd.Goodbye in got.numbers:
                peer.note("goodbye")
        return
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
            except ValueError:
                peer.note("request", number=cmd.number, sig="?", items=[])
                continue
            peer.note("request", number=cmd.number, sig=sig, items=[str(i) for i in items])
            if cmd.number == ServerCmd.Chat and items and items[1] == "games":
                # Game traffic: two messages for table 3, one for table 5, in
                # this order, then one for a table without a game.
                for table, msg_id in ((3, 31), (5, 51), (3, 32), (7, 71)):
                    conn.send(conn.packet(commands=[
                        cmd_from_signature(ServerCmd.GameMessage, "B2LW", b"data%d" % msg_id, msg_id, 0, table)],
                        sender=WITNESS))
                # Saved matches for table 3: the block's length is the
                # packet's, whatever the command's last word says.
                for block, last_word in ((b"restored-block", 700), (b"short", 0)):
                    conn.send(conn.packet(commands=[
                        cmd_from_signature(ServerCmd.SavedMatch, "BAL3W", block, [1, 2], 3, 9, last_word)]))
                # Answers to table 3's match query: a kept match of two
                # players, and nothing kept (an empty list).
                for ids in ([4097, 4098], []):
                    conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.MatchQueryAnswer, "LALW", 9, ids, 3)]))
                conn.send(conn.packet(commands=[member("marker", 0x778)]))
            if cmd.number == ServerCmd.Chat and items and items[1] == "message":
                conn.send(conn.packet(commands=[cmd_from_signature(
                    ServerCmd.ServerMessage, "2SL", "mod<b>",
                    "<b>Quiet</b> & <img src=\"http://127.0.0.1:9/x.png\">", 0x999)]))
                conn.send(conn.packet(commands=[member("marker", 0x778)]))
