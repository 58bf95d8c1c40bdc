#pragma once

// The page stack's rows share this bench: the real main window with the
// real lobby, game, chat, prompt, flag, options and about pages, the real
// picker and message boxes, over stand-in lobby tables; the pages and
// overlays found by what they are, the member's clicks and keys on them,
// and the stack's own account, checked after every step (the counters, the
// chat list and lobbyOpened read what the stack holds, the page shown is
// visible, no dialog page waits behind another page, and nothing logged a
// warning).

#include "blankcanvas.h"
#include "emoticoncatalogue.h"
#include "emoticonpicker.h"
#include "lobbystandins.h"
#include "pagewords.h"
#include "qmlharness.h"
#include "stackaccount.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace pagestack {

inline const QVariantList kMine{1, 16, 0, 3, 0};
inline QVariantList member(int id) { return {id, 16, 0, 2}; }

} // namespace pagestack

// Checks the stack's account after a step; the step's name says where it
// went wrong.
#define STACK_HOLDS(step)                                                                                            \
    do {                                                                                                             \
        const QString problem = stackProblem();                                                                      \
        if (!problem.isEmpty())                                                                                      \
            QFAIL(qPrintable(QStringLiteral("after %1: %2").arg(QStringLiteral(step), problem)));                    \
    } while (false)

class PageStackBench : public QObject
{
protected:

    std::unique_ptr<QmlShell> shell;
    std::unique_ptr<iconGrid> grid;
    StandInLobbyTables tables;
    StandInPopulation population;
    StandInLinkMenu links;
    QStringList warnings;

    QmlShell& start()
    {
        grid = std::make_unique<iconGrid>();
        shell = std::make_unique<QmlShell>();
        shell->tables = &tables;
        shell->moreContext.insert(QStringLiteral("iconGridModel"), grid.get());
        shell->moreContext.insert(QStringLiteral("popModel"), &population);
        shell->moreContext.insert(QStringLiteral("menu1"), &links);
        shell->moreContext.insert(QStringLiteral("menu2"), &links);
        shell->friends.username = QStringLiteral("alice");
        tables.visibleMenus = {1};
        if (!shell->load(true, laterPages()))
            qFatal("the main window did not load");
        shell->engine->addImageProvider(QStringLiteral("zanGameImage"), new BlankCanvas);
        return *shell;
    }

    // ---- the stack's own account

    QString stackProblem() { return ::stackProblem(*shell, warnings); }

    // ---- pages and overlays

    QQuickItem* findPage(const std::function<bool(QQuickItem*)>& test) const { return shell->findPage(test); }
    QQuickItem* pageOfType(const QString& pageType) const
    {
        return findPage([&](QQuickItem* p) { return p->property("pageType").toString() == pageType; });
    }
    QQuickItem* lobbyPage() const { return pageOfType(QStringLiteral("Lobby View")); }
    QQuickItem* friendsPage() const { return pageOfType(QStringLiteral("Friends List")); }
    QQuickItem* tablePage(int table) const
    {
        return findPage([&](QQuickItem* p) {
            return p->property("windowType").toString() == QLatin1String("Table") && p->property("tableNum").toInt() == table;
        });
    }
    QQuickItem* chatPage(int id1, int id2 = 0) const
    {
        return findPage([&](QQuickItem* p) {
            return p->property("windowType").toString() == QLatin1String("Chat") && p->property("chatID1").toInt() == id1
                   && p->property("chatID2").toInt() == id2;
        });
    }
    int chatPages() const
    {
        int n = 0;
        for (int i = 0; i < shell->pageCount(); ++i)
            n += shell->pageAt(i)->property("windowType").toString() == QLatin1String("Chat");
        return n;
    }

    // What is over the pages, oldest first: a box by its title, a picker by
    // "picker" and who opened it.
    QStringList overlays() const
    {
        QStringList out;
        for (QObject* o : shell->overlays()) {
            if (o->property("pageType").toString() == QLatin1String("imageView"))
                out << QStringLiteral("picker of ") + pickerOwner(o);
            else if (o->property("alertTitle").toString().isEmpty())
                out << QStringLiteral("%1 of table %2")
                           .arg(o->property("pageType").toString())
                           .arg(o->property("tableNum").toInt());
            else
                out << o->property("alertTitle").toString();
        }
        return out;
    }
    static QString pickerOwner(QObject* picker)
    {
        const int table = picker->property("tableNum").toInt();
        if (table == 0)
            return QStringLiteral("lobby");
        if (table == -1)
            return QStringLiteral("chat %1").arg(picker->property("chatID1").toInt());
        return QStringLiteral("table %1").arg(table);
    }

