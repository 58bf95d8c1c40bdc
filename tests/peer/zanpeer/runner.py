"""Command line of the scripted peer: run one script against one client.

Exit codes: 0 the script passed; 1 an expectation failed; 2 the script or
the command line is broken; 3 the overall deadline passed.
"""

import argparse
import importlib.util
import os
import signal
import sys
import threading
import traceback

from . import codec
from .peer import DeadlineExceeded, Peer, ScriptFailure
from .record import Recorder

EXIT_PASSED = 0
EXIT_FAILED = 1
EXIT_ERROR = 2
EXIT_DEADLINE = 3

# After the deadline the main thread gets an exception; if it is stuck where
# that cannot reach it, this much later the process ends itself anyway.
FORCED_EXIT_GRACE = 3.0


def parse_args(argv):
    ap = argparse.ArgumentParser(prog="zanpeer_main.py",
                                 description="Scripted server peer for the client's tests.")
    ap.add_argument("--script", required=True, help="Python file defining run(peer)")
    ap.add_argument("--salt", default=codec.DEFAULT_SALT, help="6-character digest salt (default %(default)s)")
    ap.add_argument("--record", help="write the JSON record of the run to this file")
    ap.add_argument("--deadline", type=float, default=20.0,
                    help="seconds after which the peer stops by itself (default %(default)s)")
    ap.add_argument("--port-file", help="also write the listening port to this file")
    ap.add_argument("--server-id", type=lambda s: int(s, 0), default=0x90000000,
                    help="sender id of the peer's packets (default 0x90000000)")
    ap.add_argument("--arg", action="append", default=[], metavar="KEY=VALUE",
                    help="parameter for the script, read as peer.args[KEY] (repeatable)")
    ap.add_argument("-v", "--verbose", action="store_true", help="trace packets on stderr")
    args = ap.parse_args(argv)
    try:
        codec.salt_bytes(args.salt)
    except ValueError as e:
        ap.error(str(e))
    if args.deadline <= 0:
        ap.error("--deadline must be positive")
    script_args = {}
    for item in args.arg:
        key, sep, value = item.partition("=")
        if not sep:
            ap.error("--arg wants KEY=VALUE, got %r" % item)
        script_args[key] = value
    args.script_args = script_args
    return args


def load_script(path):
    found = importlib.util.spec_from_file_location("zanpeer_script", path)
    if found is None:
        raise ImportError("cannot load %s" % path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    if not callable(getattr(module, "run", None)):
        raise ImportError("%s defines no run(peer)" % path)
    return module


def write_port_file(path, port):
    tmp = "%s.tmp%d" % (path, os.getpid())
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    recorder = Recorder(args.record, salt=args.salt, script=os.path.abspath(args.script),
                        deadline=args.deadline)
    peer = None
    code, result, message = EXIT_ERROR, "error", None

    def on_alarm(signum, frame):
        raise DeadlineExceeded("deadline of %.1f s reached" % args.deadline)

    def on_term(signum, frame):
        raise SystemExit(128 + signum)

    def forced_exit():
        recorder.finish("deadline", EXIT_DEADLINE, "forced exit %.1f s after the deadline" % FORCED_EXIT_GRACE)
        try:
            recorder.write()
        finally:
            sys.stderr.write("zanpeer: DEADLINE: forced exit\n")
            sys.stderr.flush()
            os._exit(EXIT_DEADLINE)

    watchdog = threading.Timer(args.deadline + FORCED_EXIT_GRACE, forced_exit)
    watchdog.daemon = True
    try:
        signal.signal(signal.SIGTERM, on_term)
        signal.signal(signal.SIGALRM, on_alarm)
        watchdog.start()
        # Every wait inside the peer checks the deadline itself; the alarm
        # reaches a script that loops or sleeps on its own.
        signal.setitimer(signal.ITIMER_REAL, args.deadline + 0.5)
        script = load_script(args.script)
        peer = Peer(recorder, salt=args.salt, deadline=args.deadline, server_id=args.server_id,
                    args=args.script_args, verbose=args.verbose)
        sys.stdout.write("PORT %d\n" % peer.port)
        sys.stdout.flush()
        if args.port_file:
            write_port_file(args.port_file, peer.port)
        script.run(peer)
        code, result = EXIT_PASSED, "passed"
    except ScriptFailure as e:
        code, result, message = EXIT_FAILED, "failed", str(e)
    except DeadlineExceeded as e:
        code, result, message = EXIT_DEADLINE, "deadline", str(e)
    except SystemExit as e:
        code = e.code if isinstance(e.code, int) else EXIT_ERROR
        result, message = "error", "stopped (exit %s)" % e.code
    except BaseException as e:
        code, result = EXIT_ERROR, "error"
        message = "%s: %s\n%s" % (type(e).__name__, e, traceback.format_exc())
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        watchdog.cancel()
        if peer is not None:
            try:
                peer.close()
            except Exception:
                pass
        recorder.finish(result, code, message)
        try:
            recorder.write()
        except OSError as e:
            sys.stderr.write("zanpeer: cannot write the record: %s\n" % e)
            code = code or EXIT_ERROR
    if message:
        sys.stderr.write("zanpeer: %s: %s\n" % (result.upper(), message))
        sys.stderr.flush()
    return code
