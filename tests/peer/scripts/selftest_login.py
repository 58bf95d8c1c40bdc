"""Loopback self-test: a client's connection up to its login, taken as the
scripts take it (server.accept_login); notes the login and the connection
it came on, then waits for the close."""

from zanpeer import server


def run(peer):
    conn, login = server.accept_login(peer, login_timeout=5)
    peer.note("login", nick=login["nick"], connection=conn.id)
    conn.expect_closed(timeout=5)
