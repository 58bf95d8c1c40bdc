// The contract between the shipped QML pages and the objects start-up hands
// them: every call a page makes on a context object names a method that the
// object's class really offers with that many arguments, every property a
// page reads exists, and every root function a page or the native side calls
// is defined by the main window. A page that calls a missing slot only logs
// a TypeError when the member clicks, so nothing else would catch it. The
// recording root the window tests use in place of the main window is held
// to it too: its functions and properties are the main window's.

#include "chatlists.h"
#include "emoticonpicker.h"
#include "friendslist.h"
#include "handhistory.h"
#include "lobbymenus.h"
#include "notificationclient.h"
#include "populationlist.h"
#include "recordingroot.h"
#include "zanhandleurl.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zansiteindex.h"
#include "zantableindex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// The context objects as start-up names them, by the class QML sees.
const QHash<QString, const QMetaObject*>& contextObjects()
{
    static const QHash<QString, const QMetaObject*> objects{
        {QStringLiteral("tableModel"), &ZANTableIndex::staticMetaObject},
        {QStringLiteral("mLobby"), &ZANMobileLobby::staticMetaObject},
        {QStringLiteral("popModel"), &populationList::staticMetaObject},
        {QStringLiteral("chatModel"), &lobbyChatList::staticMetaObject},
        {QStringLiteral("handHistoryModel"), &handHistory::staticMetaObject},
        {QStringLiteral("tableChatModel"), &tableChatList::staticMetaObject},
        {QStringLiteral("iconGridModel"), &iconGrid::staticMetaObject},
        {QStringLiteral("iconTabModel"), &iconTab::staticMetaObject},
        {QStringLiteral("menu1"), &showMenu::staticMetaObject},
        {QStringLiteral("menu2"), &showMenu::staticMetaObject},
        {QStringLiteral("friendsMenu"), &showMenu::staticMetaObject},
        {QStringLiteral("siteModel"), &ZANSiteIndex::staticMetaObject},
        {QStringLiteral("qmlFriends"), &ZANMobileFriends::staticMetaObject},
        {QStringLiteral("qmlFriendModel"), &friendsList::staticMetaObject},
        {QStringLiteral("URLHandler"), &ZANHandleURL::staticMetaObject},
        {QStringLiteral("notificationClient"), &NotificationClient::staticMetaObject},
    };
    return objects;
}

// A page's text with its comments blanked out (strings kept, so a "//" in a
// URL stays).
QString withoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                out += text.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            out += c;
        } else if (text.midRef(i, 2) == QLatin1String("//")) {
            while (i < text.size() && text.at(i) != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (text.midRef(i, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 1;
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// The number of arguments of the call whose opening parenthesis is at `open`
// (commas at the call's own depth, outside strings); -1 when unbalanced.
int argumentCount(const QString& text, int open)
{
    int depth = 0;
    int commas = 0;
    bool any = false;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            any = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (++depth > 1)
                any = true;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0)
                return any ? commas + 1 : 0;
        } else if (depth == 1 && c == QLatin1Char(',')) {
            ++commas;
        } else if (depth >= 1 && !c.isSpace()) {
            any = true;
        }
    }
    return -1;
}

struct Use
{
    QString file;
    int line;
    QString object;
    QString member;
    int arguments; // -1: read, not called
};

QList<Use> usesIn(const QString& file, const QString& text, const QStringList& objects)
{
    QList<Use> uses;
    const QRegularExpression pattern(QStringLiteral("(?<![\\w.])(%1)\\.(\\w+)(\\s*\\()?").arg(objects.join('|')));
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int line = text.leftRef(m.capturedStart()).count(QLatin1Char('\n')) + 1;
        const bool call = m.capturedLength(3) > 0;
        uses.append({file, line, m.captured(1), m.captured(2),
                     call ? argumentCount(text, m.capturedEnd(3) - 1) : -1});
    }
    return uses;
}

