#pragma once

// The slash commands of the lobby chat line: the table read from the
// program's resource text (one command a line: the word with its slash, the
// argument count and the request code), and the reading of one typed line
// into the request it asks for.

#include <QHash>
#include <QString>

class QIODevice;

struct lineCommandInfo
{
    int code = 0;     // the request code the command makes
    int argCount = 0; // 0 none; 1 the whole rest; 2 and 3 a name, then the rest
};

using LineCommandTable = QHash<QString, lineCommandInfo>;

// Reads the table from a text of comma-separated lines (CR LF or LF). A
// number field that is empty or no number reads as 0; a row without its
// three fields is left out.
LineCommandTable readLineCommands(QIODevice& text);
// The table of the program's resource; empty when the resource cannot be read.
LineCommandTable loadLineCommandResource();

// What one typed line comes to.
struct LineCommandRequest
{
    // The line is a command when it begins with a slash (its first
    // non-blank character) or names a command anywhere in it: it never goes
    // to the room, whether or not it makes a request.
    bool isCommand = false;
    bool hasRequest = false;
    int code = 0;
    QString name;  // lower case, trimmed
    QString group; // lower case, trimmed
};

LineCommandRequest parseLineCommand(const LineCommandTable& table, const QString& line);
