/*
 * Carries values between C++ and the root object of a dialog: lists are wrapped as QVariantList,
 * functions and properties of the root are reached by name, and answers come back as plain
 * integers.
 */
#include "gamedialogbridge.h"

#include <QMetaObject>
#include <QObject>

namespace GameDialogs
{
void callRoot(QObject* root, const char* function, const QVariantList& arguments)
{
    if (!root)
        return;
    constexpr int kMaxArguments = 10;
    if (arguments.size() > kMaxArguments) {
        qWarning("root function %s: %d arguments, at most %d can be passed", function, int(arguments.size()),
                 kMaxArguments);
        return;
    }
    QGenericArgument a[kMaxArguments];
    // Q_ARG keeps only a pointer to each value, which stays valid because `arguments` outlives the
    // call.
    for (int i = 0; i < arguments.size(); ++i)
        a[i] = Q_ARG(QVariant, arguments.at(i));
    // A root function that is missing or fails leaves no trace here.
    QVariant ignored;
    // Unfilled slots end the argument list. As a return value is requested, the root must live in
    // the calling thread; Qt cannot queue such a call.
    QMetaObject::invokeMethod(root, function, Qt::AutoConnection, Q_RETURN_ARG(QVariant, ignored), a[0], a[1], a[2],
                              a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

void setRootProperty(QObject* root, const char* name, const QVariant& value)
{
    if (root)
        root->setProperty(name, value);
}

QVariantList strings(const QStringList& list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const QString& text : list)
        out << text;
    return out;
}

QVariantList numbers(const int* values, int count)
{
    QVariantList out;
    out.reserve(count);
    // A null array still gives `count` zeros, so the list keeps its length.
    for (int i = 0; i < count; ++i)
        out << (values ? values[i] : 0);
    return out;
}

QVariantList numbers(const QList<int>& values)
{
    QVariantList out;
    out.reserve(values.size());
    for (int value : values)
        out << value;
    return out;
}

QVariantList texts(const QString* labels, int count)
{
    QVariantList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << (labels ? labels[i] : QString());
    return out;
}

QString textAt(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// Fills the whole array: missing or unconvertible entries become 0 and surplus ones are ignored.
void answerValues(const QVariantList& list, int (&values)[kAnswerCount])
{
    for (int i = 0; i < kAnswerCount; ++i) {
        bool ok = false;
        const int value = i < list.size() ? list.at(i).toInt(&ok) : 0;
        values[i] = ok ? value : 0;
    }
}
} // namespace GameDialogs
