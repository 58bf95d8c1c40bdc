"""The lobby server's side of the lobby role's loopback tests: the lobby
login and room initialisation, the lobby events built with the peer's own
codec from their signatures, and the reading of the lobby requests a client
sends.

Signatures are written down here from the protocol's command list, never
taken from the client's code.
"""

import json

from .clientevents import login_grant, room_information, start_lobby
from .codec import cmd_from_signature, cmd_simple, unpack_signature
from .names import ConnectionStates, EngineCmd, ServerCmd
from .server import expect_login, handshake

SERVER_ID = 0x90000000

# Requests a lobby client sends, by command number ("" has no items).
REQUESTS = {
    ServerCmd.Chat: "2SX2LW", ServerCmd.TableChat: "2SX2L2W", ServerCmd.UserSound: "2SX2L2W",
    ServerCmd.GameMessage: "B2LW", ServerCmd.Sit: "L2W", ServerCmd.Unsit: "LW", ServerCmd.ThumbsUp: "L2W",
    ServerCmd.StartGame: "L2W", ServerCmd.Options: "L3W", ServerCmd.TableBoot: "LW",
    ServerCmd.TableChatLength: "3L", ServerCmd.Chair: "2LW", ServerCmd.Score: "SW",
    ServerCmd.ReportResult: "SW", ServerCmd.RequestResults: "", ServerCmd.MovePlayer: "3L",
    ServerCmd.GetRandomNumbers: "3L", ServerCmd.CallDatabase: "S2LW", ServerCmd.MatchStart: "AL2W",
    ServerCmd.MatchCancelled: "ALW", ServerCmd.MatchFinished: "AL2WAW", ServerCmd.MatchComplete: "AL2WAW",
    ServerCmd.MatchSave: "BAL3W", ServerCmd.MatchRestore: "ALW", ServerCmd.MatchQuery: "LW",
    ServerCmd.ClearChat: "S", ServerCmd.SetGreet: "S", ServerCmd.UnSetGreet: "", ServerCmd.SilenceRoom: "",
    ServerCmd.UnSilenceRoom: "", EngineCmd.TimeStamp: "", ServerCmd.GagUser: "2SL", ServerCmd.BootUser: "2SL",
    ServerCmd.FriendsGagUser: "2SL", ServerCmd.GetIpAddy: "L", EngineCmd.Ping: "L", ServerCmd.BanNick: "2S",
    ServerCmd.SetPlayerLevel: "SL3W", ServerCmd.SetEventIcon: "SL", ServerCmd.SetEventFlag: "SL",
    ServerCmd.EventIconCount: "", ServerCmd.RestoreAllIcons: "L", ServerCmd.RestoreBefore: "S",
    ServerCmd.RestoreSince: "S", ServerCmd.RestoreFlags: "", ServerCmd.Promote: "2S",
    ServerCmd.SetWinnerType: "2S", ServerCmd.GetPlayerLevel: "S", ServerCmd.GetMaxFriends: "S",
    ServerCmd.SetMaxFriends: "SL", ServerCmd.DovraneSpeak: "S", ServerCmd.PlayerMessage: "SW",
    ServerCmd.TableGag: "2L", ServerCmd.WhereIs: "SL", ServerCmd.AskRatings: "SL", ServerCmd.MoveNode: "L2W",
    ServerCmd.LobbyType: "L", ServerCmd.AddFriend: "2S", ServerCmd.RemoveFriend: "S",
    ServerCmd.RemoveFriendId: "L", ServerCmd.Block: "S", ServerCmd.UnBlock: "S", ServerCmd.Ignore: "S",
    ServerCmd.UnIgnore: "S", EngineCmd.GetDirectory: "S2L", EngineCmd.DeleteFile: "S2L",
}

# Bits of a lobby login grant that lets a member do everything but the top
# bit, so each test row chooses its own permission word.
LOBBY_GRANT = 0x7FFFFFFF
# An ordinary member's word: every right but entering invisibly (0x40000000),
# which makes the client ask the member before it enters.
MEMBER_GRANT = LOBBY_GRANT & ~0x40000000


def from_json(items):
    """Items as a test writes them in JSON (byte buffers as {"b": hex})
    turned into what cmd_from_signature takes."""
    out = []
    for item in items:
        if isinstance(item, dict) and "b" in item:
            out.append(bytes.fromhex(item["b"]))
        else:
            out.append(item)
    return out


def to_json(items):
    """Items of a decoded command in a form JSON carries (bytes as {"b": hex})."""
    out = []
    for item in items:
        if isinstance(item, (bytes, bytearray)):
            out.append({"b": bytes(item).hex()})
        elif isinstance(item, list):
            out.append(to_json(item))
        else:
            out.append(item)
    return out


