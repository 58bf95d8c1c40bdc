"""The server goes away: it takes the connection, lets the client see it
connected, and closes it, as a server's side does when the line drops.
With --arg say=TEXT it first sends those bytes, its last words before the
close. Nothing is expected of the client on this connection."""


def run(peer):
    conn = peer.accept(timeout=10)
    peer.sleep(0.5)
    said = peer.args.get("say")
    if said:
        conn.send(said.encode("latin-1"))
    conn.close()
    peer.note("closed")
