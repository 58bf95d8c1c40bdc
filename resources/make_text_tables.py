#!/usr/bin/env python3
"""Writes the client's text tables, using only the standard library.

text/iconInfo.txt, the emoticon table: one line per emoticon, the icon
number, a comma and the code typed in chat, CR LF line ends; numbers 10001
to 11969 in order, every code distinct, from the emoticon catalogue
(emoticon_catalogue.py), which the lobby's compiled-in catalogue shares.

    make_text_tables.py
"""
import os

import emoticon_catalogue

HERE = os.path.dirname(os.path.abspath(__file__))


def write_icon_info(path):
    codes = emoticon_catalogue.codes()
    lines = ["%d,%s" % (number, codes[number]) for number in sorted(codes)]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    os.makedirs(os.path.join(HERE, "text"), exist_ok=True)
    write_icon_info(os.path.join(HERE, "text", "iconInfo.txt"))


if __name__ == "__main__":
    main()
