"""The server's side of the client role: the events both servers send every
client (room information, login grants, messages, options, status, blockers)
and what the server reads in the client's requests.

Builders return commands for `conn.packet(commands=[...])`; `SCENARIOS`
names lists of packets (each a list of commands) a script sends in order.
"""

from .codec import cmd_from_signature, cmd_simple, unpack_signature
from .names import EngineCmd, ServerCmd

SERVER_ID = 0x90000000

# What the server reads in each client request: number -> signature ("" for
# a command without items).
REQUEST_SIGNATURES = {
    EngineCmd.EnterRoom: "L", EngineCmd.EnterRoomInvisible: "L", ServerCmd.ChatOptions: "2LW",
    ServerCmd.SystemOptions: "3L", ServerCmd.FlagMessage: "2SL", ServerCmd.RoomMessage: "S",
    ServerCmd.GetIpAddy: "L", EngineCmd.Ping: "L", EngineCmd.TimeStamp: "", ServerCmd.ReInitializeLobby: "",
    EngineCmd.AmNowInLobby: "L", ServerCmd.Reannounce: "L",
}

# Marks the end of what a test sends; the script stops reading there.
END_OF_TEST = 0x7FF0


def decode_request(cmd):
    """(signature, items) of a client request as the server reads it."""
    sig = REQUEST_SIGNATURES.get(cmd.number)
    if sig is None:
        return None, None
    if sig == "":
        if cmd.shorts or cmd.longs or cmd.long64s or cmd.floats or cmd.doubles or cmd.buffers:
            return "?", None
        return "", []
    return sig, unpack_signature(cmd, sig, cmd.number)


def room_information(room_key, game_parm, friends_address, files, values1, values2,
                     tables, resource_base, friends_port, idle_minutes, default_resource_base):
    return cmd_from_signature(ServerCmd.RoomInformation, "3SAS2AL5W", room_key, game_parm, friends_address, files,
                              values1, values2, tables, resource_base, friends_port, idle_minutes,
                              default_resource_base)


def login_grant(nick, text, room, user_id, lobby_type, flags, sort_order=0, icon=0, friends_limit=0):
    return cmd_from_signature(EngineCmd.LoginGranted, "3S3L3W", nick, text, room, user_id, lobby_type, flags,
                              sort_order, icon, friends_limit)


def server_message(sender, text, flag):
    return cmd_from_signature(ServerCmd.ServerMessage, "2SL", sender, text, flag)


def flag_message(sender, text, flag):
    return cmd_from_signature(ServerCmd.FlagMessage, "2SL", sender, text, flag)


def ip_address(nick, address, flag):
    return cmd_from_signature(ServerCmd.IpAddress, "2SL", nick, address, flag)


def ping_answer(nick, flag, ms):
    return cmd_from_signature(EngineCmd.PingAnswer, "S2L", nick, flag, ms)


def chat_options(user_id, font, options):
    return cmd_from_signature(ServerCmd.ChatOptions, "2LW", user_id, font, options)


def system_options(user_id, mask, values):
    return cmd_from_signature(ServerCmd.SystemOptions, "3L", user_id, mask, values)


def status(user_id, value):
    return cmd_from_signature(ServerCmd.Status, "LW", user_id, value)


def user(nick, user_id, permits, sort_order, icon, online_status):
    return cmd_from_signature(ServerCmd.User, "S2L3W", nick, user_id, permits, sort_order, icon, online_status)


def start_lobby(user_id, state):
    return cmd_from_signature(EngineCmd.StartLobby, "LW", user_id, state)


def disconnect(text, title):
    return cmd_from_signature(EngineCmd.Disconnect, "2S", text, title)


def blockers(ids):
    return cmd_from_signature(ServerCmd.Blockers, "AL", ids)


# The test's own id in every scenario: the grant that opens each one gives it.
OWN = 0x1234
OTHER = 0x5678
FILES = ["cards.dat", "rules.dat", "deck.dat"]


def _grant(flags=0x1, room="Hearts 1"):
    return login_grant("tester", "granted-text", room, OWN, 0x200, flags, 3, 7, 40)


