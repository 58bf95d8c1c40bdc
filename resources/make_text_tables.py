#!/usr/bin/env python3
"""Writes the client's text tables, using only the standard library.

text/iconInfo.txt, the emoticon table: one line per emoticon, the icon
number, a comma and the code typed in chat, CR LF line ends; numbers 10001
to 11969 in order, every code distinct. The client finds codes in
lower-cased chat text, so codes are lower case; a code that read as a
number would be taken for an icon number, so none does; none holds a comma.

    make_text_tables.py
"""
import itertools
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST_EMOTICON = 10001
LAST_EMOTICON = 11969

# The faces people type anyway come first.
CLASSIC = [":)", ":(", ";)", ":d", ":p", ":o", ":|", ":/", ":'(", ":*", "<3", "8)", ":s", ":$",
           "(y)", "(n)", ">:(", ":@", "o:)", "x-(", "b-)", "=)", "=(", ":-)", ":-(", ";-)", ":-d",
           ":-p", ":-o", ":-|", ":-/", ":-*", "</3", "^_^", "-_-", "o_o", "t_t", "xd", ":3", ":]"]

CONSONANTS = "bdfgklmnprstvz"
VOWELS = "aeiou"


def words():
    """Short pronounceable names, in a fixed order, never repeating."""
    for length in (2, 3):
        for parts in itertools.product(*([[c + v for c in CONSONANTS for v in VOWELS]] * length)):
            yield "".join(parts)


def emoticon_codes():
    count = LAST_EMOTICON - FIRST_EMOTICON + 1
    codes = list(CLASSIC)
    names = words()
    while len(codes) < count:
        # Colons around the name keep one code from starting inside another.
        codes.append(":%s:" % next(names))
    return codes[:count]


def write_icon_info(path):
    codes = emoticon_codes()
    assert len(set(codes)) == len(codes)
    assert all("," not in c and c == c.lower() and not c.lstrip("+-").isdigit() for c in codes)
    lines = ["%d,%s" % (FIRST_EMOTICON + i, code) for i, code in enumerate(codes)]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    os.makedirs(os.path.join(HERE, "text"), exist_ok=True)
    write_icon_info(os.path.join(HERE, "text", "iconInfo.txt"))


if __name__ == "__main__":
    main()
