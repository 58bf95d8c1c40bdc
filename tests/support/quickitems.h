#pragma once

// Finding a page's items by their object names, as the tests that drive the
// real pages do.

#include <QQuickItem>
#include <QString>

// The first item of this object name in the scope, the scope itself
// included, depth first; null when the page has none.
inline QQuickItem* findQuickItem(QQuickItem* scope, const QString& name)
{
    if (!scope)
        return nullptr;
    if (scope->objectName() == name)
        return scope;
    const QList<QQuickItem*> children = scope->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}

// A list view's own item of a row (a row taken out may linger a while as an
// item of the same name); null when the row has none laid out.
inline QQuickItem* listRowAt(QQuickItem* view, int index)
{
    QQuickItem* item = nullptr;
    if (view)
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}
