"""The server and, behind it, another member (MEMBER) in file transfers with
the client (OWN). After the handshake and login, --arg mode=NAME:

fetch      the client asks the member for a file (0x116); the member offers
           it (0x117), the client asks for it by its local name (0x118) and
           the member sends it (source, mtime) in its own pieces.
serve      the member asks for a file (26); the client sends it, the member
           writes what arrived to `out`; the client then tells the server
           (0x105).
serve_as   as serve, asked with 0x118 (local, tid, value).
refuse     the client asks for a file (26); the member answers with the
           faulty piece(s) of --arg fault=KIND and the client must refuse
           with command 7 (26).
unrequested the member sends a piece nobody asked for: refused with 7 (26).
names      names with a path in them, in every file command: nothing is
           sent back but the delete's refusal (0x11A, EACCES).
responses  the client has no transfer directory and declines offers: its
           request (0x116) and offer (0x117) become responses 1001, the
           member's offer is declined with 1002.
exit       the client asks for a file (26); after the first half the server
           says the member left (17): the client drops the transfer and
           refuses it (7, 26).
reconnect  the member asks for a file (26); after three pieces the server
           drops the connection; the client reconnects (9, granted with
           14) and the rest of the file arrives on the new connection.
denied     the member asks for a file (26), takes the first piece and then
           refuses the transfer (7, 26): the client stops sending and
           refuses in turn (7, 27); the file never arrives whole.

Once a file from the client is whole the server says "received" in a
message (0x102). A test marker (server.TEST_MARK) is answered at once with a
message "mark N", so the test knows when everything before it is handled. The client's goodbye ends every mode; no refusal may come after the
transfer under test.
"""

import zlib

from zanpeer import Command, ScriptFailure, cmd_file_piece, cmd_file_transfer_denied, cmd_simple
from zanpeer import server
from zanpeer.filetransfer import (MEMBER, Receiver, ask_for, ask_for_as, expect_refusal, offer, receive_file,
                                  send, send_file, wait_for)
from zanpeer.codec import cmd_from_signature
from zanpeer.names import EngineCmd, ServerCmd

OWN = 0x1234
EACCES = 13


def login(peer):
    conn = peer.accept(timeout=10)
    server.handshake(conn)
    server.answer_heartbeats(conn)
    server.answer_marks(conn)
    _, fields = server.expect_login(conn, timeout=10)
    server.grant_login(conn, fields["nick"], OWN)
    return conn


def no_refusal_until_closed(conn, what):
    for received in server.collect_until_closed(conn, timeout=20):
        if EngineCmd.Nack in received.numbers or EngineCmd.FilePiece in received.numbers:
            raise ScriptFailure("%s: the client sent %s after the transfer" % (what, received.numbers))


def expect_receiving_refusal(peer, conn, name):
    """The client refuses the file it was receiving (7, reason 26)."""
    reason = expect_refusal(conn, name)
    if reason != 26:
        peer.fail("refused with %d" % reason)
    peer.note("refused")


