#pragma once

// The widget style the program asks for by name. Where the platform has no
// style of that name (this one's desktop style exists only on its own
// platform), a light style of our own stands in, so the few widget dialogs
// look the same everywhere.

#include <QString>

class QStyle;

// Never null: the named style when the platform has it, else ours.
QStyle* createPlatformStyle(const QString& key);
