#!/usr/bin/env python3
"""Writes the client's text tables, using only the standard library.

text/iconInfo.txt, the emoticon table: one line per emoticon, the icon
number, a comma and the code typed in chat, CR LF line ends; numbers 10001
to 11969 in order, every code distinct, from the emoticon catalogue
(emoticon_catalogue.py), which the lobby's compiled-in catalogue shares.

text/lineCommands.txt, the slash commands of the lobby chat line: one line
per command, the command with its slash, the argument count and the request
code, separated by commas, CR LF line ends. Two commands have both numbers
empty: they are known words that make no request.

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


# (command, argument count, request code); None writes an empty field.
LINE_COMMANDS = [
    ("/badnick", 2, 40), ("/block", 1, 1), ("/boot", 2, 31), ("/boot5", 2, 32), ("/boot60", 2, 33),
    ("/bootday", 2, 34), ("/bootday3", 2, 35), ("/bootday30", 2, 37), ("/bootday7", 2, 36),
    ("/bootforever", 2, 38), ("/chattermsg", 1, 11), ("/clearchat", 0, 81), ("/enter", 0, 90),
    ("/eventicon", 2, 72), ("/exit", 0, 90), ("/flag", 2, 8), ("/friend", 3, 3), ("/gag", None, None),
    ("/gag5", 2, 15), ("/gag60", 2, 16), ("/gagday", 2, 17), ("/gagday3", 2, 18), ("/gagday30", 2, 20),
    ("/gagday7", 2, 19), ("/gagforever", 2, 21), ("/getip", 1, 41), ("/getmaxfriends", 1, 79),
    ("/getping", 1, 42), ("/getplayerlevel", 1, 77), ("/greet", 1, 12), ("/ignore", 1, 2),
    ("/dovrane", 1, 14), ("/nofriend", 1, 0), ("/playermsg", 1, 10),
    ("/promote", 2, 50), ("/ratings", 1, 7), ("/reinitialize", 0, 82), ("/restoreallicons", 1, 73),
    ("/restorebefore", 1, 74), ("/restoreflags", 0, 83), ("/restoresince", 1, 75), ("/results", 0, 84),
    ("/roommsg", 1, 9), ("/seteventflag", 2, 71), ("/seticon", 2, 70), ("/setmaxfriends", 2, 78),
    ("/setmoderate", 0, 85), ("/setmyicon", 1, 80), ("/setplayerlevel", 2, 76), ("/setwinner", 2, 43),
    ("/zofgag", None, None), ("/zofgag5", 2, 23), ("/zofgag60", 2, 24), ("/zofgagday", 2, 25),
    ("/zofgagday3", 2, 26), ("/zofgagday30", 2, 28), ("/zofgagday7", 2, 27), ("/zofgagforever", 2, 29),
    ("/zofungag", 2, 30), ("/silence", 0, 86), ("/timestamp", 0, 87), ("/unblock", 1, 4),
    ("/unboot", 2, 39), ("/ungag", 2, 22), ("/ungreet", 0, 88), ("/unignore", 1, 5),
    ("/unsilence", 0, 89), ("/whereis", 1, 6),
]


def write_line_commands(path):
    def field(value):
        return "" if value is None else str(value)
    lines = ["%s,%s,%s" % (word, field(count), field(code)) for word, count, code in LINE_COMMANDS]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("ascii"))


def main():
    os.makedirs(os.path.join(HERE, "text"), exist_ok=True)
    write_icon_info(os.path.join(HERE, "text", "iconInfo.txt"))
    write_line_commands(os.path.join(HERE, "text", "lineCommands.txt"))


if __name__ == "__main__":
    main()
