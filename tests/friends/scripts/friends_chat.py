"""The friends server between two members, Ann and Bob, who chat privately
and then in a conference with a third member, Cy, whom the server plays.

Both log in in turn (nicks "ann" and "bob", password "secret"); each gets
the other two as friends of the group "Pals" and the own status online.
The server answers every status request with "online" and then relays:

0. Ann asks to talk to Bob (command 0x874) and is granted (0x871).
1. Ann's line to Bob (kind 0): to Bob keyed by Ann's id and back to Ann
   keyed by Bob's id; its text must be exactly --arg first=...
2. Bob's line to Ann: relayed the same way; text --arg second=...
3. Once Ann sets her status online again (the test's sign that both
   lines arrived), the server turns the chat into conference 0x7001 on both sides and adds
   Cy to it (the join is told to both).
4. Ann's conference line (kind 4) goes to both keyed by the conference;
   text --arg third=...; then Cy says "Cy here" to both.
5. Cy leaves the conference (told to both).

6. Each member sets the status busy; once both have, the server tells
   each the other's new status (as it tells friends a change of presence).

After that neither member may send anything (closing a chat page tells
nobody) until both close their connections.
"""

from zanpeer import server
from zanpeer.clientevents import room_information, start_lobby, status
from zanpeer.friendsevents import FRIENDS_GRANT, event, expect_request, grant_friends_login, read_request
from zanpeer.names import Address, EngineCmd, ServerCmd

ANN, BOB, CY = 0x101, 0x102, 0x103
NICKS = {ANN: "Ann", BOB: "Bob", CY: "Cy"}
ICONS = {ANN: 11, BOB: 12, CY: 65531}
CONVO = 0x7001
CY_FONT = 0x000000FF


def log_in(peer, me, login_nick):
    conn, login = server.accept_login(peer, login_timeout=15)
    if [login["number"], login["nick"], login["password"]] != [8, login_nick, "secret"]:
        peer.fail("login carried %r" % (login,))
    grant_friends_login(conn, me, nick=NICKS[me], flags=FRIENDS_GRANT, sort_order=0, icon=ICONS[me])
    conn.send(conn.packet(commands=[room_information("key", "parm", "", [], [], [], 0, 0, 0, 0, 0)]))
    entry = server.next_packet(conn, 15, "the room entry")
    while not entry.numbers:
        entry = server.next_packet(conn, 15, "the room entry")
    if entry.numbers != [EngineCmd.EnterRoom]:
        peer.fail("expected the room entry, got %s" % entry.summary())

    def answer_status(c, received, cmd):
        _, (user_id,) = read_request(cmd)
        c.send(c.packet(commands=[status(user_id, 16)]))

    conn.auto(ServerCmd.RequestStatus, answer_status)
    conn.send(conn.packet(commands=[start_lobby(me, 16)]))
    for other in (ANN, BOB, CY):
        if other != me:
            conn.send(conn.packet(commands=[event(ServerCmd.FriendAdded, NICKS[other], "Pals", me, other, 0x21, 16, 0,
                                                  ICONS[other])]))
    conn.send(conn.packet(commands=[status(me, 16)]))
    peer.note("logged in", nick=NICKS[me])
    return conn


def next_line(peer, conn, who):
    """The member's next chat line (command 0x811) with its packet."""
    received = server.next_packet(conn, 30, "a chat line from %s" % who)
    while not received.numbers:
        received = server.next_packet(conn, 30, "a chat line from %s" % who)
    if received.numbers != [ServerCmd.FriendsChat]:
        peer.fail("%s sent %s instead of a chat line" % (who, received.summary()))
    _, items = read_request(received.commands[0])
    return received.packet, items


def relay(conn, chat_id, kind, items):
    nick, text, date, _dest, sender, font, sort_order, icon = items
    line = event(ServerCmd.FriendsChat, nick, text, date, chat_id, sender, font, sort_order, icon)
    conn.send(conn.packet(addr_type=kind, commands=[line]))


