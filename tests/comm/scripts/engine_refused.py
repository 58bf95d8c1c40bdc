"""The server turns the client away in the handshake: the hello is
answered with command --arg command=N alone (3 shut up, 5 id in use, 16
disconnect with its two texts). The client must then send nothing more on
this connection; the script fails on any packet until the client closes
it. (That it opens no other connection, the test sees in the engine.)"""

from zanpeer import cmd_from_signature, cmd_simple
from zanpeer.codec import HELLO
from zanpeer.server import collect_until_closed
from zanpeer.names import EngineCmd


def run(peer):
    number = int(peer.args["command"])
    conn = peer.accept(timeout=10)
    conn.expect(commands=[EngineCmd.Heartbeat], negots=[HELLO], timeout=10)
    if number == EngineCmd.Disconnect:
        refusal = cmd_from_signature(EngineCmd.Disconnect, "2S", "Turned away", "Not now")
    else:
        refusal = cmd_simple(number)
    conn.send(conn.packet(commands=[refusal]))
    peer.note("refused", command=number)
    after = collect_until_closed(conn, timeout=60)
    if after:
        peer.fail("the client went on after command %d: %s" % (number, [r.summary() for r in after]))