# name -> packets, each a list of commands. The first packet of most of them
# grants the login so the own id is known.
SCENARIOS = {
    "grant": [[_grant(0x3)]],
    # Logged in and shown in the room, as the lobby server does after a grant.
    "logged-in": [[_grant(0x3)], [start_lobby(OWN, 16)]],
    "grant-unnamed": [[login_grant("tester", "x", None, OWN, 0, 0x1)]],
    "grant-long-text": [[login_grant("tester", "0123456789ABCDEFGHIJ", "R", OWN, 0, 0x1)]],
    "denied": [[login_grant("tester", "", "", OWN, 0, 0)]],
    "logging-out": [[login_grant("tester", "Bye now", "", OWN, 0, 2)]],
    "log-in-again": [[login_grant("tester", "", "", OWN, 0, 4)]],
    "room-information": [[_grant()], [room_information("key-1", "-cards -noblock", "friends.example", FILES,
                                                        [11, 12, 13], [21, 22], 25, 900, 4001, 15, 901)]],
    "room-information-no-address": [[_grant()], [room_information("k", "p", None, ["a.dat"], [1], [2],
                                                                   1, 2, 3, 1, 4)]],
    "server-message": [[_grant()], [server_message("Admin", "Hello all", 1), server_message(None, "Quiet", 0)]],
    "flag-message": [[_grant()], [flag_message("Mod", "Behave", 1), flag_message("Mod", "Again", 0)]],
    "ip-address": [[_grant()], [ip_address("Ann", "10.1.2.3", 1), ip_address("Bob", "10.9.9.9", 0)]],
    "ping": [[_grant()], [ping_answer("Ann", 1, 123), ping_answer("Bob", 0, 7)]],
    "long-title": [[_grant()], [server_message("S" * 600, "T" * 600, 1),
                                ip_address("N" * 100, "1.2.3.4", 1)]],
    "options": [[_grant()], [chat_options(OTHER, 0xFF00FF, 3), system_options(OWN, 0x100, 0x100),
                             system_options(OTHER, 0x1, 0x1)]],
    "status": [[_grant()], [status(OWN, 17), status(OTHER, 18)]],
    "user": [[_grant()], [user("Zed", OTHER, 0x9, 4, 12, 16)]],
    "start-lobby": [[_grant()], [start_lobby(OWN, 16), start_lobby(OTHER, 16)]],
    "start-lobby-bad-state": [[_grant()], [start_lobby(OWN, 0)]],
    "disconnect": [[_grant()], [disconnect("Server going down", "Notice")]],
    "disconnect-bare": [[_grant()], [cmd_simple(EngineCmd.Disconnect)]],
    "disconnect-text-only": [[_grant()], [cmd_from_signature(EngineCmd.Disconnect, "S", "Room closed")]],
    "id-in-use": [[_grant()], [cmd_simple(EngineCmd.IdInUse)]],
    "blockers": [[_grant()], [blockers([OTHER, 0x9999])]],
    "blockers-empty": [[_grant()], [blockers([])]],
    "blockers-staff": [[_grant(0x401)], [blockers([OTHER])]],
    "friend-count-and-limits": [[_grant()], [cmd_from_signature(ServerCmd.FriendCount, "L", 57),
                                             cmd_from_signature(ServerCmd.FriendsLimit, "2L", OWN, 0x10064),
                                             cmd_from_signature(ServerCmd.FriendsLimit, "2L", OTHER, 9),
                                             cmd_from_signature(ServerCmd.TableLimit, "L", 30)]],
    "table-limit-overflow": [[_grant()], [cmd_from_signature(ServerCmd.TableLimit, "L", 30)],
                             [cmd_from_signature(ServerCmd.TableLimit, "L", 0x7FFFFFFF)]],
    "friends-server-restarted": [[_grant()], [start_lobby(OWN, 16), cmd_simple(ServerCmd.FriendsServerRestarted)]],
}


# Sent after every scenario: the client reports it (Msg_LobbyInitialized),
# so a test knows everything before it has been handled.
FENCE = ServerCmd.LobbyInitialized


def send_scenario(conn, name):
    for commands in SCENARIOS[name] + [[cmd_simple(FENCE)]]:
        conn.send(conn.packet(commands=commands))