// Every page of the resource, by its name, with comments blanked out.
QHash<QString, QString> shippedPages()
{
    QHash<QString, QString> pages;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(QLatin1String(":/qt-project.org")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            pages.insert(QFileInfo(path).fileName(), withoutComments(QString::fromUtf8(file.readAll())));
    }
    return pages;
}

// QML drops the arguments a method does not take, and refuses a call with
// fewer arguments than every method of that name takes.
bool callableWith(const QSet<int>& arities, int arguments)
{
    for (int n : arities) {
        if (n <= arguments)
            return true;
    }
    return false;
}

QString where(const Use& use)
{
    return QStringLiteral("%1:%2 %3.%4").arg(use.file).arg(use.line).arg(use.object, use.member);
}

// The numbers of parameters of the class's public methods named `name`;
// empty when there is none.
QSet<int> callableArities(const QMetaObject* meta, const QString& name)
{
    QSet<int> arities;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Constructor)
            continue;
        if (QString::fromLatin1(method.name()) == name)
            arities.insert(method.parameterCount());
    }
    return arities;
}

// Each declaration of the main window's root object itself (those at the
// first level of nesting) that the pattern matches.
void forEachRootDeclaration(const QString& mainText, const QRegularExpression& declaration,
                            const std::function<void(const QRegularExpressionMatch&)>& take)
{
    int depth = 0;
    for (const QString& line : mainText.split(QLatin1Char('\n'))) {
        if (depth == 1) {
            const QRegularExpressionMatch m = declaration.match(line);
            if (m.hasMatch())
                take(m);
        }
        depth += line.count(QLatin1Char('{')) - line.count(QLatin1Char('}'));
    }
}

// The functions and signals the main window's root object declares.
QSet<QString> rootFunctions(const QString& mainText)
{
    QSet<QString> names;
    static const QRegularExpression declaration(QStringLiteral("^\\s*(?:function|signal)\\s+(\\w+)\\s*\\("));
    forEachRootDeclaration(mainText, declaration, [&](const QRegularExpressionMatch& m) { names.insert(m.captured(1)); });
    return names;
}

// The root's own functions with their numbers of parameters.
QHash<QString, int> rootFunctionParameters(const QString& mainText)
{
    QHash<QString, int> functions;
    static const QRegularExpression declaration(QStringLiteral("^\\s*function\\s+(\\w+)\\s*\\(([^)]*)\\)"));
    forEachRootDeclaration(mainText, declaration, [&](const QRegularExpressionMatch& m) {
        const QString parameters = m.captured(2).trimmed();
        functions.insert(m.captured(1), parameters.isEmpty() ? 0 : parameters.count(QLatin1Char(',')) + 1);
    });
    return functions;
}

// The root's own properties.
QSet<QString> rootProperties(const QString& mainText)
{
    QSet<QString> names;
    static const QRegularExpression declaration(QStringLiteral("^\\s*(?:readonly\\s+)?property\\s+\\w+\\s+(\\w+)"));
    forEachRootDeclaration(mainText, declaration, [&](const QRegularExpressionMatch& m) { names.insert(m.captured(1)); });
    return names;
}

// What a stand-in of the main window offers that the main window does not:
// each function it declares must be a root function with as many
// parameters (the native side calls with exactly that many), each property
// a root property.
QStringList offTheMainWindow(const QMetaObject* meta, const QString& mainText)
{
    const QHash<QString, int> functions = rootFunctionParameters(mainText);
    const QSet<QString> properties = rootProperties(mainText);
    QStringList off;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            continue;
        const QString name = QString::fromLatin1(method.name());
        if (!functions.contains(name))
            off << QStringLiteral("%1: no such root function").arg(name);
        else if (functions.value(name) != method.parameterCount())
            off << QStringLiteral("%1: %2 parameters, the root's has %3")
                       .arg(name)
                       .arg(method.parameterCount())
                       .arg(functions.value(name));
    }
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        if (!properties.contains(name))
            off << QStringLiteral("%1: no such root property").arg(name);
    }
    off.sort();
    return off;
}

} // namespace

