#!/usr/bin/env python3
"""Writes the emoticon catalogue that the lobby's picker models compile in
(lobby/models/emoticoncatalogue_data.cpp): for each of the 25 tabs, its name,
its icon numbers in display order and the code of each, as constant arrays,
so nothing is parsed at start-up. Same source as the emoticon table resource
(emoticon_catalogue.py). Standard library only.

    make_emoticon_catalogue.py
"""
import os

import emoticon_catalogue

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "lobby", "models", "emoticoncatalogue_data.cpp")


def c_string(text):
    """A C++ string literal of ASCII text, escaped so it reads back as is
    (a "?" is escaped too, so no two of them ever start a trigraph)."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
    return '"%s"' % escaped


def wrap(items, indent="    ", width=110):
    lines, current = [], indent
    for item in items:
        piece = item + ","
        if len(current) + len(piece) + 1 > width and current.strip():
            lines.append(current.rstrip())
            current = indent
        current += piece + " "
    if current.strip():
        lines.append(current.rstrip())
    return lines


def main():
    tabs = emoticon_catalogue.tabs()
    codes = emoticon_catalogue.codes()
    out = ["// Written by resources/make_emoticon_catalogue.py; do not edit.",
           "// The emoticon picker's 25 tabs: icon numbers in display order and their codes.",
           "",
           '#include "emoticoncatalogue.h"',
           "",
           "namespace {", ""]
    for index, (name, icons) in enumerate(tabs):
        out.append("// %d %s: %d icons" % (index, name, len(icons)))
        out.append("const int32_t icons%d[] = {" % index)
        out += wrap([str(n) for n in icons])
        out.append("};")
        out.append("const char* const codes%d[] = {" % index)
        out += wrap([c_string(codes[n]) for n in icons])
        out.append("};")
        out.append("")
    out.append("} // namespace")
    out.append("")
    out.append("const EmoticonTab kEmoticonTabs[kEmoticonTabCount] = {")
    for index, (name, icons) in enumerate(tabs):
        out.append("    {%s, icons%d, codes%d, %d}," % (c_string(name), index, index, len(icons)))
    out.append("};")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
