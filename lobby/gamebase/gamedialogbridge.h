#pragma once

// The road of a game's dialogs to the QML window: how the lobby calls a
// function of the QML root with its arguments converted to QVariants, and
// the conversions themselves. Every list read by index is read within its
// bounds: a missing entry reads as 0 or as an empty string.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QObject;

namespace GameDialogs
{
// Calls the root function `function` with every argument declared as a
// QVariant (at most ten); the result is not read. Nothing without a root.
void callRoot(QObject* root, const char* function, const QVariantList& arguments = QVariantList());
// Writes a property of the QML root; nothing without a root.
void setRootProperty(QObject* root, const char* name, const QVariant& value);

// An array of strings, same order.
QVariantList strings(const QStringList& list);
// The first `count` entries of a game's int array; a null array reads as
// zeros.
QVariantList numbers(const int* values, int count);
// An int list as an array of numbers, same order.
QVariantList numbers(const QList<int>& values);
// The first `count` entries of a game's string array; a null array reads as
// empty strings.
QVariantList texts(const QString* labels, int count);
// Entry `index` of the list, or an empty string outside it.
QString textAt(const QStringList& list, int index);

// The seven ints of an options answer: entries 0 to 6 of the list, each
// converted to an int; an entry that is missing or does not convert reads 0.
constexpr int kAnswerCount = 7;
void answerValues(const QVariantList& list, int (&values)[kAnswerCount]);
} // namespace GameDialogs
