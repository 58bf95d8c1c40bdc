#!/usr/bin/env python3
"""The scripted site on 127.0.0.1: web, friends and lobby servers from a world file.

    python3 zansite_main.py [--world F] [--log F] [--salt S] [--matches F]
        [--web-port N] [--friends-port N] [--ready-file F] [--deadline SECONDS]
        [--scripted NICK ...] [--faults PLAN.json] [--heartbeat SECONDS] [--store-rule RULE]

Prints "READY <web port>" on stdout once every server listens (and writes
the same line to --ready-file), then serves until SIGTERM, SIGINT or the
deadline. Exit code 0 when no fault of a client was logged, 1 otherwise.
"""

import argparse
import os
import signal
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from zanpeer import codec  # noqa: E402
from zanpeer.site import DECIDED_UNTIL_START, FRIENDS_PORT, HEARTBEAT_SECONDS, STORE_RULES, Site  # noqa: E402


def main(argv=None):
    ap = argparse.ArgumentParser(prog="zansite_main.py", description=__doc__.splitlines()[0])
    ap.add_argument("--world", default=os.path.join(HERE, "site", "world.json"))
    ap.add_argument("--log", help="JSON lines: one per packet, web request and fault")
    ap.add_argument("--salt", default=codec.DEFAULT_SALT)
    ap.add_argument("--matches", help="file the match records are kept in (JSON lines)")
    ap.add_argument("--pictures", default=os.path.join(HERE, "..", "..", "resources", "res"),
                    help="folder served under /pictures/")
    ap.add_argument("--web-port", type=int, default=0)
    ap.add_argument("--friends-port", type=int, default=FRIENDS_PORT)
    ap.add_argument("--ready-file")
    ap.add_argument("--deadline", type=float, default=3600.0)
    ap.add_argument("--scripted", action="append", default=[],
                    help="an account the site plays itself on the friends server (the whole-program test's)")
    ap.add_argument("--faults", help="misbehave on request: a fault plan (zanpeer/faults.py)")
    ap.add_argument("--heartbeat", type=int, default=HEARTBEAT_SECONDS,
                    help="the heartbeat interval the clients are given (the site's own is one second more)")
    ap.add_argument("--store-rule", choices=STORE_RULES, default=DECIDED_UNTIL_START,
                    help="which save of a match the store keeps: %s (default: a save after a finish belongs "
                         "to the decided match until a start) or %s (the last save wins; a cancel, a finish "
                         "or a completion drops the record)" % STORE_RULES)
    args = ap.parse_args(argv)
    try:
        codec.salt_bytes(args.salt)
    except ValueError as problem:
        ap.error(str(problem))

    try:
        site = Site(args.world, log_path=args.log, salt=args.salt, deadline=args.deadline,
                    friends_port=args.friends_port, web_port=args.web_port, matches_path=args.matches,
                    pictures=os.path.abspath(args.pictures), scripted=args.scripted, faults=args.faults,
                    heartbeat=args.heartbeat, store_rule=args.store_rule)
    except (ValueError, KeyError) as problem:
        sys.stderr.write("zansite: %s\n" % problem)
        return 2
    except OSError as problem:
        sys.stderr.write("zansite: cannot listen: %s\n" % problem)
        return 2

    def stop(*_):
        site.stop()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    line = "READY %d\n" % site.web_port
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as out:
            out.write(line)
        os.replace(tmp, args.ready_file)
    sys.stdout.write(line)
    sys.stdout.flush()
    site.serve()
    return 1 if site.log.faults else 0


if __name__ == "__main__":
    sys.exit(main())