def run(peer):
    a = peer.args
    mode = a["mode"]
    conn = login(peer)
    name = a.get("name", "")

    if mode == "fetch":
        data = open(a["source"], "rb").read()
        mtime = int(a["mtime"])
        got, _ = wait_for(conn, EngineCmd.RequestFile, dest=MEMBER)
        asked, tid, requester, value = got.get(EngineCmd.RequestFile, "S3L")
        if (asked, requester) != (name, OWN):
            peer.fail("request for %r from 0x%x" % (asked, requester))
        offer(conn, name, "a description", tid, value, mtime)
        got, _ = wait_for(conn, EngineCmd.RequestFileNamed, dest=MEMBER)
        items = got.get(EngineCmd.RequestFileNamed, "3S3L")
        if items != [name, a["local"], "a description", tid, OWN, value]:
            peer.fail("asked to send with %r" % (items,))
        pieces = send_file(conn, name, data, mtime)
        peer.note("sent", pieces=pieces)
        no_refusal_until_closed(conn, mode)

    elif mode in ("serve", "serve_as"):
        if mode == "serve":
            ask_for(conn, name)
        else:
            ask_for_as(conn, name, a["local"], "a description", int(a["tid"]), int(a["value"]))
        data, mtime, pieces = receive_file(conn, name)
        with open(a["out"], "wb") as out:
            out.write(data)
        peer.note("received", mtime=mtime, pieces=pieces)
        tell_received(conn)
        if mode == "serve":
            wait_for(conn, ServerCmd.TransferDone)
        no_refusal_until_closed(conn, mode)

    elif mode == "refuse":
        data = open(a["source"], "rb").read()
        got, _ = wait_for(conn, EngineCmd.SendFileData, dest=MEMBER)
        asked, _ = got.get(EngineCmd.SendFileData, "SX")
        if asked != name:
            peer.fail("asked for %r" % asked)
        send_faulty(conn, a["fault"], name, data)
        expect_receiving_refusal(peer, conn, name)
        no_refusal_until_closed(conn, mode)

    elif mode == "uptodate":
        # The member's copy is said to be current: no bytes, flag 0x02.
        wait_for(conn, EngineCmd.SendFileData, dest=MEMBER)
        send(conn, cmd_file_piece(name, b"", 1400000000, 0, 0, 0, 0x02))
        if a.get("copy") != "1":
            expect_receiving_refusal(peer, conn, name)
        no_refusal_until_closed(conn, mode)

    elif mode == "unrequested":
        send(conn, cmd_file_piece(name, zlib.compress(b"unasked"), 1, 7, 7, 7, 0))
        expect_receiving_refusal(peer, conn, name)
        no_refusal_until_closed(conn, mode)

    elif mode == "names":
        bad = a["bad"]
        packed = zlib.compress(b"should never land")
        send(conn, cmd_file_piece(bad, packed, 1, 17, 17, 17, 0))
        send(conn, Command(EngineCmd.FilePiece, shorts=[0], longs=[17, 17, 17], long64s=[1],
                           buffers=[b"ok.txt\0" + bad.encode() + b"\0", packed]))
        # Each request naming no plain file is refused as a failed transfer
        # is, so the member does not wait: 26 for the offer the client would
        # have received, 27 for the files it would have sent.
        refusals = []
        offer(conn, bad, "a description", 7, 1, 1)
        refusals.append((bad, expect_refusal(conn, bad), 26))
        ask_for(conn, bad)
        refusals.append((bad, expect_refusal(conn, bad), 27))
        ask_for_as(conn, "ok.txt", bad, "a description", 7, 1)
        refusals.append(("ok.txt", expect_refusal(conn, "ok.txt"), 27))
        send(conn, cmd_from_signature(EngineCmd.RequestFile, "S3L", bad, 7, MEMBER, 1))
        refusals.append((bad, expect_refusal(conn, bad), 27))
        wrong = [r for r in refusals if r[1] != r[2]]
        if wrong:
            peer.fail("refused with the wrong reason: %r" % (wrong,))
        send(conn, cmd_from_signature(EngineCmd.DeleteFile, "S2L", bad, 7, MEMBER))
        seen = []
        got, _ = wait_for(conn, EngineCmd.TransferResponse, dest=MEMBER, seen=seen)
        items = got.get(EngineCmd.TransferResponse, "S3L")
        if items != [bad, 7, EACCES, 2]:
            peer.fail("delete answered with %r" % (items,))
        # Anything more to the member would be a name taken after all.
        for received in server.collect_until_closed(conn, timeout=20):
            if received.header.get("dest") == MEMBER:
                seen.extend((c.number, MEMBER) for c in received.commands)
        if any(dest == MEMBER for _, dest in seen):
            peer.fail("the client answered the member: %r" % (seen,))
        peer.note("refused", count=len(refusals))

    elif mode == "responses":
        got, _ = wait_for(conn, EngineCmd.TransferResponse, dest=MEMBER)
        expect_items(peer, got.get(EngineCmd.TransferResponse, "S3L"), [name, 9, 1001, 1])
        got, _ = wait_for(conn, EngineCmd.TransferResponse, dest=MEMBER)
        expect_items(peer, got.get(EngineCmd.TransferResponse, "S3L"), [name, 9, 1001, 0])
        offer(conn, name, "a description", 4, 2, 1)
        got, _ = wait_for(conn, EngineCmd.TransferResponse, dest=MEMBER)
        expect_items(peer, got.get(EngineCmd.TransferResponse, "S3L"), [name, 4, 1002, 1])
        peer.note("answered")
        # Tells the test that all three answers are in.
        conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.ServerMessage, "2SL", "server", "answered", 0)]))
        no_refusal_until_closed(conn, mode)

    elif mode == "exit":
        data = open(a["source"], "rb").read()
        wait_for(conn, EngineCmd.SendFileData, dest=MEMBER)
        half = len(data) // 2
        send(conn, cmd_file_piece(name, zlib.compress(data[:half]), 1, len(data), half, half, 0))
        wait_for(conn, EngineCmd.Ack, dest=MEMBER)
        conn.send(conn.packet(commands=[cmd_from_signature(EngineCmd.UserExited, "SL", "member", MEMBER)]))
        expect_receiving_refusal(peer, conn, name)
        no_refusal_until_closed(conn, mode)

    elif mode == "reconnect":
        ask_for(conn, name)
        rx = Receiver(name)
        while len(rx.pieces) < 3:
            _, cmd = wait_for(conn, EngineCmd.FilePiece, dest=MEMBER)
            rx.take(cmd)
            send(conn, cmd_simple(EngineCmd.Ack))
        conn.close()
        # What the connection read before it went is the server's: the
        # reconnection grant acknowledges it, so nothing of it comes again.
        for received in list(conn.inbox):
            if received.header.get("dest") == MEMBER:
                for cmd in received.commands:
                    if cmd.number == EngineCmd.FilePiece:
                        rx.take(cmd)
        kept = conn.chain.recv_sig
        second = peer.accept(timeout=20)
        server.handshake(second)
        server.answer_heartbeats(second)
        server.answer_marks(second)
        _, relogin = server.expect_login(second, timeout=10)
        if relogin["number"] != 9:
            peer.fail("logged in again with %r" % relogin)
        server.grant_reconnect(second, 16, kept)
        data, mtime, pieces = receive_file(second, name, receiver=rx)
        with open(a["out"], "wb") as out:
            out.write(data)
        peer.note("received", mtime=mtime, pieces=pieces)
        tell_received(second)
        wait_for(second, ServerCmd.TransferDone)
        no_refusal_until_closed(second, mode)

    elif mode == "denied":
        ask_for(conn, name)
        wait_for(conn, EngineCmd.FilePiece, dest=MEMBER)
        send(conn, cmd_file_transfer_denied(name, False))
        # Pieces already on their way may still come before the refusal.
        seen = []
        _, cmd = wait_for(conn, EngineCmd.Nack, dest=MEMBER, seen=seen)
        pieces = 1 + seen.count((27, MEMBER))
        if cmd.longs != [27] or cmd.buffers[0] != name.encode() + b"\0":
            peer.fail("refused with %r %r" % (cmd.longs, cmd.buffers))
        for received in server.collect_until_closed(conn, timeout=20):
            pieces += received.numbers.count(27)
        peer.note("stopped", pieces=pieces)

    else:
        raise ScriptFailure("unknown mode %r" % mode)


