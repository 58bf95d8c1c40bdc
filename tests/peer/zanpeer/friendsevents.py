"""The friends server's side of the friends role's loopback tests: the
events it sends, built with the peer's own codec from their signatures, and
checks of the friends requests a client sends it.

Signatures are written down here from the protocol's command list, never
taken from the client's code.
"""

from .codec import cmd_from_signature, cmd_simple, unpack_signature

SERVER_ID = 0x90000000

# Requests a friends client sends, by command number ("" has no items).
REQUESTS = {
    0x201: "LW", 0x215: "SL",
    0x811: "2SX3L2W", 0x812: "2LW", 0x813: "SLW", 0x816: "2L", 0x817: "3L", 0x818: "L", 0x819: "",
    0x841: "2S", 0x843: "S", 0x845: "L", 0x851: "S", 0x853: "S", 0x855: "L", 0x856: "L",
    0x861: "S", 0x863: "S", 0x865: "L", 0x866: "L",
    0x870: "L", 0x872: "SL", 0x874: "S", 0x878: "L", 0x87A: "2L",
    0x881: "2L", 0x882: "", 0x883: "",
}

# Events the friends server sends, by command number.
EVENTS = {
    10: "3S3L3W", 0x11: "SL", 0x19: "L", 0x103: "SXL", 0x204: "S2L3W", 0x869: "L",
    0x811: "2SX3L2W", 0x812: "2LW", 0x814: "S3L3W", 0x815: "S3L2W", 0x817: "3L",
    0x842: "2S3L3W", 0x844: "2L", 0x852: "S3L3W", 0x854: "2L", 0x862: "S3L3W", 0x864: "2L",
    0x871: "SL3W", 0x873: "SL", 0x879: "LW", 0x87B: "S3L2W",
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
    conn.send(conn.packet(commands=[event(10, nick, text, name, own_id, lobby_type, flags,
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
