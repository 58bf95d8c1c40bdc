"""The server goes away: it takes the connection, lets the client see it
connected, and closes it, as a server's side does when the line drops.
Nothing is expected of the client on this connection."""


def run(peer):
    conn = peer.accept(timeout=10)
    peer.sleep(0.5)
    conn.close()
    peer.note("closed")
