"""Checks that the scripted peer's protocol names (zanpeer/names.py) are the
C++ client's (comm/zan_protocol.h): each class of names.py holds every name
of its C++ enum or namespace, with the same value, and nothing else.

    check_names.py --header comm/zan_protocol.h
    check_names.py --scan tests
    check_names.py --self-test

--scan reads the Python of the peer, the site and the scripts and fails on
a bare number where names.py has the name: a command number given to a
command builder, an expectation or a comparison with a command's number,
an address type given to a packet or compared with one, and a protocol
version compared with a packet's.

The header is read with a small parser of its own: `namespace X { enum ...
{ A = 1, B = A | 2, }; constexpr T C = 3; }` and `enum X : T { ... };`,
values written as numbers, earlier names of the same block and `|`, `&`,
`+`, `<<`. A value it cannot read fails the check rather than be skipped.
"""

import argparse
import ast
import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from zanpeer import names  # noqa: E402

# Python class of names.py -> the C++ block it copies.
PAIRS = {
    "Version": "ZAN_Version",
    "Address": "ZAN_Address",
    "ConnectionStates": "ConnectionStates",
    "ConnState": "ZAN_ConnState",
    "EngineCmd": "ZAN_EngineCmd",
    "ServerCmd": "ZAN_ServerCmd",
    "TransferCode": "ZAN_TransferCode",
    "Grant": "ZAN_Grant",
}

EXIT_AGREE = 0
EXIT_DIFFERENT = 1
EXIT_BAD_INPUT = 2


class HeaderError(Exception):
    pass


_NAME = re.compile(r"[A-Za-z_]\w*")
_EXPR = re.compile(r"^[0-9A-Fa-fxXuU\s|&+()<>-]*$")


def _strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def _value(expr, known, where):
    """The value of one enumerator or constant, from numbers and names
    already seen (in this block, then in any block)."""
    def name_value(match):
        word = match.group(0)
        if re.fullmatch(r"0[xX][0-9A-Fa-f]+[uU]?|[0-9]+[uU]?", word):
            return word
        for scope in known:
            if word in scope:
                return str(scope[word])
        raise HeaderError("%s: unknown name %s" % (where, word))
    text = re.sub(r"\b(0[xX][0-9A-Fa-f]+[uU]?|[0-9]+[uU]?|[A-Za-z_]\w*)\b", name_value, expr)
    text = re.sub(r"(?<=[0-9A-Fa-f])[uU]\b", "", text)
    if not _EXPR.match(text):
        raise HeaderError("%s: cannot read %r" % (where, expr))
    try:
        return int(eval(text, {"__builtins__": {}}, {}))  # digits and operators only
    except Exception as error:
        raise HeaderError("%s: cannot read %r (%s)" % (where, expr, error))


def _enumerators(body, block, known):
    out = {}
    implicit = 0
    for item in body.split(","):
        item = item.strip()
        if not item:
            continue
        if "=" in item:
            name, expr = (part.strip() for part in item.split("=", 1))
            value = _value(expr, [out] + known, "%s::%s" % (block, name))
        else:
            name, value = item, implicit
        if not _NAME.fullmatch(name):
            raise HeaderError("%s: not a name: %r" % (block, name))
        out[name] = value
        implicit = value + 1
    return out


