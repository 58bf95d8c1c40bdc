"""Loopback self-test: a script that never returns is stopped by the deadline."""

import time


def run(peer):
    if peer.args.get("mode") == "wait":
        peer.accept(timeout=600)
    while True:
        time.sleep(1)
