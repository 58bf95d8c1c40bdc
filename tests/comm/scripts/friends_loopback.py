"""The friends server's side of the friends role's loopback test.

1. Answers the client's hello with the test's date as its time, reads its
   login, grants it (command 10) and gives the member a presence (15).
2. Reads every friends request the client then sends, in the test's order,
   and checks each packet's address and commands with the peer's own codec.
3. Sends one of each friends event; the client reports them to its window.
4. Waits for the client to leave.

--arg date=N: the date the client stamps into its chat lines.
"""

from zanpeer.clientevents import start_lobby
from zanpeer.friendsevents import SERVER_ID, event, expect_request, grant_friends_login
from zanpeer.server import expect_login, handshake
from zanpeer.names import Address, EngineCmd, ServerCmd

ME = 0x1234
ONLINE = 16


def run(peer):
    conn = peer.accept(timeout=30)
    date = int(peer.args["date"])
    handshake(conn, date=date)
    # Heartbeats and their answers are the engine's business, not the test's.
    conn.skip(EngineCmd.Heartbeat, EngineCmd.Ack)
    expect_login(conn)
    grant_friends_login(conn, ME, nick="me", sort_order=3, icon=4, friends_limit=100)
    # A logged-in member gets a presence; broadcasts to a kind or a status
    # go only to slots that have one.
    conn.send(conn.packet(commands=[start_lobby(ME, ONLINE)]))

    def server(*commands):
        expect_request(conn, SERVER_ID, Address.One, list(commands))

    # Chats and conferences.
    expect_request(conn, 0x37, Address.One, [(ServerCmd.FriendsChat, ["me", "hi", date, 0x37, ME, 0xF00, 3, 4])])
    expect_request(conn, 0, Address.GroupList, [(ServerCmd.FriendsChat, ["me", "all", date, 0, ME, 7, 3, 4])],
                   groups=[0x37, 0x38])
    server((ServerCmd.Add2Convo, ["bob", 0x99, 4]))
    server((ServerCmd.Talk2Id, [7]))
    server((ServerCmd.Talk2Nick, ["bob"]))
    server((ServerCmd.Broadcast, ["news", 5]))
    server((ServerCmd.Talk2Id, [7]))
    server((ServerCmd.Talk2Id, [7]), (ServerCmd.Add2Convo, ["bob", 7, 0]))
    server((ServerCmd.ConferenceStart, [7]), (ServerCmd.Talk2Id, [7]), (ServerCmd.Add2Convo, ["bob", 7, 0]),
           (ServerCmd.Add2Convo, ["carl", 7, 0]), (ServerCmd.ConferenceEnd, []))
    server((ServerCmd.Convo2Chat, [1, 2]))
    expect_request(conn, 0x99, Address.Conversation, [(ServerCmd.LeaveChat, [ME, 0x99, 4])])
    expect_request(conn, 0x99, Address.Conversation, [(ServerCmd.ChatLength, [0x99, ME, 120])])

    # Status and information.
    expect_request(conn, ME, Address.Status, [(ServerCmd.Status, [ME, 17])])
    expect_request(conn, ME, Address.StatusUpstream, [(ServerCmd.Status, [ME, 17])])
    server((ServerCmd.RequestStatus, [7]))
    server((ServerCmd.RequestUserInfo, [1, 2]))
    server((ServerCmd.WhereIs, ["bob", ME]))

    # Lists.
    server((ServerCmd.AddFriend, ["bob", "Pals"]))
    server((ServerCmd.RemoveFriendId, [7]))
    server((ServerCmd.Block, ["bob"]))
    server((ServerCmd.BlockId, [7]))
    server((ServerCmd.UnBlockId, [7]))
    server((ServerCmd.Ignore, ["bob"]))
    server((ServerCmd.IgnoreId, [7]))
    server((ServerCmd.UnIgnoreId, [7]))
    server((ServerCmd.DeleteAll, [ME, 1]))
    server((ServerCmd.DeleteAll, [ME, 2]))
    server((ServerCmd.DeleteAll, [ME, 4]))
    server((ServerCmd.BatchStart, []), *[(ServerCmd.RemoveFriendId, [0x100 + i]) for i in range(25)])
    server((ServerCmd.RemoveFriendId, [0x119]), (ServerCmd.BatchEnd, []))
    # Boundaries: no ids; 25 ids, then the end alone; 50 ids, then the end alone.
    server((ServerCmd.BatchStart, []), (ServerCmd.BatchEnd, []))
    for count in (25, 50):
        ids = [(ServerCmd.RemoveFriendId, [0x200 + i]) for i in range(count)]
        server((ServerCmd.BatchStart, []), *ids[:25])
        if count > 25:
            server(*ids[25:])
        server((ServerCmd.BatchEnd, []))

    # The import fixture, in its three packets.
    server((ServerCmd.BatchStart, []), (ServerCmd.AddFriend, ["Alice", "Card Sharks"]),
           (ServerCmd.AddFriend, ["bob", "Friend"]), (ServerCmd.DeleteAll, [ME, 1]),
           (ServerCmd.Block, ["dave"]), (ServerCmd.UnBlock, ["erin"]))
    server((ServerCmd.Ignore, ["frank"]), (ServerCmd.UnIgnore, ["gina"]), (ServerCmd.RemoveFriend, ["hank"]),
           (ServerCmd.DeleteAll, [ME, 2]), (ServerCmd.DeleteAll, [ME, 4]))
    server((ServerCmd.BatchEnd, []))

    # One of each friends event.
    events = [
        event(EngineCmd.UserExited, "bob", 7),
        event(EngineCmd.UserReconnected, 7),
        event(ServerCmd.FriendsChat, "bob", "hi", 1765000000, 0x99, 7, 0xF00, 3, 4),
        event(ServerCmd.LeaveChat, 7, 0x99, 4),
        event(ServerCmd.AddedToConvo, "bob", 1, 2, 3, 4, 5, 6),
        event(ServerCmd.ChatBecameConvo, "bob", 1, 2, 3, 4, 5),
        event(ServerCmd.ChatLength, 0x99, 7, 120),
        event(ServerCmd.FriendAdded, "bob", "Pals", ME, 7, 0x30, 16, 3, 4),
        event(ServerCmd.FriendRemoved, ME, 7),
        event(ServerCmd.Blocked, "bob", ME, 7, 0x30, 17, 3, 4),
        event(ServerCmd.Unblocked, ME, 7),
        event(ServerCmd.Ignored, "bob", ME, 7, 0x30, 18, 3, 4),
        event(ServerCmd.Unignored, ME, 7),
        event(ServerCmd.TalkGranted, "bob", 7, 16, 3, 4),
        event(ServerCmd.BroadcastGranted, "news", 10),
        event(ServerCmd.FriendStatus, 7, 17),
        event(ServerCmd.UserInfoForAdd, "bob", 1, 2, 3, 4, 5),
    ]
    for command in events:
        # Conference events travel with the conference's kind as address type.
        conversation = command.number in (ServerCmd.FriendsChat, ServerCmd.ChatLength)
        conn.send(conn.packet(commands=[command], addr_type=Address.Conversation if conversation else Address.One))
    conn.expect_closed(timeout=10)