def parse_header(text):
    """{block name: {name: value}} for the header's named enums and the
    namespaces that hold an enum or constexpr integers."""
    text = _strip_comments(text)
    blocks = {}
    everything = []
    pos = 0
    pattern = re.compile(r"namespace\s+(\w+)\s*\{|enum\s+(\w+)?\s*(?::\s*\w+)?\s*\{")
    while True:
        match = pattern.search(text, pos)
        if not match:
            break
        if match.group(1):
            namespace = match.group(1)
            # Comments are gone: the namespace ends at its first closing
            # brace at depth zero.
            depth, i = 1, match.end()
            while depth:
                if text[i] == "{":
                    depth += 1
                elif text[i] == "}":
                    depth -= 1
                i += 1
            body = text[match.end():i - 1]
            names_here = {}
            for enum in re.finditer(r"enum\s*(?::\s*\w+)?\s*\{(.*?)\}\s*;", body, flags=re.S):
                names_here.update(_enumerators(enum.group(1), namespace, [names_here] + everything))
            for const in re.finditer(r"constexpr\s+\w+\s+(\w+)\s*=\s*([^;]+);", body):
                names_here[const.group(1)] = _value(const.group(2), [names_here] + everything,
                                                    "%s::%s" % (namespace, const.group(1)))
            if names_here:
                blocks[namespace] = names_here
                everything.append(names_here)
            pos = i
        else:
            name = match.group(2)
            close = text.index("}", match.end())
            if name:
                blocks[name] = _enumerators(text[match.end():close], name, everything)
                everything.append(blocks[name])
            pos = close
    return blocks


def python_names(cls):
    return {k: v for k, v in vars(cls).items() if not k.startswith("_") and isinstance(v, int)}


def compare(blocks, module=names):
    """The differences, one line each; empty when the two agree."""
    problems = []
    for py, cpp in PAIRS.items():
        theirs = blocks.get(cpp)
        ours = getattr(module, py, None)
        if theirs is None:
            problems.append("the header has no %s" % cpp)
            continue
        if ours is None:
            problems.append("names.py has no class %s" % py)
            continue
        ours = python_names(ours)
        for name, value in sorted(theirs.items()):
            if name not in ours:
                problems.append("%s.%s missing (C++ %s::%s = %#x)" % (py, name, cpp, name, value))
            elif ours[name] != value:
                problems.append("%s.%s = %#x, C++ %s::%s = %#x" % (py, name, ours[name], cpp, name, value))
        for name in sorted(set(ours) - set(theirs)):
            problems.append("%s.%s is not in C++ %s" % (py, name, cpp))
    return problems


# --- Bare numbers in the Python that uses the names -----------------------

# Files the scan leaves alone: the names themselves, this check, and the
# codec's own tests, which build commands and headers of any number and
# version to test the encoding, not the protocol.
SCAN_SKIPS = {"names.py", "check_names.py", "test_codec.py"}

# Calls whose first argument is a command number.
_FIRST_IS_COMMAND = {"cmd_from_signature", "cmd_simple", "Command", "command", "auto", "skip",
                     "none_before_room_mark", "none_before_own_line"}


def _values(cls):
    return set(python_names(cls).values())


def _literal(node):
    return isinstance(node, ast.Constant) and type(node.value) is int


def _func_name(call):
    if isinstance(call.func, ast.Attribute):
        return call.func.attr, True
    if isinstance(call.func, ast.Name):
        return call.func.id, False
    return "", False


def _is_version(node):
    name = node.attr if isinstance(node, ast.Attribute) else getattr(node, "id", "")
    return name == "version"


def _is_address(node):
    name = node.attr if isinstance(node, ast.Attribute) else getattr(node, "id", "")
    return name in ("addr", "addr_type")


def _is_number_field(node):
    """x.number, x.numbers or e.get("number") / e.get("numbers")."""
    if isinstance(node, ast.Attribute):
        return node.attr in ("number", "numbers")
    if isinstance(node, ast.Call) and isinstance(node.func, ast.Attribute) and node.func.attr == "get" \
            and node.args and isinstance(node.args[0], ast.Constant):
        return node.args[0].value in ("number", "numbers")
    return False


def _elements(node):
    if isinstance(node, (ast.List, ast.Tuple, ast.Set)):
        return list(node.elts)
    return [node]


