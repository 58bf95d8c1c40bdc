"""A lobby server that loses a member in the room and takes him back.

1. Logs the client in, grants the lobby and starts it online, every packet
   it sends sealed with the first key.
2. At the client's marker 0x7FE6 closes the connection without a word.
3. Accepts the new connection (a chain of its own from its hello on), shakes
   hands with another key and grants the reconnection login (command 9) in
   the online state, naming the marker as the last packet it kept.
4. Sends one packet damaged on the way, so the client asks for it again
   (a resend request), and resends what it sent since.
5. Reads every packet until the client's bye (0x7FE5). The cipher bit (0x08)
   of each must be set exactly when the connection's key is not zero; the
   numbers of the commands read after the reconnection are noted in order
   ("after").
"""

from zanpeer import NACK, cmd_simple
from zanpeer.lobbyevents import start_online
from zanpeer.server import expect_login, grant_reconnect, handshake
from zanpeer.names import EngineCmd

ME = 0x1234
ONLINE = 16
# The new connection's key, other than the first's.
NEW_KEY = 0x5A5A1234
DROP = 0x7FE6
BYE = 0x7FE5
# A line of room chat the server sends after the reconnection, damaged.
DAMAGED = 0x7FE7


def check_cipher_bit(peer, conn, received):
    packet = received.packet
    if packet is None:
        return
    if packet.encrypt != (conn.key != 0):
        peer.fail("packet #%d (%s) has the cipher bit %s on a connection whose key is 0x%x (header key 0x%x)"
                  % (received.seq, ["0x%x" % n for n in received.numbers], "set" if packet.encrypt else "clear",
                     conn.key, packet.key))


def run(peer):
    first = peer.accept(timeout=10)
    start_online(first, ME)
    while True:
        got = first.recv(timeout=20, what="the client's marker to drop it")
        check_cipher_bit(peer, first, got)
        if got.numbers == [DROP]:
            kept = got.packet.signature()
            break
    first.close()

    second = peer.accept(timeout=30)
    handshake(second, key=NEW_KEY)
    second.skip(EngineCmd.Heartbeat, EngineCmd.Ack)
    _, relogin = expect_login(second)
    if relogin["number"] != 9:
        peer.fail("the new connection logged in with command %d, not a reconnection" % relogin["number"])
    grant_reconnect(second, ONLINE, kept)
    second.corrupt_next(-1)
    second.send(second.packet(commands=[cmd_simple(DAMAGED)]))
    after = []
    resent = False
    while True:
        got = second.recv(timeout=20, what="the held requests, a resend request and the bye")
        check_cipher_bit(peer, second, got)
        if NACK in got.negot_flags and not resent:
            second.resend_unacked()
            resent = True
        after.extend(got.numbers)
        if got.numbers == [BYE]:
            break
    peer.note("after", numbers=after, resent=resent)