def tell_received(conn):
    """The server's message box, so that the test knows the whole file is here."""
    conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.ServerMessage, "2SL", "member", "received", 0)]))


def expect_items(peer, got, wanted):
    if got != wanted:
        peer.fail("response %r, expected %r" % (got, wanted))


def send_faulty(conn, fault, name, data):
    size = len(data)
    half = size // 2
    if fault == "corrupt":
        packed = bytearray(zlib.compress(data))
        packed[len(packed) // 2] ^= 0x55
        send(conn, cmd_file_piece(name, bytes(packed), 1, size, size, size, 0))
    elif fault == "short":
        # Unpacks to one byte less than it states.
        send(conn, cmd_file_piece(name, zlib.compress(data[:-1]), 1, size, size, size, 0))
    elif fault == "long":
        send(conn, cmd_file_piece(name, zlib.compress(data + b"more"), 1, size, size, size, 0))
    elif fault == "gap":
        # The first piece states a place beyond its own end.
        send(conn, cmd_file_piece(name, zlib.compress(data[:half]), 1, size, half + 10, half, 0))
    elif fault == "overlong":
        send(conn, cmd_file_piece(name, zlib.compress(data), 1, size, size + 100, size + 100, 0))
    elif fault == "huge":
        # Claims far more than its few compressed bytes can hold.
        send(conn, cmd_file_piece(name, zlib.compress(b"x"), 1, 0xFFFFFFFF, 0xFFFFFFF0, 0xFFFFFFF0, 0))
    elif fault == "missing":
        # First half, then the last stretch: the middle never comes.
        send(conn, cmd_file_piece(name, zlib.compress(data[:half]), 1, size, half, half, 0))
        wait_for(conn, EngineCmd.Ack, dest=MEMBER)
        rest = data[half + 10:]
        send(conn, cmd_file_piece(name, zlib.compress(rest), 1, size, size, len(rest), 0))
    elif fault == "resized":
        send(conn, cmd_file_piece(name, zlib.compress(data[:half]), 1, size, half, half, 0))
        wait_for(conn, EngineCmd.Ack, dest=MEMBER)
        rest = data[half:]
        send(conn, cmd_file_piece(name, zlib.compress(rest), 1, size + 1, size, len(rest), 0))
    else:
        raise ScriptFailure("unknown fault %r" % fault)
