"""Cross-check of two independently written codecs.

A packet description (JSON) is built and sealed here and compared byte for
byte with what the client's codec sealed from the same description; the
client's bytes are also opened and parsed here and compared with the
description. The description rules are in README.md beside this package.
"""

import argparse
import json
import random
import sys

from . import codec
from .names import Version

EXIT_ALL_EQUAL = 0
EXIT_DIFFERENT = 1
EXIT_BAD_INPUT = 2

_KNOWN_KEYS = {"version", "encrypt", "key", "sender", "dest", "addrType", "groups", "date", "time",
               "pacNum", "lastCrc", "sigAck", "commands", "negots", "cpp", "absent", "comment"}
_U16 = 0xFFFF
_U32 = 0xFFFFFFFF


class DescriptionError(ValueError):
    pass


def _int(d, name, low, high, default=0):
    value = d.get(name, default)
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise DescriptionError("%s must be an integer in [%d, %d], got %r" % (name, low, high, value))
    return value


def packet_from_description(d):
    """The codec.Packet a description stands for; DescriptionError when it breaks the rules."""
    if not isinstance(d, dict):
        raise DescriptionError("a description is a JSON object")
    unknown = set(d) - _KNOWN_KEYS
    if unknown:
        raise DescriptionError("unknown keys %s" % sorted(unknown))
    version = _int(d, "version", 3, 255, None)
    encrypt = d.get("encrypt", False)
    if not isinstance(encrypt, bool):
        raise DescriptionError("encrypt must be true or false")
    addr_type = _int(d, "addrType", 0, 0xFF)
    groups = d.get("groups")
    if groups is not None:
        if not isinstance(groups, list):
            raise DescriptionError("groups must be a list of ids or null")
        for g in groups:
            if isinstance(g, bool) or not isinstance(g, int) or not 0 <= g <= _U32:
                raise DescriptionError("group id %r out of range" % (g,))
    group_type = codec.is_group_address(addr_type)
    if version < Version.Numbered and (group_type or groups):
        raise DescriptionError("version %d has no group list (addrType 0x%x, groups %r)"
                               % (version, addr_type, groups))
    if groups and not group_type:
        raise DescriptionError("groups need an addrType whose low four bits are 10")
    pac_num = _int(d, "pacNum", 0, _U16)
    sig_ack = _int(d, "sigAck", 0, _U32)
    if version < Version.Numbered and (pac_num or sig_ack):
        raise DescriptionError("version %d has no packet number or acknowledgement; give 0" % version)
    try:
        commands = [codec.Command.from_json(c) for c in d.get("commands", [])]
        for c in commands:
            c.pack()
        negots = [codec.Negot.from_json(n) for n in d.get("negots", [])]
    except (KeyError, TypeError, ValueError) as e:
        raise DescriptionError("bad command or negot: %s" % e)
    for n in negots:
        if not 0 <= n.flags <= 0xFF:
            raise DescriptionError("negot flags %r out of range" % n.flags)
        for v in (n.hello, n.reply1, n.reply2):
            if not 0 <= v <= _U32:
                raise DescriptionError("negot value %r out of range" % v)
    return codec.Packet(
        version=version,
        sender=_int(d, "sender", 0, _U32),
        dest=_int(d, "dest", 0, _U32),
        addr_type=addr_type,
        groups=groups,
        date=_int(d, "date", -(1 << 63), (1 << 63) - 1),
        time=_int(d, "time", 0, _U32),
        key=_int(d, "key", 0, _U32),
        encrypt=encrypt,
        pac_num=pac_num,
        last_crc=_int(d, "lastCrc", 0, _U16),
        sig_ack=sig_ack,
        commands=commands,
        negots=negots,
    )