def bare_numbers(source, module=names):
    """(line, what, value) of each bare number where a name belongs."""
    commands = _values(module.ServerCmd) | _values(module.EngineCmd)
    addresses = _values(module.Address)
    versions = _values(module.Version) - {module.Version.Oldest}
    found = []

    def command(node, where):
        for item in _elements(node):
            if _literal(item) and item.value in commands:
                found.append((item.lineno, "command number in " + where, item.value))

    def address(node, where):
        for item in _elements(node):
            if _literal(item) and item.value in addresses:
                found.append((item.lineno, "address type in " + where, item.value))

    for node in ast.walk(ast.parse(source)):
        if isinstance(node, ast.Call):
            name, method = _func_name(node)
            args = node.args
            if args and (name in _FIRST_IS_COMMAND or (name == "event" and not method)):
                command(args[0], name)
            if name == "skip":
                for arg in args[1:]:
                    command(arg, name)
            if name == "get" and len(args) == 2 and isinstance(args[1], ast.Constant) \
                    and isinstance(args[1].value, str):
                command(args[0], "get")
            if name == "unpack_signature" and len(args) == 3:
                command(args[2], name)
            if name == "wait_for":
                ints = [a for a in args[:2] if _literal(a)]
                if ints:
                    command(ints[0], name)
            if name == "expect_request" and len(args) >= 4:
                address(args[2], name)
                if isinstance(args[3], (ast.List, ast.Tuple)):
                    for pair in args[3].elts:
                        if isinstance(pair, ast.Tuple) and pair.elts:
                            command(pair.elts[0], name)
            for keyword in node.keywords:
                if keyword.arg in ("commands", "numbers", "number"):
                    command(keyword.value, keyword.arg + "=")
                elif keyword.arg == "addr_type":
                    address(keyword.value, "addr_type=")
        elif isinstance(node, ast.Compare):
            sides = [node.left] + node.comparators
            for i, op in enumerate(node.ops):
                left, right = sides[i], sides[i + 1]
                if isinstance(op, (ast.In, ast.NotIn)):
                    # `0x410 in r.numbers`, `addr in (7, 0x97)`
                    if _is_number_field(right):
                        command(left, "a comparison")
                    if _is_address(left):
                        address(right, "a comparison")
                    continue
                for one, other in ((left, right), (right, left)):
                    if _is_number_field(other):
                        command(one, "a comparison")
                    if _is_address(other):
                        address(one, "a comparison")
                    if _is_version(other) and _literal(one) and one.value in versions:
                        found.append((one.lineno, "version in a comparison", one.value))
        elif isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
            # Default values of address-type parameters.
            params = node.args.args[-len(node.args.defaults):] if node.args.defaults else []
            for param, default in list(zip(params, node.args.defaults)) + \
                    [(p, d) for p, d in zip(node.args.kwonlyargs, node.args.kw_defaults) if d is not None]:
                if param.arg == "addr_type":
                    address(default, "a default")
    return sorted(set(found))


def scan(root):
    """Lines `path:line: what 0x..` for every bare number under root."""
    problems = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for name in sorted(files):
            if not name.endswith(".py") or name in SCAN_SKIPS:
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                source = f.read()
            for line, what, value in bare_numbers(source):
                problems.append("%s:%d: bare %s: %#x" % (os.path.relpath(path, root), line, what, value))
    return problems


