"""The friends server's side of the friends role's loopback tests: the
events it sends, built with the peer's own codec from their signatures, and
checks of the friends requests a client sends it.

Signatures are written down here from the protocol's command list, never
taken from the client's code.
"""

from .codec import cmd_from_signature, cmd_simple, unpack_signature
from .names import EngineCmd, ServerCmd

SERVER_ID = 0x90000000

# Requests a friends client sends, by command number ("" has no items).
REQUESTS = {
    ServerCmd.Status: "LW", ServerCmd.WhereIs: "SL", ServerCmd.FriendsChat: "2SX3L2W",
    ServerCmd.LeaveChat: "2LW", ServerCmd.Add2Convo: "SLW", ServerCmd.Convo2Chat: "2L",
    ServerCmd.ChatLength: "3L", ServerCmd.ConferenceStart: "L", ServerCmd.ConferenceEnd: "",
    ServerCmd.AddFriend: "2S", ServerCmd.RemoveFriend: "S", ServerCmd.RemoveFriendId: "L",
    ServerCmd.Block: "S", ServerCmd.UnBlock: "S", ServerCmd.BlockId: "L", ServerCmd.UnBlockId: "L",
    ServerCmd.Ignore: "S", ServerCmd.UnIgnore: "S", ServerCmd.IgnoreId: "L", ServerCmd.UnIgnoreId: "L",
    ServerCmd.Talk2Id: "L", ServerCmd.Broadcast: "SL", ServerCmd.Talk2Nick: "S", ServerCmd.RequestStatus: "L",
    ServerCmd.RequestUserInfo: "2L", ServerCmd.DeleteAll: "2L", ServerCmd.BatchStart: "",
    ServerCmd.BatchEnd: "",
}

# Events the friends server sends, by command number.
EVENTS = {
    EngineCmd.LoginGranted: "3S3L3W", EngineCmd.UserExited: "SL", EngineCmd.UserReconnected: "L",
    ServerCmd.GagNotice: "SXL", ServerCmd.PlayerLevel: "S2L3W", ServerCmd.FriendCount: "L",
    ServerCmd.FriendsChat: "2SX3L2W", ServerCmd.LeaveChat: "2LW", ServerCmd.AddedToConvo: "S3L3W",
    ServerCmd.ChatBecameConvo: "S3L2W", ServerCmd.ChatLength: "3L", ServerCmd.FriendAdded: "2S3L3W",
    ServerCmd.FriendRemoved: "2L", ServerCmd.Blocked: "S3L3W", ServerCmd.Unblocked: "2L",
    ServerCmd.Ignored: "S3L3W", ServerCmd.Unignored: "2L", ServerCmd.TalkGranted: "SL3W",
    ServerCmd.BroadcastGranted: "SL", ServerCmd.FriendStatus: "LW", ServerCmd.UserInfoForAdd: "S3L2W",
}

# Bits of a friends login grant: friends requests (required for a friends
# login), private chat, where-is and conferences, and the server at all.
FRIENDS_GRANT = 0x10 | 0x20 | 0x80 | 0x1


def event(number, *items):
    """One friends server command with its items in signature order."""
    sig = EVENTS[number]
    return cmd_from_signature(number, sig, *items) if sig else cmd_simple(number)


def grant_friends_login(conn, own_id, nick="me", text="grant", name="Friends", lobby_type=0,
                        flags=FRIENDS_GRANT, sort_order=3, icon=4, friends_limit=100):
    """Answers a login as the friends server grants it (command 10)."""
    conn.send(conn.packet(commands=[event(EngineCmd.LoginGranted, nick, text, name, own_id, lobby_type, flags,
                                          sort_order, icon, friends_limit)]))


def read_request(cmd):
    """(number, items) of one client request; a mismatching shape raises."""
    sig = REQUESTS.get(cmd.number)
    if sig is None:
        raise ValueError("0x%x is not a friends request" % cmd.number)
    if sig == "":
        if cmd != cmd_simple(cmd.number):
            raise ValueError("0x%x should carry no items: %r" % (cmd.number, cmd))
        return cmd.number, []
    return cmd.number, unpack_signature(cmd, sig, cmd.number)


def check_packet(peer, received, dest, addr_type, commands):
    """The packet must go to dest with addr_type and hold exactly these
    commands: a list of (number, items) with items in signature order."""
    packet = received.packet
    where = "packet %s" % [("0x%x" % n) for n in received.numbers]
    if packet.dest != dest or packet.addr_type != addr_type:
        peer.fail("%s: addressed to 0x%x/0x%x, expected 0x%x/0x%x"
                  % (where, packet.dest, packet.addr_type, dest, addr_type))
    got = []
    for cmd in received.commands:
        try:
            got.append(read_request(cmd))
        except ValueError as problem:
            peer.fail("%s: %s" % (where, problem))
    expected = [(number, list(items)) for number, items in commands]
    if got != expected:
        peer.fail("%s: got %r, expected %r" % (where, got, expected))


def expect_request(conn, dest, addr_type, commands, timeout=5, groups=None):
    """Waits for the next packet that carries commands (a bare
    acknowledgement is the engine's business) and checks it as check_packet
    does; with `groups`, also the group list it carries."""
    while True:
        received = conn.recv(timeout=timeout, what="request %s" % [("0x%x" % n) for n, _ in commands])
        if received.commands:
            break
    check_packet(conn.peer, received, dest, addr_type, commands)
    if groups is not None and list(received.packet.groups or []) != list(groups):
        conn.peer.fail("packet %s: group list %r, expected %r"
                       % ([("0x%x" % n) for n in received.numbers], received.packet.groups, groups))
    return received