def content_difference(want, got):
    """First difference between the described packet and a parsed one, or None."""
    version = want.version
    fields = [("version", want.version, got.version),
              ("bitmask", want.effective_bitmask, got.effective_bitmask),
              ("sender", want.sender, got.sender),
              ("dest", want.dest, got.dest),
              ("addrType", want.addr_type, got.addr_type),
              ("groups", want.groups or None, got.groups or None),
              ("date", want.date, got.date),
              ("time", want.time, got.time),
              ("lastCrc", want.last_crc, got.last_crc)]
    if version >= Version.KeyInHeader:
        fields.append(("key", want.key, got.key))
    if version >= Version.Numbered:
        fields += [("pacNum", want.pac_num, got.pac_num), ("sigAck", want.sig_ack, got.sig_ack)]
    for name, a, b in fields:
        if a != b:
            return "%s: described %r, got %r" % (name, a, b)
    if len(want.commands) != len(got.commands):
        return "%d commands described, %d found" % (len(want.commands), len(got.commands))
    for i, (a, b) in enumerate(zip(want.commands, got.commands)):
        if a != b:
            return "command %d: described %r, got %r" % (i, a, b)
    if len(want.negots) != len(got.negots):
        return "%d negots described, %d found" % (len(want.negots), len(got.negots))
    for i, (a, b) in enumerate(zip(want.negots, got.negots)):
        if a != b:
            return "negot %d: described %r, got %r" % (i, a, b)
    return None


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return -1 if len(a) == len(b) else min(len(a), len(b))


def check_one(d, salt):
    want = packet_from_description(d)
    python = bytes(want.seal(salt))
    out = {"python": python.hex(), "equal": None, "firstDiff": -1}
    target = python
    if d.get("cpp") is not None:
        try:
            cpp = bytes.fromhex(d["cpp"])
        except (TypeError, ValueError):
            raise DescriptionError("cpp must be a hex string")
        out["firstDiff"] = first_difference(python, cpp)
        out["equal"] = out["firstDiff"] == -1
        target = cpp
    decoded = codec.decode(target, salt, connection_key=want.key, strict=True)
    out["openResult"] = decoded.open_result
    if decoded.packet is None:
        out["contentEqual"] = False
        out["message"] = decoded.error
    else:
        diff = content_difference(want, decoded.packet)
        out["contentEqual"] = diff is None
        out["message"] = diff
    return out


def run_check(descriptions, salt):
    """Returns (results, problems); an entry is good when equal is not false
    and its content matched."""
    if not isinstance(descriptions, list):
        raise DescriptionError("the input is a JSON list of descriptions")
    results, problems = [], []
    for i, d in enumerate(descriptions):
        try:
            r = check_one(d, salt)
        except DescriptionError as e:
            raise DescriptionError("description %d: %s" % (i, e))
        results.append(r)
        if r["equal"] is False:
            problems.append("description %d: bytes differ from offset %d" % (i, r["firstDiff"]))
        if not r["contentEqual"]:
            problems.append("description %d: open result %s, content: %s" % (i, r["openResult"], r["message"]))
    return results, problems


# ---------------------------------------------------------------------------
# Random descriptions

_PLAIN_TYPES = [0, 1, 2, 7, 0x97, 0xA0, 0xB0]
_GROUP_TYPES = [10, 0x1A, 0x9A]
_NAN_FLOATS = [0x7FC00000, 0xFF800001, 0x80000000, 0x7F800000, 0x00000001]
_NAN_DOUBLES = [0x7FF8000000000000, 0xFFF0000000000001, 0x8000000000000000, 0x0000000000000001]


def _random_items(rng, kind, budget):
    if kind == "shorts":
        return [rng.randrange(1 << 16) for _ in range(rng.choice([0, 1, 2, 10, 11, rng.randrange(20)]))]
    if kind == "longs":
        return [rng.choice([0, _U32, rng.randrange(1 << 32)]) for _ in range(rng.choice([0, 1, 8, 9, rng.randrange(16)]))]
    if kind == "long64s":
        return [rng.choice([0, (1 << 64) - 1, rng.randrange(1 << 64)]) for _ in range(rng.choice([0, 1, 2, 3]))]
    if kind == "floats":
        return [rng.choice(_NAN_FLOATS + [rng.randrange(1 << 32)]) for _ in range(rng.choice([0, 1, 2, 3]))]
    if kind == "doubles":
        return [rng.choice(_NAN_DOUBLES + [rng.randrange(1 << 64)]) for _ in range(rng.choice([0, 1, 2, 3]))]
    buffers = []
    for _ in range(rng.choice([0, 1, 2, 10, 11, rng.randrange(6)])):
        size = rng.choice([0, 0, 1, 3, 4, 5, rng.randrange(64), rng.randrange(600), rng.randrange(2000)])
        size = max(0, min(size, budget[0]))
        budget[0] -= size
        buffers.append(bytes(rng.randrange(256) for _ in range(size)).hex())
    return buffers