    QObject* child(QQuickItem* page, const char* name) const
    {
        return page ? page->findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
    }
    QQuickItem* control(QQuickItem* page, const char* name) const
    {
        return qobject_cast<QQuickItem*>(child(page, name));
    }
    // A menu entry's own action, as its click runs it.
    void trigger(QQuickItem* page, const char* entry)
    {
        QObject* o = child(page, entry);
        QVERIFY2(o, entry);
        QVERIFY(QMetaObject::invokeMethod(o, "triggered"));
    }
    void press(QQuickItem* page, const char* button)
    {
        QQuickItem* b = control(page, button);
        QVERIFY2(b, button);
        // Laid out first: a page's length is known once it is polished.
        QVERIFY(shell->nextFrame());
        QmlShell::scrollIntoView(b);
        shell->click(b);
    }

    // The lobby page, game page 12 and chat 55/0 by a name of the test's.
    QQuickItem* place(const QString& name) const
    {
        if (name == QLatin1String("lobby"))
            return lobbyPage();
        if (name.startsWith(QLatin1String("table")))
            return tablePage(name.section(QLatin1Char(' '), 1).toInt());
        return chatPage(name.section(QLatin1Char(' '), 1).toInt());
    }
    static const char* fieldOf(const QString& name)
    {
        return name.startsWith(QLatin1String("table")) ? "chatField"
               : name.startsWith(QLatin1String("chat")) ? "chatInput"
                                                         : "chatEntry";
    }
    bool showPlace(const QString& name)
    {
        if (name.startsWith(QLatin1String("table")))
            shell->call("moveToGame", {name.section(QLatin1Char(' '), 1).toInt()});
        else if (name.startsWith(QLatin1String("chat")))
            shell->call("moveToChat", {name.section(QLatin1Char(' '), 1).toInt(), 0});
        else
            shell->call("moveToLobby", {0});
        QQuickItem* p = place(name);
        return p && QTest::qWaitFor([&] { return shell->currentPage() == p; }, QmlShell::kSettleMs);
    }
    // The room with the lobby page, game page 12 and chat 55/0.
    void openPlaces()
    {
        shell->call("createTournamentPage", {false});
        shell->call("createTableObject", {100, 100, 12});
        shell->call("createChatObject", {"pal", 55, 0, pagestack::member(55), pagestack::kMine});
    }

    // The page's "Icons", as the member clicks it.
    void clickIcons(const QString& name) { press(place(name), "iconsButton"); }
    // A line sent from the page: by its "Send", or by Return or Enter in
    // its field.
    void sendLine(const QString& name, const QString& how, const QString& text)
    {
        QQuickItem* field = control(place(name), fieldOf(name));
        QVERIFY(field);
        field->setProperty("text", text);
        if (how == QLatin1String("Send")) {
            press(place(name), "sendButton");
        } else {
            field->forceActiveFocus();
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(shell->window, how == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
        }
        QTRY_COMPARE(field->property("text").toString(), QString());
    }
    // Whether a line sent this way closes the page's picker: Send always,
    // Return and Enter on the lobby page only.
    static bool closesPicker(const QString& name, const QString& how)
    {
        return how == QLatin1String("Send") || name == QLatin1String("lobby");
    }
    QObject* pickerOf(const QString& name) const
    {
        for (QObject* o : shell->overlays())
            if (o->property("pageType").toString() == QLatin1String("imageView") && pickerOwner(o) == name)
                return o;
        return nullptr;
    }
    bool iconListShows(const QString& name) const { return place(name)->property("iconListShows").toBool(); }

    void box(const QString& title) { shell->call("showAlertWindow", {QStringLiteral("words of ") + title, title}); }

    // The test case's and each row's set-up and clearing up.
    void setUpCase()
    {
        QmlShell::useSoftwareRendering();
        installWarningRecorder();
    }
    void setUp()
    {
        warnings.clear();
        collectWarningsInto(&warnings);
        tables.calls.clear();
    }
    void tearDown()
    {
        collectWarningsInto(nullptr);
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid.reset();
    }
};