class SelfTest(unittest.TestCase):
    HEADER = """
        // Comment { with braces }
        namespace ZAN_Version {
        enum : uint8_t {
            Oldest = 3, // a comment
            Numbered = 7,
        };
        } // namespace ZAN_Version
        enum Plain : uint32_t { A = 16, B, C = A | 0x80u, };
        namespace ZAN_Grant {
        constexpr uint32_t Granted = 0x1;
        constexpr uint32_t Twice = Granted << 1;
        } // namespace ZAN_Grant
        namespace ZAN_Helpers {
        constexpr bool isIt(uint8_t t) { return t == 3; }
        } // namespace ZAN_Helpers
    """

    def test_parses_enums_namespaces_and_expressions(self):
        blocks = parse_header(self.HEADER)
        self.assertEqual(blocks["ZAN_Version"], {"Oldest": 3, "Numbered": 7})
        self.assertEqual(blocks["Plain"], {"A": 16, "B": 17, "C": 0x90})
        self.assertEqual(blocks["ZAN_Grant"], {"Granted": 1, "Twice": 2})
        self.assertNotIn("ZAN_Helpers", blocks)

    def test_an_unreadable_value_fails(self):
        with self.assertRaises(HeaderError):
            parse_header("namespace N { enum : int { A = sizeof(int), }; }")
        with self.assertRaises(HeaderError):
            parse_header("namespace N { enum : int { A = Unknown | 1, }; }")

    def test_reports_missing_wrong_and_extra_names(self):
        class Module:
            class Version:
                Oldest = 3
                Numbered = 8
                Extra = 1
        pairs = dict(PAIRS)
        try:
            PAIRS.clear()
            PAIRS["Version"] = "ZAN_Version"
            problems = compare(parse_header(self.HEADER), Module)
        finally:
            PAIRS.clear()
            PAIRS.update(pairs)
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("Version.Numbered = 0x8", problems[0])
        self.assertIn("Version.Extra is not in C++", problems[1])

    def test_the_real_header_is_read_whole(self):
        header = os.path.join(HERE, "..", "..", "comm", "zan_protocol.h")
        blocks = parse_header(open(header, encoding="utf-8").read())
        for cpp in PAIRS.values():
            self.assertIn(cpp, blocks)
        self.assertEqual(blocks["ZAN_ServerCmd"]["Chat"], 0x410)
        self.assertEqual(blocks["ZAN_Address"]["StatusUpstream"], 0x97)

    def test_scan_finds_bare_numbers_where_names_belong(self):
        source = """
conn.send(conn.packet(commands=[cmd_from_signature(0x410, "2SX2LW", *items)], addr_type=2))
conn.expect(commands=[4])
items = got.get(0x116, "S3L")
if cmd.number == 0x872 or 0x201 in received.numbers or received.numbers != [0x811]:
    pass
if packet.addr_type != 0xB0 or addr in (7, 0x97) or conn.version >= 7:
    pass
expect_request(conn, ME, 7, [(0x201, [ME, 17])])
server.log.find(kind="relay", number=0x430)
def send(self, *commands, addr_type=0):
    pass
"""
        found = bare_numbers(source)
        values = sorted((line, value) for line, _, value in found)
        self.assertEqual(values, [(2, 0x2), (2, 0x410), (3, 0x4), (4, 0x116), (5, 0x201), (5, 0x811),
                                  (5, 0x872), (7, 0x7), (7, 0x7), (7, 0x97), (7, 0xB0), (9, 0x7),
                                  (9, 0x201), (10, 0x430), (11, 0x0)], found)

    def test_scan_passes_names_test_numbers_and_data(self):
        source = """
conn.send(conn.packet(commands=[cmd_from_signature(ServerCmd.Chat, "2SX2LW", *items)],
                      addr_type=Address.Table))
conn.expect(commands=[0x300])                  # a command of the test's own
cmd_from_signature(ServerCmd.Status, "LW", 0x410, 4)   # items are data
log.event(1, "nack")                           # a connection number
ids = [0x101, 0x102]
if conn.version >= Version.Numbered and version > 3:
    pass
"""
        self.assertEqual(bare_numbers(source), [])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header")
    parser.add_argument("--scan", metavar="DIR")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args(argv)
    if args.self_test:
        result = unittest.main(argv=[sys.argv[0]], exit=False, defaultTest="SelfTest").result
        return EXIT_AGREE if result.wasSuccessful() else EXIT_DIFFERENT
    if args.scan:
        problems = scan(args.scan)
        for line in problems:
            print(line)
        if not problems:
            print("no bare protocol numbers under %s" % args.scan)
        return EXIT_DIFFERENT if problems else EXIT_AGREE
    if not args.header:
        parser.error("--header, --scan or --self-test")
    try:
        with open(args.header, encoding="utf-8") as f:
            blocks = parse_header(f.read())
    except (OSError, HeaderError) as error:
        print(error)
        return EXIT_BAD_INPUT
    problems = compare(blocks)
    for line in problems:
        print(line)
    if not problems:
        print("names.py agrees with %s" % os.path.basename(args.header))
    return EXIT_DIFFERENT if problems else EXIT_AGREE


if __name__ == "__main__":
    sys.exit(main())
