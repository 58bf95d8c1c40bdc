"""The friends server's side of the friends window's login road.

Takes the handshake and the login (nick "tester", password "secret"), then
answers as --arg mode=... says:

- accept: grants the friends login (nick "Tester"), sends the room
  information, and expects the visible room entry (command 11 with the own
  id);
- refuse: answers the login with the "Logging Out" grant (the server's
  refusal of a nick logged in elsewhere);
- silent: never answers the login, and tells the test "LOGIN" once it has
  it;
- presence: as accept, then starts the member's presence and reports three friends of the group "Pals", one
  blocked player, the grant of a group broadcast and the own status busy;
  expects the broadcast line to the three friends, then the status and
  option requests the test makes (do not disturb; online to friends only,
  which hides and re-announces the busy status), answers them with the own
  status online, and then boots the member with two disconnect commands.

In every mode it then waits for the client to close the connection.
"""

from zanpeer import server
from zanpeer.clientevents import room_information
from zanpeer.clientevents import disconnect, start_lobby, status
from zanpeer.friendsevents import FRIENDS_GRANT, event, expect_request, grant_friends_login, read_request
from zanpeer.names import Address, EngineCmd, ServerCmd

ME = 0x1234
PALS = [(0x51, "Ann"), (0x52, "Bob"), (0x53, "Cy")]


def presence(peer, conn):
    # The member's presence in the room: without it the client sends no
    # line addressed by kind or status.
    conn.send(conn.packet(commands=[start_lobby(ME, 16)]))
    for user_id, nick in PALS:
        conn.send(conn.packet(commands=[event(ServerCmd.FriendAdded, nick, "Pals", ME, user_id, 0x1, 16, 0, 7)]))
    # A roster change that redraws the rows, so the group is shown.
    conn.send(conn.packet(commands=[event(ServerCmd.Blocked, "Ed", ME, 0x60, 0x1, 16, 0, 7)]))
    conn.send(conn.packet(commands=[event(ServerCmd.BroadcastGranted, "Pals", 10)]))
    conn.send(conn.packet(commands=[status(ME, 17)]))

    line = server.next_packet(conn, 15, "the broadcast line")
    while not line.numbers:
        line = server.next_packet(conn, 15, "the broadcast line")
    packet = line.packet
    if packet.dest != ME or packet.addr_type != Address.GroupList or list(packet.groups or []) != [u for u, _ in PALS]:
        peer.fail("broadcast addressed to 0x%x/0x%x with %r" % (packet.dest, packet.addr_type, packet.groups))
    number, items = read_request(line.commands[0])
    nick, text, _date, dest, sender, font, sort_order, icon = items
    if [number, nick, text, dest, sender, font, sort_order, icon] != \
            [ServerCmd.FriendsChat, "Tester", "hello pals", ME, ME, 0, 3, 4]:
        peer.fail("broadcast line %r" % (items,))
    peer.note("broadcast")

    def own_status(value):
        expect_request(conn, ME, Address.Status, [(ServerCmd.Status, [ME, value])], timeout=15)
        expect_request(conn, ME, Address.StatusUpstream, [(ServerCmd.Status, [ME, value])], timeout=15)

    own_status(18)
    own_status(19)
    received = server.next_packet(conn, 15, "the option")
    while not received.numbers:
        received = server.next_packet(conn, 15, "the option")
    if received.packet.dest != ME or received.packet.addr_type != Address.SystemOptions \
            or received.numbers != [ServerCmd.SystemOptions] \
            or list(received.get(ServerCmd.SystemOptions, "3L")) != [ME, 0x8000, 0x8000]:
        peer.fail("option request %s" % received.summary())
    own_status(17)
    peer.note("requests")
    # Tells the test that everything arrived.
    conn.send(conn.packet(commands=[status(ME, 16)]))
    # Then the member is booted, told twice (title first, then the message).
    booted = disconnect("Booting", "This Nick has logged in elsewhere")
    conn.send(conn.packet(commands=[booted, booted]))


def run(peer):
    mode = peer.args.get("mode", "accept")
    conn, login = server.accept_login(peer, login_timeout=15)
    if [login["number"], login["nick"], login["password"]] != [8, "tester", "secret"]:
        peer.fail("login carried %r" % (login,))
    if mode in ("accept", "presence"):
        grant_friends_login(conn, ME, nick="Tester", flags=FRIENDS_GRANT)
        conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
        entry = server.next_packet(conn, 15, "the room entry")
        # Bare acknowledgements are the engine's business.
        while not entry.numbers:
            entry = server.next_packet(conn, 15, "the room entry")
        if entry.numbers != [EngineCmd.EnterRoom] or list(entry.get(EngineCmd.EnterRoom, "L")) != [ME]:
            peer.fail("expected the visible room entry for 0x%x, got %s" % (ME, entry.summary()))
        peer.note("entered")
        if mode == "presence":
            presence(peer, conn)
    elif mode == "refuse":
        grant_friends_login(conn, ME, nick="tester", text="Bye now", flags=2)
    elif mode == "silent":
        peer.tell("LOGIN")
    else:
        peer.fail("unknown mode %r" % mode)
    conn.expect_closed(timeout=60)
    peer.note("closed")
