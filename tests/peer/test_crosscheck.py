"""Tests of the cross-codec tool through its command line and its rules."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from zanpeer import codec, crosscheck  # noqa: E402
from zanpeer.names import ServerCmd  # noqa: E402

TOOL = os.path.join(HERE, "crosscheck.py")
SALT = "XSALT9"


def run_tool(*args):
    return subprocess.run([sys.executable, TOOL] + list(args), capture_output=True, text=True, timeout=120)


class CrosscheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="crosscheck-")
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def check(self, descriptions):
        with open(self.path("in.json"), "w") as f:
            json.dump(descriptions, f)
        r = run_tool("--salt", SALT, self.path("in.json"), self.path("out.json"))
        results = None
        if os.path.exists(self.path("out.json")):
            with open(self.path("out.json")) as f:
                results = json.load(f)
        return r, results

    def generated(self, count=120, seed=3):
        r = run_tool("--generate", str(count), "--seed", str(seed))
        self.assertEqual(r.returncode, 0, r.stderr)
        return json.loads(r.stdout)

    def test_generated_descriptions_cover_the_ground(self):
        ds = self.generated()
        self.assertEqual(ds, self.generated(), "the same seed gave other descriptions")
        self.assertNotEqual(ds, self.generated(seed=4))
        combos = {(d["version"], d["key"] != 0) for d in ds}
        self.assertEqual(combos, {(v, k) for v in range(3, 9) for k in (False, True)})
        commands = [c for d in ds for c in d["commands"]]
        for kind in ("shorts", "longs", "long64s", "floats", "doubles", "buffers"):
            self.assertTrue(any(c.get(kind) for c in commands), kind)
        self.assertTrue(any("" in c.get("buffers", []) for c in commands), "no empty buffer")
        self.assertTrue(any(not d["commands"] for d in ds) and any(not d["negots"] for d in ds))
        self.assertGreater(len({n["flags"] for d in ds for n in d["negots"]}), 6)
        self.assertTrue(any(d["groups"] for d in ds))
        for d in ds:
            if d["version"] < 7:
                self.assertEqual((d["groups"], d["pacNum"], d["sigAck"]), (None, 0, 0))
                self.assertIn("pacNum", d["absent"])
        sizes = [len(crosscheck.packet_from_description(d).seal(SALT)) for d in ds]
        self.assertGreater(max(sizes), 2000)
        self.assertLess(max(sizes), 8192)

    def test_identical_bytes_pass(self):
        ds = self.generated(60)
        _, first = self.check(ds)
        for d, r in zip(ds, first):
            d["cpp"] = r["python"]
        r, results = self.check(ds)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(all(x["equal"] and x["firstDiff"] == -1 and x["openResult"] == 0 and x["contentEqual"]
                            for x in results))

    def test_differences_are_located_and_explained(self):
        d = {"version": 8, "encrypt": True, "key": 0x1234, "sender": 7, "dest": 9, "addrType": 0,
             "groups": None, "date": 1700000000, "time": 5, "pacNum": 3, "lastCrc": 0x4321, "sigAck": 0,
             "commands": [{"number": ServerCmd.WhereIs, "longs": [7], "buffers": ["616200"]}], "negots": []}
        python = bytes(crosscheck.packet_from_description(d).seal(SALT))

        def changed(offset):
            b = bytearray(python)
            b[offset] ^= 0x10
            return b.hex()

        cases = [
            # name, cpp bytes, first difference, open result, content equal
            ("body byte", changed(80), 80, codec.OPEN_BAD_CHECKSUM, False),
            ("sender byte", changed(16), 16, codec.OPEN_BAD_DIGEST, False),
            ("last checksum (unsealed)", changed(54), 54, codec.OPEN_OK, False),
            ("one byte missing", python[:-1].hex(), len(python) - 1, codec.OPEN_BAD_CHECKSUM, False),
        ]
        for name, cpp, offset, result, content in cases:
            with self.subTest(name):
                r, results = self.check([dict(d, cpp=cpp)])
                self.assertEqual(r.returncode, 1)
                self.assertIn("description 0", r.stderr)
                self.assertEqual((results[0]["equal"], results[0]["firstDiff"], results[0]["openResult"],
                                  results[0]["contentEqual"]), (False, offset, result, content))
        _, results = self.check([dict(d, cpp=changed(54))])
        self.assertIn("lastCrc", results[0]["message"])

    def test_description_rules(self):
        base = {"version": 8, "encrypt": False, "key": 0, "sender": 1, "dest": 2, "addrType": 0,
                "groups": None, "date": 0, "time": 0, "pacNum": 0, "lastCrc": 0, "sigAck": 0,
                "commands": [], "negots": []}
        bitmask_cases = [
            ("encrypt with key 0 leaves 0x08 clear", dict(encrypt=True, key=0), 0x00),
            ("a key without encrypt leaves 0x08 clear", dict(encrypt=False, key=5), 0x00),
            ("encrypt and key", dict(encrypt=True, key=5), 0x08),
            ("commands and negots", dict(commands=[{"number": 1}], negots=[{"flags": 0x20}]), 0x03),
        ]
        for name, fields, bitmask in bitmask_cases:
            with self.subTest(name):
                self.assertEqual(crosscheck.packet_from_description(dict(base, **fields)).seal(SALT)[9], bitmask)

        nack_only = dict(base, sender=0, dest=0, negots=[{"flags": 0x20}])
        python = crosscheck.check_one(nack_only, SALT)["python"]
        self.assertEqual(len(python) // 2, 75)
        # Negot count 1, the NACK record, the trailer 75.
        self.assertEqual(python[-18:], "0001" + "000320" + "0000004b")

        refused = [
            ("group list below version 7", dict(version=6, addrType=10)),
            ("packet number below version 7", dict(version=5, pacNum=1)),
            ("groups without a group address type", dict(groups=[1])),
            ("unknown key", dict(flavour=1)),
            ("command with a mask missing a kind", dict(commands=[{"number": 1, "mask": 1, "longs": [2]}])),
            ("short out of range", dict(commands=[{"number": 1, "shorts": [70000]}])),
        ]
        for name, fields in refused:
            with self.subTest(name):
                r, _ = self.check([dict(base, **fields)])
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("description 0", r.stderr)

    def test_without_cpp_the_python_bytes_are_checked(self):
        r, results = self.check(self.generated(12))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(all(x["equal"] is None and x["firstDiff"] == -1 and x["contentEqual"] for x in results))


if __name__ == "__main__":
    unittest.main()
