"""Checks that the scripted peer's protocol names (zanpeer/names.py) are the
C++ client's (comm/zan_protocol.h): each class of names.py holds every name
of its C++ enum or namespace, with the same value, and nothing else.

    check_names.py --header comm/zan_protocol.h
    check_names.py --self-test

The header is read with a small parser of its own: `namespace X { enum ...
{ A = 1, B = A | 2, }; constexpr T C = 3; }` and `enum X : T { ... };`,
values written as numbers, earlier names of the same block and `|`, `&`,
`+`, `<<`. A value it cannot read fails the check rather than be skipped.
"""

import argparse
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


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args(argv)
    if args.self_test:
        result = unittest.main(argv=[sys.argv[0]], exit=False, defaultTest="SelfTest").result
        return EXIT_AGREE if result.wasSuccessful() else EXIT_DIFFERENT
    if not args.header:
        parser.error("--header or --self-test")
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