def event(number, sig, *items):
    """One lobby server command with its items in signature order."""
    return cmd_from_signature(number, sig, *items) if sig else cmd_simple(number)


def read_request(cmd):
    """(signature, items) of one lobby request as the server reads it; a
    shape that does not fit raises ValueError."""
    sig = REQUESTS.get(cmd.number)
    if sig is None:
        raise ValueError("0x%x is not a lobby request" % cmd.number)
    if sig == "":
        if cmd != cmd_simple(cmd.number):
            raise ValueError("0x%x should carry no items: %r" % (cmd.number, cmd))
        return sig, []
    return sig, unpack_signature(cmd, sig, cmd.number)


def describe_packet(received):
    """A client packet as JSON text: where it went and each command read by
    its signature (a command the server cannot read is named with an error)."""
    packet = received.packet
    commands = []
    for cmd in received.commands:
        try:
            sig, items = read_request(cmd)
            commands.append({"number": cmd.number, "sig": sig, "items": to_json(items)})
        except ValueError as problem:
            commands.append({"number": cmd.number, "error": str(problem)})
    return {"dest": packet.dest, "addrType": packet.addr_type, "commands": commands}


def grant_lobby_login(conn, own_id, nick="me", flags=LOBBY_GRANT, lobby_type=0, sort_order=3, icon=3,
                      grant_text="grant"):
    """Answers a login as the lobby server grants it (command 10); its
    second text is the member's address text."""
    conn.send(conn.packet(commands=[login_grant(nick, grant_text, "Lobby 1", own_id, lobby_type, flags,
                                                sort_order, icon, 100)]))


def initialise_room(conn, tables, idle_minutes=0, game_parm="-fast"):
    """The room information a lobby server sends after the grant: no game
    files, `tables` tables, the idle limit in minutes."""
    conn.send(conn.packet(commands=[room_information("KEY", game_parm, "127.0.0.1", [], [], [],
                                                     tables, 1, 1999, idle_minutes, 1)]))


def start_online(conn, own_id, tables=20, date=None, grant_text="grant"):
    """The opening of the lobby role's loopback scripts: the handshake (the
    server's time `date`, the machine's when None), the login read and
    granted, the room initialised with `tables` tables and the lobby
    started with the member online (15). Heartbeats and their answers are
    left to the engine from the handshake on."""
    handshake(conn, date=date)
    conn.skip(EngineCmd.Heartbeat, EngineCmd.Ack)
    expect_login(conn)
    grant_lobby_login(conn, own_id, grant_text=grant_text)
    initialise_room(conn, tables)
    conn.send(conn.packet(commands=[start_lobby(own_id, ConnectionStates.Status_Online)]))


def event_from_json(text):
    """(command, sender, addr_type, date) from a test's JSON request for one
    event: {"number", "sig", "items", "sender", "addrType", "date"}."""
    wanted = json.loads(text)
    cmd = event(wanted["number"], wanted["sig"], *from_json(wanted["items"]))
    return cmd, wanted["sender"], wanted.get("addrType", 0), wanted.get("date")


def member_entry(nick, user_id, status=16, table_data=b""):
    """A member entering the room (0x403), with his seats as table data."""
    return cmd_from_signature(ServerCmd.UserEntered, "BS3L4W", table_data, nick, user_id, 0x7FFFFFFF, 0, 3, 3,
                              status, 0)


def open_room(conn, own_id, nick, flags=LOBBY_GRANT, lobby_type=0, tables=12, game_parm="-fast",
              idle_minutes=0, before_entry=None, answer=True, timeout=30):
    """The opening every lobby script shares: grants the login, initialises
    the room, runs `before_entry` (while the client may still be asking its
    member), waits for the room entry and answers it as the room does: the
    lobby started, the member himself entering, the room all there. Returns
    the entry's command number (0x00B visible, 0x00C invisible). With
    answer False the room stays silent after the entry."""
    grant_lobby_login(conn, own_id, nick=nick, flags=flags, lobby_type=lobby_type)
    initialise_room(conn, tables, idle_minutes=idle_minutes, game_parm=game_parm)
    if before_entry is not None:
        before_entry()
    entry_numbers = (EngineCmd.EnterRoom, EngineCmd.EnterRoomInvisible)
    entry = conn.expect(where=lambda r: r.numbers and r.numbers[0] in entry_numbers, timeout=timeout)
    if not answer:
        return entry.numbers[0]
    conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.StartLobby, "LW", own_id, 16)]))
    conn.send(conn.packet(commands=[member_entry(nick, own_id)]))
    conn.send(conn.packet(commands=[cmd_simple(ServerCmd.LobbyInitialized)]))
    return entry.numbers[0]
