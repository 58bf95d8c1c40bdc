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
from zanpeer.names import Address, ServerCmd

ME = 0x1234
ONLINE = 16


def run(peer):
    conn = peer.accept(timeout=30)
    date = int(peer.args["date"])
    handshake(conn, date=date)
    # Heartbeats and their answers are the engine's business, not the test's.
    conn.skip(1, 6)
    expect_login(conn)
    grant_friends_login(conn, ME, nick="me", sort_order=3, icon=4, friends_limit=100)
    # A logged-in member gets a presence; broadcasts to a kind or a status
    # go only to slots that have one.
    conn.send(conn.packet(commands=[start_lobby(ME, ONLINE)]))

    def server(*commands):
        expect_request(conn, SERVER_ID, 0, list(commands))

    # Chats and conferences.
    expect_request(conn, 0x37, 0, [(0x811, ["me", "hi", date, 0x37, ME, 0xF00, 3, 4])])
    expect_request(conn, 0, 0x0A, [(0x811, ["me", "all", date, 0, ME, 7, 3, 4])], groups=[0x37, 0x38])
    server((0x813, ["bob", 0x99, 4]))
    server((0x870, [7]))
    server((0x874, ["bob"]))
    server((0x872, ["news", 5]))
    server((0x870, [7]))
    server((0x870, [7]), (0x813, ["bob", 7, 0]))
    server((0x818, [7]), (0x870, [7]), (0x813, ["bob", 7, 0]), (0x813, ["carl", 7, 0]), (0x819, []))
    server((0x816, [1, 2]))
    expect_request(conn, 0x99, 4, [(0x812, [ME, 0x99, 4])])
    expect_request(conn, 0x99, 4, [(0x817, [0x99, ME, 120])])

    # Status and information.
    expect_request(conn, ME, 7, [(0x201, [ME, 17])])
    expect_request(conn, ME, 0x97, [(0x201, [ME, 17])])
    server((0x878, [7]))
    server((0x87A, [1, 2]))
    server((0x215, ["bob", ME]))

    # Lists.
    server((0x841, ["bob", "Pals"]))
    server((0x845, [7]))
    server((0x851, ["bob"]))
    server((0x855, [7]))
    server((0x856, [7]))
    server((0x861, ["bob"]))
    server((0x865, [7]))
    server((0x866, [7]))
    server((0x881, [ME, 1]))
    server((0x881, [ME, 2]))
    server((0x881, [ME, 4]))
    server((0x882, []), *[(0x845, [0x100 + i]) for i in range(25)])
    server((0x845, [0x119]), (0x883, []))
    # Boundaries: no ids; 25 ids, then the end alone; 50 ids, then the end alone.
    server((0x882, []), (0x883, []))
    for count in (25, 50):
        ids = [(0x845, [0x200 + i]) for i in range(count)]
        server((0x882, []), *ids[:25])
        if count > 25:
            server(*ids[25:])
        server((0x883, []))

    # The import fixture, in its three packets.
    server((0x882, []), (0x841, ["Alice", "Card Sharks"]), (0x841, ["bob", "Friend"]), (0x881, [ME, 1]),
           (0x851, ["dave"]), (0x853, ["erin"]))
    server((0x861, ["frank"]), (0x863, ["gina"]), (0x843, ["hank"]), (0x881, [ME, 2]), (0x881, [ME, 4]))
    server((0x883, []))

    # One of each friends event.
    events = [
        event(0x11, "bob", 7),
        event(0x19, 7),
        event(0x811, "bob", "hi", 1765000000, 0x99, 7, 0xF00, 3, 4),
        event(0x812, 7, 0x99, 4),
        event(0x814, "bob", 1, 2, 3, 4, 5, 6),
        event(0x815, "bob", 1, 2, 3, 4, 5),
        event(0x817, 0x99, 7, 120),
        event(0x842, "bob", "Pals", ME, 7, 0x30, 16, 3, 4),
        event(0x844, ME, 7),
        event(0x852, "bob", ME, 7, 0x30, 17, 3, 4),
        event(0x854, ME, 7),
        event(0x862, "bob", ME, 7, 0x30, 18, 3, 4),
        event(0x864, ME, 7),
        event(0x871, "bob", 7, 16, 3, 4),
        event(0x873, "news", 10),
        event(0x879, 7, 17),
        event(0x87B, "bob", 1, 2, 3, 4, 5),
    ]
    for command in events:
        # Conference events travel with the conference's kind as address type.
        conversation = command.number in (ServerCmd.FriendsChat, ServerCmd.ChatLength)
        conn.send(conn.packet(commands=[command], addr_type=Address.Conversation if conversation else Address.One))
    conn.expect_closed(timeout=10)