class tst_PageContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(shippedPages().contains(QStringLiteral("LobbyView.qml")), "the pages' resource is not linked in");
    }

    // The scanner itself: calls, their argument counts, reads, and what a
    // comment hides.
    void scanner_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("call without arguments") << "x = tableModel.getLobbyName()" << QStringList{"getLobbyName/0"};
        QTest::newRow("nested call") << "tableModel.f(a.b(1, 2), \"x,y\")" << QStringList{"f/2"};
        QTest::newRow("array argument") << "tableModel.g([1, 2], {a: 1, b: 2}, 3)" << QStringList{"g/3"};
        QTest::newRow("call across lines") << "tableModel.h(1,\n    2)" << QStringList{"h/2"};
        QTest::newRow("a read") << "text: tableModel.numSeats" << QStringList{"numSeats/-1"};
        QTest::newRow("a commented call") << "// tableModel.gone(1)\n/* tableModel.also(2) */" << QStringList();
        QTest::newRow("a URL in a string stays") << "s = \"http://x\"; tableModel.k(s)" << QStringList{"k/1"};
        QTest::newRow("another object's member") << "page.tableModel.z()" << QStringList();
    }
    void scanner()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList got;
        for (const Use& use : usesIn(QStringLiteral("t"), withoutComments(text), {QStringLiteral("tableModel")}))
            got << QStringLiteral("%1/%2").arg(use.member).arg(use.arguments);
        QCOMPARE(got, found);
    }

    // A missing slot is caught: a method name the class does not have, or
    // one it has under another number of arguments.
    void contractCatchesAMissingSlot_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("callable");
        QTest::newRow("a real slot") << "tableModel.handleMenu(5)" << true;
        QTest::newRow("its default argument filled in") << "tableModel.handleMenu(5, \"x\")" << true;
        QTest::newRow("a name no class has") << "tableModel.noSuchSlot()" << false;
        QTest::newRow("extra arguments are dropped") << "tableModel.handleMenu(1, 2, 3)" << true;
        QTest::newRow("too few arguments") << "tableModel.setMenuChecked(88)" << false;
        QTest::newRow("a private helper") << "tableModel.resizeTableList(3)" << false;
    }
    void contractCatchesAMissingSlot()
    {
        QFETCH(QString, call);
        QFETCH(bool, callable);
        const QList<Use> uses = usesIn(QStringLiteral("t"), call, {QStringLiteral("tableModel")});
        QCOMPARE(uses.size(), 1);
        QCOMPARE(callableWith(callableArities(&ZANTableIndex::staticMetaObject, uses[0].member), uses[0].arguments),
                 callable);
    }

    // Every call and read of a context object in the shipped pages.
    void pagesCallOnlyWhatTheObjectsOffer()
    {
        const QHash<QString, QString> pages = shippedPages();
        QStringList broken;
        int checked = 0;
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            for (const Use& use : usesIn(page.key(), page.value(), contextObjects().keys())) {
                const QMetaObject* meta = contextObjects().value(use.object);
                const QSet<int> arities = callableArities(meta, use.member);
                ++checked;
                if (use.arguments < 0) {
                    if (meta->indexOfProperty(use.member.toLatin1()) < 0 && arities.isEmpty())
                        broken << where(use) + QStringLiteral(": no such property");
                    continue;
                }
                if (arities.isEmpty())
                    broken << where(use) + QStringLiteral(": %1 has no such method").arg(meta->className());
                else if (!callableWith(arities, use.arguments))
                    broken << where(use) + QStringLiteral(": called with %1 arguments, too few").arg(use.arguments);
            }
        }
        broken.sort();
        for (const QString& line : broken)
            qWarning().noquote() << line;
        QVERIFY2(checked > 100, qPrintable(QStringLiteral("only %1 uses found").arg(checked)));
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1 broken uses, listed above").arg(broken.size())));
    }

    // Every root function a page calls through the main window's id.
    void pagesCallOnlyRootFunctionsThatExist()
    {
        const QHash<QString, QString> pages = shippedPages();
        const QSet<QString> root = rootFunctions(pages.value(QStringLiteral("main.qml")));
        QVERIFY(root.contains(QStringLiteral("moveToEnter")));
        QStringList broken;
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            for (const Use& use : usesIn(page.key(), page.value(), {QStringLiteral("appWindow")})) {
                // The window's own slots (close, show) are the root's too.
                if (use.arguments >= 0 && !root.contains(use.member)
                    && !callableWith(callableArities(&QWindow::staticMetaObject, use.member), use.arguments))
                    broken << where(use);
            }
        }
        broken.sort();
        QVERIFY2(broken.isEmpty(), qPrintable(QLatin1Char('\n') + broken.join(QLatin1Char('\n'))));
    }

    // The window tests' recording root is the main window as far as it goes.
    void recordingRootIsTheMainWindow()
    {
        const QString main = shippedPages().value(QStringLiteral("main.qml"));
        QCOMPARE(rootFunctionParameters(main).value(QStringLiteral("addChat")), 6);
        const QStringList off = offTheMainWindow(&RecordingRoot::staticMetaObject, main);
        QVERIFY2(off.isEmpty(), qPrintable(QLatin1Char('\n') + off.join(QLatin1Char('\n'))));
    }

    // The check catches a main window that renamed a function or a property
    // the native side uses, or changed a function's parameters.
    void recordingRootCheckCatchesAChangedPage_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("caught");
        QTest::newRow("a function renamed") << "function addChat(" << "function addChatLine(" << "addChat: no such root function";
        QTest::newRow("a parameter dropped") << "function setGameSize(tblNumber, width, height)"
                                             << "function setGameSize(tblNumber, size)"
                                             << "setGameSize: 3 parameters, the root's has 2";
        QTest::newRow("a parameter added") << "function bootUser(title, message)"
                                           << "function bootUser(title, message, seconds)"
                                           << "bootUser: 2 parameters, the root's has 3";
        QTest::newRow("a property renamed") << "property string onlineStatus:" << "property string onlineState:"
                                            << "onlineStatus: no such root property";
    }
    void recordingRootCheckCatchesAChangedPage()
    {
        QFETCH(QString, was);
        QFETCH(QString, now);
        QFETCH(QString, caught);
        QString main = shippedPages().value(QStringLiteral("main.qml"));
        QCOMPARE(main.count(was), 1);
        main.replace(was, now);
        QCOMPARE(offTheMainWindow(&RecordingRoot::staticMetaObject, main), QStringList{caught});
    }

    // Every root function the native side calls by name, in the sources of
    // the windows, the game host and start-up.
    void nativeCallsOnlyRootFunctionsThatExist()
    {
        const QSet<QString> root = rootFunctions(shippedPages().value(QStringLiteral("main.qml")));
        const QRegularExpression call(QStringLiteral(
            "(?:callRoot\\((?:[\\w>.-]+,\\s*)?|invokeMethod\\(\\s*[\\w>.-]*[Rr]oot[\\w>.-]*,\\s*)\"(\\w+)\""));
        QStringList broken;
        int checked = 0;
        for (const char* folder : {"app", "friends", "gamehost", "lobby"}) {
            QDirIterator it(QStringLiteral(ZAN_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString text = withoutComments(QString::fromUtf8(file.readAll()));
                auto match = call.globalMatch(text);
                while (match.hasNext()) {
                    const QRegularExpressionMatch m = match.next();
                    ++checked;
                    if (!root.contains(m.captured(1)))
                        broken << QStringLiteral("%1:%2 %3")
                                      .arg(QFileInfo(file.fileName()).fileName())
                                      .arg(text.leftRef(m.capturedStart()).count(QLatin1Char('\n')) + 1)
                                      .arg(m.captured(1));
                }
            }
        }
        broken.sort();
        for (const QString& line : broken)
            qWarning().noquote() << line;
        QVERIFY2(checked > 20, qPrintable(QStringLiteral("only %1 native calls found").arg(checked)));
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1 calls of missing root functions").arg(broken.size())));
    }
};

QTEST_GUILESS_MAIN(tst_PageContract)
#include "tst_pagecontract.moc"