def random_description(rng, index):
    version = 3 + index % 6
    # Each version gets key 0 and a nonzero key in turn.
    key = 0 if (index // 6) % 2 == 0 else rng.choice([1, 0xFFFFFFFF, rng.randrange(1, 1 << 32)])
    if version >= Version.Numbered and rng.random() < 0.3:
        addr_type = rng.choice(_GROUP_TYPES)
        groups = rng.choice([None, [], [rng.randrange(1 << 32) for _ in range(rng.randrange(1, 6))]])
    else:
        addr_type = rng.choice(_PLAIN_TYPES)
        groups = None
    budget = [rng.choice([64, 600, 3000])]
    commands = []
    for _ in range(rng.choice([0, 1, 1, 2, 3, 4])):
        cmd = {"number": rng.randrange(1 << 16)}
        for kind in ("shorts", "longs", "long64s", "floats", "doubles", "buffers"):
            if rng.random() < 0.5:
                cmd[kind] = _random_items(rng, kind, budget)
        commands.append(cmd)
    negots = []
    for _ in range(rng.choice([0, 0, 1, 1, 2, 3])):
        flags = rng.choice([0, codec.HELLO, codec.REPLY, codec.ACK, codec.NACK,
                            codec.HELLO | codec.REPLY, codec.ACK | codec.NACK,
                            codec.HELLO | codec.ACK, codec.REPLY | codec.NACK, codec.NEGOT_KNOWN])
        negots.append({"flags": flags,
                       "hello": rng.randrange(1 << 32) if flags & codec.HELLO else 0,
                       "reply1": rng.randrange(1 << 32) if flags & codec.REPLY else 0,
                       "reply2": rng.randrange(1 << 32) if flags & codec.REPLY else 0})
    d = {
        "version": version,
        "encrypt": rng.random() < 0.75,
        "key": key,
        "sender": rng.randrange(1 << 32),
        "dest": rng.choice([0, 0x90000000, rng.randrange(1 << 32)]),
        "addrType": addr_type,
        "groups": groups,
        "date": rng.choice([0, -1, 1700000000, (1 << 63) - 1, -(1 << 63), rng.randrange(-(1 << 40), 1 << 40)]),
        "time": rng.choice([0, 86399999, rng.randrange(86400000)]),
        "pacNum": rng.choice([1, 65533, rng.randrange(1, 65534)]) if version >= Version.Numbered else 0,
        "lastCrc": rng.randrange(1 << 16),
        "sigAck": rng.choice([0, rng.randrange(1 << 32)]) if version >= Version.Numbered else 0,
        "commands": commands,
        "negots": negots,
    }
    absent = codec.Layout(version).absent_fields()
    if absent:
        d["absent"] = absent
    return d


def generate(count, seed):
    rng = random.Random(seed)
    return [random_description(rng, i) for i in range(count)]


def main(argv=None):
    ap = argparse.ArgumentParser(prog="crosscheck.py",
                                 description="Compare packets sealed by the client's codec with this one's.")
    ap.add_argument("--salt", default=codec.DEFAULT_SALT, help="6-character digest salt (default %(default)s)")
    ap.add_argument("--generate", type=int, metavar="N", help="write N random descriptions to stdout")
    ap.add_argument("--seed", type=int, default=1, help="seed of --generate (default %(default)s)")
    ap.add_argument("input", nargs="?", help="JSON list of packet descriptions")
    ap.add_argument("output", nargs="?", help="JSON list of results")
    args = ap.parse_args(argv)
    try:
        codec.salt_bytes(args.salt)
    except ValueError as e:
        ap.error(str(e))
    if args.generate is not None:
        if args.generate < 0:
            ap.error("--generate wants a count of 0 or more")
        json.dump(generate(args.generate, args.seed), sys.stdout, indent=1)
        sys.stdout.write("\n")
        return EXIT_ALL_EQUAL
    if not args.input or not args.output:
        ap.error("give an input and an output file, or --generate N")
    try:
        with open(args.input) as f:
            descriptions = json.load(f)
        results, problems = run_check(descriptions, args.salt)
    except (OSError, json.JSONDecodeError, DescriptionError) as e:
        sys.stderr.write("crosscheck: %s\n" % e)
        return EXIT_BAD_INPUT
    with open(args.output, "w") as f:
        json.dump(results, f, indent=1)
        f.write("\n")
    if problems:
        sys.stderr.write("crosscheck: %d of %d packets differ\n" % (
            sum(1 for r in results if r["equal"] is False or not r["contentEqual"]), len(results)))
        for p in problems:
            sys.stderr.write("  %s\n" % p)
        return EXIT_DIFFERENT
    return EXIT_ALL_EQUAL
