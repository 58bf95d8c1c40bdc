// The chat text of the lobby and private pages follows its source a line at
// a time: whatever way the source changes (lines joining the end, a room at
// its cap dropping its oldest lines, a line that changed), it shows what the
// whole source set at once shows, and the lines it kept are the paragraphs
// it already had, not laid out again.

#include "chattext.h"

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kName = QStringLiteral("<span style='font-size:10pt;color:#0000ff;'><img src=\"qrc:/1.png\" >");

// A chat line as the line builders end it: its spans closed, then a break.
QString line(const QString& who, const QString& said)
{
    return kName + "<b>" + who + "</b>&gt;</span> <span style='color:#aa0000;font-style:italic;'>" + said
           + "</span><br />\n";
}

} // namespace

class tst_ChatText : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    std::unique_ptr<QQuickItem> chat;

    QTextDocument* document() const
    {
        return chat->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    }

    bool make(const QString& view)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/%1.qml").arg(view)));
        chat.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!chat)
            qWarning() << component.errorString();
        return bool(chat);
    }

private slots:
    void init() { QVERIFY(make(QStringLiteral("ChatText"))); }

    void showsWhatTheWholeSourceShows_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("sources");
        const QString a = line("ann", "one"), b = line("bob", "two"), c = line("cy", "three"), d = line("di", "four");
        const QString notice = "<span style='color:#00aa00;'>bob at table 1<br />\nsits at table 1, seat 2<br />\n"
                               "</span><br />\n";
        const QList<QPair<const char*, QStringList>> rows{
            // The private page joins each line on after a newline.
            {"lines join", {"\n" + a, "\n" + a + "\n" + b, "\n" + a + "\n" + b + "\nann has left",
                            "\n" + a + "\n" + b + "\nann has left\n" + c}},
            // The lobby keeps its newest lines: past its cap the whole rest
            // comes again behind a blank.
            {"room at its cap", {" " + a + b + c, " " + b + c + d, " " + c + d + a, " " + a}},
            {"lines drop and join at once", {a + b, a + b + c, " " + c + d}},
            // A notice that breaks inside its span is one line: its second
            // half keeps the span's colour.
            {"a break inside a span", {a + notice, a + notice + b, " " + notice + b}},
            {"a line changed", {a + b + c, a + d + c, a + d}},
            {"the same line twice", {a + b + a, " " + b + a + b, " " + a + b + a + b}},
            {"emptied and filled", {a + b, QString(), " " + c, c + d}},
            {"plain text, no breaks", {"hello", "hello there", "bye"}},
        };
        for (const char* view : {"ChatText", "ChatList"}) {
            for (const auto& row : rows)
                QTest::addRow("%s: %s", view, row.first) << QString::fromLatin1(view) << row.second;
        }
    }
    void showsWhatTheWholeSourceShows()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, sources);
        QVERIFY(make(view));
        // A chat list shows our pictures through the keying provider; the
        // lobby's page hands its chat text keyed.
        const bool keys = view == QLatin1String("ChatList");
        for (const QString& source : sources) {
            chat->setProperty("source", source);
            QCOMPARE(shownLines(chat.get()), wholeLines(keys ? keyedMarkup(source) : source));
        }
    }

    // A page may be made after its chat has lines: the lobby's page opens
    // after the room has handed over what it said while the member came in.
    // The view shows them from the start, and lines that join or leave
    // later are followed from there.
    void showsTheLinesItIsMadeWith_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("after");
        const QString a = line("ann", "one"), b = line("bob", "two"), c = line("cy", "three"), d = line("di", "four");
        for (const char* view : {"ChatText", "ChatList"}) {
            QTest::addRow("%s: lines join", view) << QString::fromLatin1(view) << " " + a + b
                                                  << QStringList{" " + a + b + c, " " + a + b + c + d};
            QTest::addRow("%s: the oldest leave", view) << QString::fromLatin1(view) << " " + a + b + c
                                                        << QStringList{" " + b + c + d, " " + c + d};
        }
    }
    void showsTheLinesItIsMadeWith()
    {
        QFETCH(QString, view);
        QFETCH(QString, before);
        QFETCH(QStringList, after);
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
            import QtQuick 2.15
            Item {
                id: page
                property string text: ""
                property Item chat: null
                function open() { chat = viewComponent.createObject(page) }
                Component { id: viewComponent; %1 { source: page.text } }
            })").arg(view).toUtf8(),
                          QUrl(QStringLiteral("qrc:/LatePage.qml")));
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setProperty("text", before);
        QVERIFY(QMetaObject::invokeMethod(page.get(), "open"));
        auto* shown = page->property("chat").value<QQuickItem*>();
        QVERIFY(shown);
        const bool keys = view == QLatin1String("ChatList");
        QCOMPARE(shownLines(shown), wholeLines(keys ? keyedMarkup(before) : before));
        for (const QString& source : after) {
            page->setProperty("text", source);
            QCOMPARE(shownLines(shown), wholeLines(keys ? keyedMarkup(source) : source));
        }
    }

    // A page adds to its chat's end through the list's grow(): the list
    // reads what joins, whether it ends a line or goes on with the last one
    // (a break or a tag cut across two pieces, a span open across a break),
    // and shows what the whole source would; the rows it had stay, but the
    // last one when the piece goes on with it. A page that says it adds one
    // thing and writes another is followed through the whole source.
    void growsByWhatJoins_data()
    {
        QTest::addColumn<QStringList>("pieces");
        const QString a = line("ann", "one"), b = line("bob", "two"), c = line("cy", "three");
        QTest::newRow("the private page's lines") << QStringList{"\\n" + a, "\\n" + b, "\\nann has left", "\\n" + c};
        QTest::newRow("the table's lines") << QStringList{a, b, c};
        QTest::newRow("a line in pieces")
            << QStringList{"<span style='color:#aa0000;'>hal", "f a line</span>", "<br />\\n", b};
        QTest::newRow("a break cut in two") << QStringList{a + "x<br />", "\\n" + b, c};
        QTest::newRow("a tag cut in two")
            << QStringList{a + "<sp", "an style='color:#00aa00;'>green<br />\\nstill</span><br />\\n", b};
        QTest::newRow("a notice across pieces")
            << QStringList{"<span style='color:#00aa00;'>bob at table 1<br />\\n", "sits at table 1, seat 2<br />\\n",
                           "</span><br />\\n", a};
        QTest::newRow("plain text") << QStringList{"hello", " there", "<br />\\nbye", "<br />\\n"};
    }
    void growsByWhatJoins()
    {
        QFETCH(QStringList, pieces);
        QQmlComponent component(&engine);
        // The page's way: the list follows the page's text, and the page
        // adds to it through the list.
        component.setData(R"(
            import QtQuick 2.15
            Item {
                property string text: ""
                property alias chat: list
                function addText(piece) { list.grow(piece, function () { text += piece }) }
                function addOther(piece, written) { list.grow(piece, function () { text += written }) }
                ChatList { id: list; source: parent.text }
            })",
                          QUrl(QStringLiteral("qrc:/GrowingPage.qml")));
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        auto* list = page->property("chat").value<QQuickItem*>();
        QVERIFY(list);
        auto* rows = list->property("model").value<QAbstractItemModel*>();
        QVERIFY(rows);
        int before = 0;
        QStringList removals;
        connect(rows, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex&, int first, int last) {
            if (first != before - 1 || last != first)
                removals << QStringLiteral("rows %1 to %2 of %3").arg(first).arg(last).arg(before);
        });
        for (const QString& piece : pieces) {
            before = rows->rowCount();
            QVERIFY(QMetaObject::invokeMethod(page.get(), "addText", Q_ARG(QVariant, piece)));
            const QString source = page->property("text").toString();
            QCOMPARE(list->property("source").toString(), source);
            QCOMPARE(shownLines(list), wholeLines(keyedMarkup(source)));
        }
        QVERIFY2(removals.isEmpty(), qPrintable(removals.join(", ")));
        QVERIFY(QMetaObject::invokeMethod(page.get(), "addOther", Q_ARG(QVariant, "x"), Q_ARG(QVariant, line("di", "four"))));
        QCOMPARE(shownLines(list), wholeLines(keyedMarkup(page->property("text").toString())));
    }

    // The paragraphs the text keeps are the ones it had: marked before a
    // change, they carry their marks after it, whether a line joined the
    // last one or the oldest line left the first; a new paragraph starts
    // once the last one is full, so that a long chat is a few paragraphs,
    // not a paragraph a line nor one for all.
    void keptParagraphsStay()
    {
        const int perParagraph = chat->property("linesPerParagraph").toInt();
        QVERIFY(perParagraph > 1);
        QStringList lines;
        for (int i = 0; i < 2 * perParagraph + perParagraph / 2; ++i)
            lines << line("ann", QStringLiteral("line %1").arg(i));
        const auto show = [this](const QStringList& shown, const QString& lead) {
            chat->setProperty("source", lead + shown.join(QString()));
        };
        show(lines, QString());
        QCOMPARE(document()->blockCount(), 3);
        int n = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            block.setUserState(++n);
        const auto marks = [this] {
            QList<int> states;
            for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
                states << block.userState();
            return states;
        };
        lines << line("bob", "joins");
        show(lines, QString());
        QCOMPARE(marks(), (QList<int>{1, 2, 3}));
        // The room at its cap: the oldest line goes, a new one comes.
        lines.removeFirst();
        lines << line("cy", "at the cap");
        show(lines, QStringLiteral(" "));
        QCOMPARE(marks(), (QList<int>{1, 2, 3}));
        QCOMPARE(shownLines(chat.get()), wholeLines(lines.join(QString())));
        while (lines.size() <= 3 * perParagraph)
            lines << line("di", QStringLiteral("more %1").arg(lines.size()));
        show(lines, QStringLiteral(" "));
        QCOMPARE(marks(), (QList<int>{1, 2, 3, -1}));
        QCOMPARE(shownLines(chat.get()), wholeLines(lines.join(QString())));
    }

    // A room at its cap changes its text with every line; what the text
    // keeps of its changes (for an undo a chat never offers) stays bounded.
    void aBusyRoomKeepsNoHistory()
    {
        // A short memory, so that the test stays short.
        const int kept = 20;
        chat->setProperty("changesKept", kept);
        QStringList lines;
        for (int i = 0; i < 20; ++i)
            lines << line("ann", QStringLiteral("early %1").arg(i));
        // What the room's lines alone make the text keep (a few changes of
        // its own a line, one a piece of its markup).
        chat->setProperty("source", " " + lines.join(QString()));
        const int filled = document()->availableUndoSteps();
        QVERIFY(filled > 0);
        int most = 0;
        // Kept for good, a flood this long would keep ten times that.
        for (int i = 0; i < 5 * kept; ++i) {
            lines.removeFirst();
            lines << line("bob", QStringLiteral("flood %1").arg(i));
            chat->setProperty("source", " " + lines.join(QString()));
            most = qMax(most, document()->availableUndoSteps());
        }
        QCOMPARE(shownLines(chat.get()), wholeLines(lines.join(QString())));
        QVERIFY2(most <= 3 * filled, qPrintable(QStringLiteral("%1 changes kept, %2 for the room").arg(most).arg(filled)));
    }

    // The text made again to forget its changes shows the same lines, and
    // the member's selection stays on its words.
    void selectionOutlivesTheTextMadeAgain()
    {
        const int kept = 20;
        chat->setProperty("changesKept", kept);
        QString source = line("ann", "keep this");
        chat->setProperty("source", source);
        const int words = shownChat(chat.get()).indexOf("keep this");
        QVERIFY(words > 0);
        QVERIFY(QMetaObject::invokeMethod(chat.get(), "select", Q_ARG(int, words), Q_ARG(int, words + 9)));
        bool madeAgain = false;
        for (int i = 0; i < 2 * kept && !madeAgain; ++i) {
            source += line("bob", QStringLiteral("more %1").arg(i));
            const int changes = chat->property("changes").toInt();
            chat->setProperty("source", source);
            madeAgain = chat->property("changes").toInt() < changes;
            QCOMPARE(chat->property("selectedText").toString(), QStringLiteral("keep this"));
        }
        QVERIFY(madeAgain);
        // Set at once, a paragraph a line, not a line at a time.
        QCOMPARE(document()->blockCount(), wholeLines(source).size());
        QCOMPARE(shownLines(chat.get()), wholeLines(source));
        // Lines go on joining it.
        source += line("cy", "after");
        chat->setProperty("source", source);
        QCOMPARE(shownLines(chat.get()), wholeLines(source));
    }

    // The member's selection stays on its words while lines come and go.
    void selectionStays()
    {
        const QString a = line("ann", "one"), b = line("bob", "two"), c = line("cy", "three");
        chat->setProperty("source", a + b);
        const int two = shownChat(chat.get()).indexOf("two");
        QVERIFY(two > 0);
        QVERIFY(QMetaObject::invokeMethod(chat.get(), "select", Q_ARG(int, two), Q_ARG(int, two + 3)));
        chat->setProperty("source", " " + b + c);
        QCOMPARE(chat->property("selectedText").toString(), QStringLiteral("two"));
    }
};

QTEST_MAIN(tst_ChatText)
#include "tst_chattext.moc"