def private_line(peer, conns, sender, receiver, wanted):
    packet, items = next_line(peer, conns[sender], NICKS[sender])
    nick, text, _date, dest, own_id = items[:5]
    if [packet.dest, packet.addr_type, dest, own_id, nick] != [receiver, 0, receiver, sender, NICKS[sender]]:
        peer.fail("private line addressed %x/%d carrying %r" % (packet.dest, packet.addr_type, items))
    if text != wanted:
        peer.fail("private line text %r, expected %r" % (text, wanted))
    relay(conns[receiver], sender, 0, items)
    relay(conns[sender], receiver, 0, items)
    peer.note("relayed", line=text)


def run(peer):
    conns = {ANN: log_in(peer, ANN, "ann")}
    conns[BOB] = log_in(peer, BOB, "bob")

    # Ann asks to talk to Bob; the grant opens her page.
    expect_request(conns[ANN], 0x90000000, Address.One, [(ServerCmd.Talk2Nick, ["Bob"])], timeout=30)
    conns[ANN].send(conns[ANN].packet(commands=[event(ServerCmd.TalkGranted, "Bob", BOB, 16, 0, ICONS[BOB])]))
    private_line(peer, conns, ANN, BOB, peer.args["first"])
    private_line(peer, conns, BOB, ANN, peer.args["second"])

    # Ann says she is online again once she has seen both lines: then the
    # chat becomes a conference on both sides, and Cy joins it.
    expect_request(conns[ANN], ANN, Address.Status, [(ServerCmd.Status, [ANN, 16])], timeout=30)
    expect_request(conns[ANN], ANN, Address.StatusUpstream, [(ServerCmd.Status, [ANN, 16])], timeout=30)
    for me, other in ((ANN, BOB), (BOB, ANN)):
        conns[me].send(conns[me].packet(commands=[event(ServerCmd.ChatBecameConvo, NICKS[other], other, CONVO,
                                                        0, 0, ICONS[other])]))
    for me in (ANN, BOB):
        conns[me].send(conns[me].packet(commands=[event(ServerCmd.AddedToConvo, "Cy", CY, CONVO, 0, 4, 0, ICONS[CY])]))
    peer.note("conference")

    packet, items = next_line(peer, conns[ANN], "Ann")
    if [packet.dest, packet.addr_type, items[3], items[1]] != [CONVO, 4, CONVO, peer.args["third"]]:
        peer.fail("conference line addressed %x/%d carrying %r" % (packet.dest, packet.addr_type, items))
    for me in (ANN, BOB):
        relay(conns[me], CONVO, 4, items)
    cy_line = ["Cy", "Cy here", items[2], CONVO, CY, CY_FONT, 0, ICONS[CY]]
    for me in (ANN, BOB):
        relay(conns[me], CONVO, 4, cy_line)
    for me in (ANN, BOB):
        conns[me].send(conns[me].packet(addr_type=Address.Conversation,
                                        commands=[event(ServerCmd.LeaveChat, CY, CONVO, 4)]))
    peer.note("left")

    # Each member says busy once the pages are as the test wants them; the
    # answers to everything asked before have gone out by then, and the
    # other's new status, which follows them, tells the test so.
    for me in (ANN, BOB):
        expect_request(conns[me], me, Address.Status, [(ServerCmd.Status, [me, 17])], timeout=30)
        expect_request(conns[me], me, Address.StatusUpstream, [(ServerCmd.Status, [me, 17])], timeout=30)
    for me, other in ((ANN, BOB), (BOB, ANN)):
        conns[me].send(conns[me].packet(commands=[status(other, 17)]))

    # Nothing more may come from either member: leaving a page is local.
    for me in (ANN, BOB):
        conns[me].expect_closed(timeout=60)
        # The engine's goodbye (command 4) is how a connection ends.
        sent = [r.summary() for r in conns[me].inbox if r.numbers and r.numbers != [EngineCmd.Goodbye]]
        if sent:
            peer.fail("%s sent %s after the last report" % (NICKS[me], sent))
    peer.note("closed")
