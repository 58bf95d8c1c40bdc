"""The JSON record of one peer run: every packet in both directions and the
connection events, in one sequence, written at exit whatever happened."""

import json
import os
import threading
import time


class Recorder:
    FORMAT = "zanpeer-record-1"

    def __init__(self, path=None, salt=None, script=None, deadline=None):
        self.path = path
        self.started_mono = time.monotonic()
        self._lock = threading.Lock()
        self._seq = 0
        self.doc = {
            "format": self.FORMAT,
            "salt": salt,
            "script": script,
            "port": None,
            "deadline": deadline,
            "started": time.time(),
            "finished": None,
            "result": None,
            "exitCode": None,
            "message": None,
            "events": [],
            "packets": [],
        }

    def now(self):
        return round(time.monotonic() - self.started_mono, 4)

    def _stamp(self, entry, conn):
        self._seq += 1
        entry["seq"] = self._seq
        entry["t"] = self.now()
        entry["conn"] = conn
        return entry

    def event(self, kind, conn=None, **fields):
        entry = {"kind": kind}
        entry.update(fields)
        with self._lock:
            self.doc["events"].append(self._stamp(entry, conn))
        return entry

    def packet(self, entry, conn):
        with self._lock:
            self.doc["packets"].append(self._stamp(entry, conn))
        return entry

    def finish(self, result, exit_code, message=None):
        with self._lock:
            if self.doc["result"] is None:
                self.doc["result"] = result
                self.doc["exitCode"] = exit_code
                self.doc["message"] = message
                self.doc["finished"] = time.time()

    def write(self):
        """Write the record atomically (a reader never sees half a file)."""
        if not self.path:
            return
        for attempt in range(3):
            try:
                with self._lock:
                    text = json.dumps(self.doc, indent=1)
                break
            except RuntimeError:
                # The forced exit writes from another thread while the script
                # may still be updating an entry; try again on a quieter dict.
                if attempt == 2:
                    raise
        tmp = "%s.tmp%d" % (self.path, os.getpid())
        with open(tmp, "w") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, self.path)
