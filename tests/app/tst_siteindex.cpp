// The site room list against a scripted local web server: the listing and
// login-information replies turned into rows and stored ids, the blocked
// check, failures and time-outs, and a model that views can trust.

#include "logininformation.h"
#include "webfixture.h"
#include "zan_settings.h"
#include "zansiteindex.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Shared by the capturing handler and passwordIsNeverLogged, which clears it before installing the
// handler.
QStringList g_messages;

// Records the text of any message, whatever its severity. Messages are not passed on to the
// previous handler while this one is installed.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}

// A fixture that cannot be opened gives an empty text and no failure of its own, so a missing file
// shows up later as a mismatch in the row that uses it.
QString fixtureText(const QString& name)
{
    QFile file(WebFixture::fixture(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One row as "gamename/roomname/gametype/ipaddress/roomtype/numpeople/roomparams/index".
QString describe(const QAbstractItemModel& model, int row)
{
    const QModelIndex at = model.index(row, 0);
    QStringList parts;
    // Counts through the role numbers, so it relies on the four roles from GameNameRole to
    // GameIPAddress being consecutive, 258 to 261. Inserting a role between them would shift the
    // fields in all expected rows.
    for (int role = ZANSiteIndex::GameNameRole; role <= ZANSiteIndex::GameIPAddress; ++role)
        parts << model.data(at, role).toString();
    // The listing line "G|A|1|h|1|2|p" at row 1 comes out as "A/1/G/h/1/2/p/1": the game field
    // moves to third place and the row index is added at the end.
    parts << QString::number(model.data(at, ZANSiteIndex::RoomTypeRole).toInt())
          << QString::number(model.data(at, ZANSiteIndex::NumPeopleRole).toInt())
          << model.data(at, ZANSiteIndex::RoomParamsRole).toString()
          << QString::number(model.data(at, ZANSiteIndex::IdRole).toInt());
    return parts.join(QLatin1Char('/'));
}

// A plain list of texts, so that a copy taken before a request can be compared with the rows
// afterwards.
QStringList describeAll(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << describe(model, row);
    return rows;
}

// Takes the reply by value, so the caller's object stays without the delay and can be used again.
QJsonObject delayed(QJsonObject reply, double seconds)
{
    reply.insert(QStringLiteral("delay"), seconds);
    return reply;
}

// Serves the two requests that loading a listing makes. The login reply sets a session cookie that
// the listing request should send back. The listing reply may be one object, or an array whose
// entries answer successive requests in turn.
QJsonObject listingServer(const QJsonValue& listingReply)
{
    return QJsonObject{
        {"routes", QJsonObject{{"/login/login.php", QJsonObject{{"status", 200},
                                                                {"body", "ok"},
                                                                {"set_cookie", QJsonArray{"PHPSESSID=abc123; Path=/"}}}},
                               {"/xx2008xx/mlisting.php", listingReply}}}};
}

// Every change signal of the model names rows and columns that exist.
class ChangeBoundsCheck : public QObject
{
public:
    explicit ChangeBoundsCheck(QAbstractItemModel* model)
    {
        // With this object as the context, the connection ends when the checker is destroyed. The
        // model must outlive the checker, which holds in the tests because the model is declared
        // first.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // The bounds are compared with the model's size at the moment of the signal,
                    // since a later check could miss a range that was wrong only while rows were
                    // being added or removed.
                    ++changes;
                    if (!topLeft.isValid() || !bottomRight.isValid() || bottomRight.row() >= model->rowCount()
                        || bottomRight.column() >= model->columnCount() || topLeft.row() > bottomRight.row())
                        ++outOfBounds;
                });
    }
    // The tests read both counters directly: changes counts the signals received, and outOfBounds
    // those with a range that does not fit the model.
    int changes = 0;
    int outOfBounds = 0;
};

} // namespace

// Each test describes a scripted server by routes, points a model at it and compares the rows, the
// signals and the requests the server received. The model's calls wait for the answer and return a
// result word, so the tests read as straight sequences even though the event loop runs during the
// wait.
class TestSiteIndex : public QObject
{
    Q_OBJECT

private:
    // Declared before the store so that it is destroyed after it: the folder must still exist
    // while the store is open.
    std::unique_ptr<QTemporaryDir> m_storeFolder;
    // The models get this pointer without owning it, so a model must not outlive the test that
    // made it.
    std::unique_ptr<ZANSettings> m_store;

    // With the model's own deadlines, far above what a busy machine needs
    // for an answer: a request that is answered ends its wait at once.
    std::unique_ptr<ZANSiteIndex> makeModel(const WebFixture& server)
    {
        // The server's address replaces the real site as the base for the model's request paths,
        // so the fixture must be running before a request is made.
        return std::make_unique<ZANSiteIndex>(m_store.get(), server.baseUrl());
    }

    // Short deadlines keep the cases quick whose server never answers; only
    // those rows take them.
    static void expectNoAnswer(ZANSiteIndex& model) { model.setTimeouts(1500, 1500, 1500); }

private slots:
    // Runs before each test function and each data row, so stored logins, ids and ports do not
    // carry over between rows.
    void init()
    {
        m_storeFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_storeFolder->isValid());
        m_store = std::make_unique<ZANSettings>(m_storeFolder->path());
        m_store->setUsername(QStringLiteral("ann"));
        // The "&" and "=" are there for the form encoding: sent unescaped, this password would
        // reach the server as "s3cret" followed by a second field x with the value 1.
        m_store->setPassword(QStringLiteral("s3cret&x=1"));
    }

    void roleNamesAndShape()
    {
        // No request is made in this test, so the address merely fills the constructor's
        // parameter.
        ZANSiteIndex model(m_store.get(), QUrl("http://127.0.0.1:9/"));
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 8);
        // The numbers start just after Qt::UserRole, which is 256. Views look fields up by these
        // names, so renaming a role leaves their bindings without data.
        QCOMPARE(roles.value(257), QByteArray("IdRole"));
        QCOMPARE(roles.value(258), QByteArray("GameNameRole"));
        QCOMPARE(roles.value(259), QByteArray("RoomNameRole"));
        QCOMPARE(roles.value(260), QByteArray("GameTypeRole"));
        QCOMPARE(roles.value(261), QByteArray("GameIPAddress"));
        QCOMPARE(roles.value(262), QByteArray("RoomTypeRole"));
        QCOMPARE(roles.value(263), QByteArray("NumPeopleRole"));
        QCOMPARE(roles.value(264), QByteArray("RoomParamsRole"));
        QCOMPARE(model.rowCount(), 0);
        // The columns are fixed and do not depend on rows being present. The change signals
        // checked in refreshOnlyOverExistingRows reach to column 4, the last of these five.
        QCOMPARE(model.columnCount(), 5);
    }

    void listingBecomesRows()
    {
        WebFixture server(listingServer(WebFixture::replyFile("listing.txt")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        // The tester listens to the model's signals and checks that indexes and row counts agree
        // with them. A broken rule is reported as a failure of this test.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ChangeBoundsCheck bounds(model.get());
        // Has to be connected before the load, since the rows are inserted while loadListings
        // runs.
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

        QCOMPARE(model->loadListings(true, QStringLiteral("7")), QStringLiteral("Success"));
        // Rows 0, 3 and 5 are headers without a game name, type or address. They repeat the room
        // type, head count and parameters of the room that follows: row 0 shows 12 people because
        // Main Room has 12. The first header carries the text "Group", while the later ones,
        // placed where the room type changes, have that field empty.
        const QStringList expected = {
            "/Group///1/12/mode=social/0",
            "Main Room/2001/7/192.0.2.10/1/12/mode=social/1",
            "Quiet Corner/2002/7/192.0.2.10/1/3/mode=social/2",
            "////3/8/mode=rated/3",
            "Ranked Play/2010/7/192.0.2.11/3/8/mode=rated/4",
            "////5/0/mode=ladder/5",
            "Weekly Ladder/2020/7/192.0.2.11/5/0/mode=ladder/6",
        };
        QCOMPARE(describeAll(*model), expected);
        // Each row is announced as one row inserted at the end.
        QCOMPARE(inserted.count(), expected.size());
        for (int i = 0; i < inserted.count(); ++i) {
            // The first and last new row both equal the signal's position, so the rows are
            // appended one by one and in order.
            QCOMPARE(inserted.at(i).at(1).toInt(), i);
            QCOMPARE(inserted.at(i).at(2).toInt(), i);
        }
        // New rows are announced by their inserts alone.
        QCOMPARE(bounds.changes, 0);
        QCOMPARE(bounds.outOfBounds, 0);

        // The login and the listing request, sharing the session.
        const QJsonArray requests = server.requests();
        QCOMPARE(requests.size(), 2);
        const QJsonObject login = requests.at(0).toObject();
        QCOMPARE(login.value("path").toString(), QStringLiteral("/login/login.php"));
        // The pairs are compared in order and after decoding, so this shows that the password's
        // "&" and "=" went out escaped and arrived as typed.
        QCOMPARE(WebFixture::formFields(login.value("body").toString()),
                 (QList<QPair<QString, QString>>{{"uname", "ann"}, {"pword", "s3cret&x=1"}}));
        const QJsonObject listing = requests.at(1).toObject();
        QCOMPARE(listing.value("path").toString(), QStringLiteral("/xx2008xx/mlisting.php"));
        QCOMPARE(listing.value("query").toString(), QStringLiteral("ss=7"));
        // This value was set by the login reply, so the listing request must be sent after the
        // login has been answered and must use the same cookies.
        QCOMPARE(listing.value("cookies").toObject().value("PHPSESSID").toString(), QStringLiteral("abc123"));

        // Another game's rooms from the same listing, without a new download.
        model->setupSiteIndex(0, 1);
        // Choosing another game replaces the rows of the first one, and numbering starts again at
        // 0.
        QCOMPARE(describeAll(*model), (QStringList{"/Group///1/40/mode=social/0",
                                                   "Pegging Hall/3001/12/192.0.2.20/1/40/mode=social/1"}));
        // Still the two requests from before: the rows were rebuilt from the text the model kept.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(bounds.outOfBounds, 0);
    }

    void listingRequest_data()
    {
        QTest::addColumn<bool>("skipLogin");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("uname");
        QTest::addColumn<QString>("query");

        QTest::newRow("stored login, no search") << true << "" << "ann" << "";
        // The expected query is in its encoded form: "&" becomes %26, "=" becomes %3D and the
        // space %20. Unescaped, the search would end at "7" and start a second parameter x.
        QTest::newRow("stored login, search with form characters") << true << "7&x=1 2" << "ann" << "ss=7%26x%3D1%202";
        // With skipLogin false the model logs in with its own name, and the search text is left
        // out of the query.
        QTest::newRow("own credentials ignore the search") << false << "7" << "bob" << "";
    }

    void listingRequest()
    {
        QFETCH(bool, skipLogin);
        QFETCH(QString, search);
        QFETCH(QString, uname);
        QFETCH(QString, query);

        WebFixture server(listingServer(WebFixture::replyFile("listing.txt")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        // The model's own login ("bob") differs from the stored one ("ann").
        model->updateCredentials(QStringLiteral("bob"), QStringLiteral("pw"));
        // Must come after updateCredentials, which also writes "bob" to the store. This puts "ann"
        // back there while the model keeps "bob", and the login's uname then tells which of the
        // two was used.
        m_store->setUsername(QStringLiteral("ann"));

        QCOMPARE(model->loadListings(skipLogin, search), QStringLiteral("Success"));
        const QJsonArray login = server.requestsTo("/login/login.php");
        QCOMPARE(login.size(), 1);
        // The user name is the first form field. value(0) gives an empty pair for an empty body,
        // so a missing field fails the comparison instead of reading past the list.
        QCOMPARE(WebFixture::formFields(login.at(0).toObject().value("body").toString()).value(0).second, uname);
        const QJsonArray listing = server.requestsTo("/xx2008xx/mlisting.php");
        QCOMPARE(listing.size(), 1);
        QCOMPARE(listing.at(0).toObject().value("query").toString(), query);
    }

    void listingFailures_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("timedOut");

        // An empty body counts as a failed login even though the request itself succeeded.
        QTest::newRow("empty listing") << WebFixture::reply("") << "LoginFailure" << false;
        QTest::newRow("server error") << WebFixture::reply("Internal error", 500) << "LoginFailure" << false;
        QTest::newRow("not HTTP") << QJsonObject{{"mode", "malformed"}} << "LoginFailure" << false;
        // Silence has its own result word, so a caller can tell it from a server that answered
        // badly.
        QTest::newRow("never answers") << WebFixture::never() << "Timeout" << true;
    }

    void listingFailures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, result);
        QFETCH(bool, timedOut);

        // The first listing request gets a good listing and the second the failing reply, so the
        // failure meets a model that already has rows.
        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/login/login.php", WebFixture::reply("ok")},
                                                             {"/xx2008xx/mlisting.php",
                                                              QJsonArray{WebFixture::replyFile("listing.txt"), reply}}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        const QStringList before = describeAll(*model);
        QCOMPARE(before.size(), 7);
        // Set after the first load, so that a slow machine cannot run into the short deadline on
        // the request that is meant to succeed.
        if (timedOut)
            expectNoAnswer(*model);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(model->loadListings(true), result);
        // Ten seconds is far above the short deadlines of 1500 and far below the model's own of
        // minutes, so the check fails if the short ones are not applied.
        QVERIFY(clock.elapsed() < 10000);
        // A failed reload leaves the old rows in place, so the page does not go blank when the
        // server has a bad moment.
        QCOMPARE(describeAll(*model), before);
        QCOMPARE(model->lastRequestTimedOut(), timedOut);
        const QStringList timeoutAlert = {"Please try back later", "Server timeout"};
        // The alert is the text followed by its title. It stays empty for the other failures, so
        // it must depend on the last request having timed out and not merely on its having failed.
        QCOMPARE(model->timeoutAlert(), timedOut ? timeoutAlert : QStringList());
    }

    void listingLayouts_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("rows");

        // The name after START selects the lines that begin with it, here G. The line for A also
        // yields the Group header, B has the same room type and gets none, and C changes the type
        // from 1 to 2, so an unnamed header goes before it.
        QTest::newRow("one game, room types 1 1 2")
            << "START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|3|p\nG|C|3|h|2|4|q" << 0
            << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/3/p/2", "////2/4/q/3",
                           "C/3/G/h/2/4/q/4"};
        // Rooms stay in the order of the listing and are not sorted by type, so the room of type 1
        // follows the one of type 3.
        QTest::newRow("lower room type after higher gets its own header at the end")
            << "START|G\nG|A|1|h|3|0|p\nG|B|2|h|1|0|p" << 0
            << QStringList{"/Group///3/0/p/0", "A/1/G/h/3/0/p/1", "////1/0/p/2", "B/2/G/h/1/0/p/3"};
        // Without a START line no game is selected, and complete room lines alone make no rows.
        QTest::newRow("no header for the game") << "G|A|1|h|1|2|p\nG|B|2|h|1|3|p" << 0 << QStringList{};
        // A room line needs its seven fields: "G|short|1" and the lone "G" are skipped, while an
        // eighth field is ignored. The head count "x" is no number and reads as 0. The empty first
        // line shows that START need not come first.
        QTest::newRow("short, empty and extra-field lines")
            << "\nSTART|G\n\nG|short|1\nG|A|1|h|1|2|p|extra\nG\nG|B|2|h|1|x|p\n" << 0
            << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/0/p/2"};
        // There is no game for this choice, so the selected name is empty. It must not match the
        // last line, whose game field is empty as well.
        QTest::newRow("header without the chosen field") << "START|G\nG|A|1|h|1|2|p\n|B|2|h|1|3|p" << 3
                                                         << QStringList{};
        // A negative choice must not wrap round to the word START, which the second line carries
        // in its game field.
        QTest::newRow("negative row reads no field out of range") << "START|G\nSTART|A|1|h|1|2|p" << -7
                                                                  << QStringList{};
        // The site may end its lines with CR LF.
        QTest::newRow("CR LF line ends")
            << "START|G\r\nG|A|1|h|1|2|p\r\nG|B|2|h|1|3|p\r\n" << 0
            << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/3/p/2"};
        // The empty third field leaves the first room without the Group header it would otherwise
        // bring. The second room has the same type, so no header appears before it either.
        QTest::newRow("room without a port is added without a header")
            << "START|G\nG|A||h|1|2|p\nG|B|2|h|1|3|p" << 0 << QStringList{"A//G/h/1/2/p/0", "B/2/G/h/1/3/p/1"};
    }

    void listingLayouts()
    {
        QFETCH(QString, listing);
        QFETCH(int, row);
        QFETCH(QStringList, rows);

        WebFixture server(listingServer(WebFixture::reply(listing)));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ChangeBoundsCheck bounds(model.get());
        // Loading already fills the model with its default choice. The call after it rebuilds the
        // rows from the kept text, so this also covers going from one set of rows to another.
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        model->setupSiteIndex(0, row);
        QCOMPARE(describeAll(*model), rows);
        QCOMPARE(bounds.outOfBounds, 0);
    }

    // A listing loaded again tells the page only what changed: the head
    // count of one room, rooms gone at the end, rooms added at the end.
    void reloadAnnouncesOnlyTheChangedRows_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("changedRows");
        // Counts removed rows, whatever number of signals announces them.
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");

        QTest::newRow("same listing") << "START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|3|p"
                                      << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/3/p/2"}
                                      << QList<int>{} << 0 << 0;
        // The room B is at row 2, behind the header and A. The header repeats the count of A,
        // which has not changed, so row 2 is the one row announced.
        QTest::newRow("one head count") << "START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|9|p"
                                        << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/9/p/2"}
                                        << QList<int>{2} << 0 << 0;
        QTest::newRow("a room gone") << "START|G\nG|A|1|h|1|2|p"
                                     << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1"} << QList<int>{} << 1
                                     << 0;
        // One new room gives two new rows, because its type 2 also needs a header.
        QTest::newRow("rooms added") << "START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|3|p\nG|C|3|h|2|4|q"
                                     << QStringList{"/Group///1/2/p/0", "A/1/G/h/1/2/p/1", "B/2/G/h/1/3/p/2",
                                                    "////2/4/q/3", "C/3/G/h/2/4/q/4"}
                                     << QList<int>{} << 0 << 2;
        // The new listing selects X, which has no rooms, so the header and both rooms of G go.
        QTest::newRow("nothing left") << "START|X\nG|A|1|h|1|2|p" << QStringList{} << QList<int>{} << 3 << 0;
    }

    void reloadAnnouncesOnlyTheChangedRows()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, changedRows);
        QFETCH(int, removed);
        QFETCH(int, inserted);

        // The first reply gives the starting rows that the data rows are compared with, and the
        // second the listing under test.
        WebFixture server(listingServer(QJsonArray{WebFixture::reply("START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|3|p"),
                                                   WebFixture::reply(second)}));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ChangeBoundsCheck bounds(model.get());
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        QCOMPARE(model->rowCount(), 3);

        // The spies are made after the first load, so they count the signals of the second one
        // alone.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy gone(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy added(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));

        QCOMPARE(describeAll(*model), rows);
        // A reset would also lead to the right rows, but views would then drop their selection and
        // scroll position.
        QCOMPARE(reset.count(), 0);
        // Checked before the loop, because a failure returns here and keeps changedRows.at(i) from
        // being read past its end.
        QCOMPARE(changed.count(), changedRows.size());
        for (int i = 0; i < changed.count(); ++i) {
            QCOMPARE(changed.at(i).at(0).toModelIndex().row(), changedRows.at(i));
            QCOMPARE(changed.at(i).at(1).toModelIndex().row(), changedRows.at(i));
            // The signal names the role that changed, so a view needs to read nothing but the head
            // count again.
            QCOMPARE(changed.at(i).at(2).value<QVector<int>>(), QVector<int>{ZANSiteIndex::NumPeopleRole});
        }
        int removedRows = 0;
        // Rows may go in one range or in several. Each signal carries the first and last removed
        // row, so rows 0 to 2 count as 2 - 0 + 1 = 3.
        for (const QList<QVariant>& signal : gone)
            removedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        QCOMPARE(removedRows, removed);
        // Signals can be compared with rows directly here, because insertions are announced one
        // row at a time.
        QCOMPARE(added.count(), inserted);
        QCOMPARE(bounds.outOfBounds, 0);
    }

    void refreshOnlyOverExistingRows()
    {
        WebFixture server(listingServer(WebFixture::reply("START|G\nG|A|1|h|1|2|p\nG|B|2|h|1|3|p")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        ChangeBoundsCheck bounds(model.get());
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        // No rows: nothing to announce.
        model->updateModel();
        model->clearCalcModel();
        // With no rows the last row would be -1, and a change signal would carry an invalid index.
        QCOMPARE(changed.count(), 0);

        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        // Drops what the load may have announced, so the count below belongs to the five calls
        // that follow.
        changed.clear();
        model->updateModel();
        model->setZeroPermanently(3);
        model->updateCalcModel(1, 2, 3, 4, 5);
        model->clearCalcModel();
        model->updateYahtzee(0);
        // Five calls give four signals, so at least one of them announces nothing. The total does
        // not tell which.
        QCOMPARE(changed.count(), 4);
        for (const QList<QVariant>& signal : changed) {
            // Whatever the arguments of the call, the signal covers the whole table: rows 0 to 2
            // and columns 0 to 4.
            QCOMPARE(signal.at(0).toModelIndex(), model->index(0, 0));
            QCOMPARE(signal.at(1).toModelIndex(), model->index(2, 4));
        }

        // A row past the listing's lines empties the model and announces no change.
        changed.clear();
        model->setupSiteIndex(0, 5);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(bounds.outOfBounds, 0);
    }

    void dataOutsideTheModel()
    {
        WebFixture server(listingServer(WebFixture::reply("START|G\nG|A|1|h|1|2|p")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        QCOMPARE(model->rowCount(), 2);
        // The fields are reachable through the model's own roles alone, so a view that asks for
        // the standard display text gets nothing.
        QVERIFY(!model->data(model->index(1, 0), Qt::DisplayRole).isValid());
        // One past the last role, which is 264.
        QVERIFY(!model->data(model->index(1, 0), 265).isValid());
        // The rows are 0 and 1, so this asks for the first row beyond the end, and the answer is
        // an invalid variant and not a crash.
        QVERIFY(!model->data(model->index(2, 0), ZANSiteIndex::GameNameRole).isValid());
        QVERIFY(!model->data(QModelIndex(), ZANSiteIndex::GameNameRole).isValid());
        QCOMPARE(model->data(model->index(1, 0), ZANSiteIndex::GameNameRole).toString(), QStringLiteral("A"));
        // The model is a flat table, so a row must report no children. Otherwise a tree view would
        // see the rows repeated below each row.
        QCOMPARE(model->rowCount(model->index(0, 0)), 0);
        QCOMPARE(model->columnCount(model->index(0, 0)), 0);
    }

    void loginInformation_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("current") << WebFixture::replyFile("logininfo_current.txt")
                                 << fixtureText("logininfo_current.txt").split(QLatin1Char('|'));
        // Fields are found by their position, so empty ones must be kept, even at the end: three
        // separators give four fields.
        QTest::newRow("empty fields kept") << WebFixture::reply("current||x|") << QStringList{"current", "", "x", ""};
        // A reply without a separator is not taken as login information, and the single word
        // serverFailure stands in for it.
        QTest::newRow("one field") << WebFixture::reply("x") << QStringList{"serverFailure"};
        QTest::newRow("empty reply") << WebFixture::reply("") << QStringList{"serverFailure"};
        QTest::newRow("server error") << WebFixture::reply("current|about", 500) << QStringList{"serverFailure"};
        // A time-out gives "Failure" and not "serverFailure", so the caller can tell silence from
        // a bad answer.
        QTest::newRow("never answers") << WebFixture::never() << QStringList{"Failure"};
    }

    void loginInformation()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, fields);

        // Stored as a number here and expected as the text "4711" in the id field of the request.
        m_store->setAnyValue(QStringLiteral("OriginalID"), 4711);
        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/xx2008xx/mv200804.php", reply}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        // The row's expected result shows whether its server stays silent, so the data needs no
        // extra column for it.
        const bool timedOut = fields == QStringList{"Failure"};
        if (timedOut)
            expectNoAnswer(*model);
        QCOMPARE(model->initializeConnection("Vodizezo2", "05.04.004", ""), fields);
        QCOMPARE(model->lastRequestTimedOut(), timedOut);
        // A time-out is told to the user instead of leaving "Logging In ..." up.
        const QStringList timeoutAlert = {"Please try back later", "Server timeout"};
        QCOMPARE(model->timeoutAlert(), timedOut ? timeoutAlert : QStringList());

        const QJsonArray requests = server.requestsTo("/xx2008xx/mv200804.php");
        QCOMPARE(requests.size(), 1);
        // The name comes from the store, and the empty mc field is sent although it has no value.
        // The order is part of the comparison.
        QCOMPARE(WebFixture::formFields(requests.at(0).toObject().value("body").toString()),
                 (QList<QPair<QString, QString>>{
                     {"mn", "Vodizezo2"}, {"mv", "05.04.004"}, {"un", "ann"}, {"mc", ""}, {"id", "4711"}, {"os", "3"}}));
    }

    void loginInformationStoresIds_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QVariant>("originalId");
        QTest::addColumn<QVariant>("uuid");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("message");

        // These two must match the values the test stores before the request, as they stand for a
        // reply that changes nothing.
        const QVariant unchangedId(99);
        const QVariant unchangedUuid(QStringLiteral("old-uuid"));
        QTest::newRow("current") << fixtureText("logininfo_current.txt") << QVariant(4711)
                                 << QVariant("3f2b8c1e-5d4a-4e2f-9b1c-7a6d5e4f3a21") << false
                                 << "Welcome back!\r\nThanks for playing.";
        QTest::newRow("updateonly takes the id one field later") << fixtureText("logininfo_updateonly.txt")
                                                                 << QVariant(4712)
                                                                 << QVariant("9d8c7b6a-1234-4cde-8f00-112233445566")
                                                                 << false
                                                                 << "Version 05.05.000 is required\r\nPlease download "
                                                                    "the new version from the site.";
        QTest::newRow("staff member") << fixtureText("logininfo_updatepreferred.txt") << QVariant(4713) << QVariant("1")
                                      << true << "Version 05.05.000 is available\r\nGet it from the site.";
        // No fields beyond the first two, so nothing is stored and the message is just its line
        // break.
        QTest::newRow("status and about only") << "current|about" << unchangedId << unchangedUuid << false << "\r\n";
        // The two ids are stored independently: the last field is taken as the UUID although the
        // numeric id is missing and keeps its old value.
        QTest::newRow("too short for the id") << "notallowed|about|u-1" << unchangedId << QVariant("u-1") << false
                                              << "\r\n";
        // Counting from 0, the message joins fields 4 and 5, adds a line break and then field 3.
        // Here that is "u-2" with nothing after it, then "def". The number is left at 99 because
        // the text in its place does not convert.
        QTest::newRow("id that is not a number") << "current|about|abc|def|u-2" << unchangedId << QVariant("u-2")
                                                 << false << "u-2\r\ndef";
        // Ids are taken only for known status words. This reply has enough fields, yet both ids
        // stay as they were, while the message is still built as "de", a line break and "c".
        QTest::newRow("no ids for other words") << "serverFailure|a|b|c|d|e|f|1234|0|u-3" << unchangedId
                                                << unchangedUuid << false << "de\r\nc";
    }

    void loginInformationStoresIds()
    {
        QFETCH(QString, reply);
        QFETCH(QVariant, originalId);
        QFETCH(QVariant, uuid);
        QFETCH(bool, staff);
        QFETCH(QString, message);

        // Known old values, so that a reply without an id can be told from one that overwrote it
        // with an empty or zero value.
        m_store->setAnyValue(QStringLiteral("OriginalID"), 99);
        m_store->setAnyValue(QStringLiteral("UUID"), QStringLiteral("old-uuid"));
        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/xx2008xx/mv200804.php", WebFixture::reply(reply)}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        const LoginInformation info(model->initializeConnection("Vodizezo2", "05.04.004", ""));
        QCOMPARE(info.status(), reply.section(QLatin1Char('|'), 0, 0));
        QCOMPARE(info.message(), message);
        QCOMPARE(info.isStaff(), staff);
        // Positions outside the reply give an empty text. Short replies depend on this, because
        // the message is built from fields they may not have.
        QCOMPARE(info.field(-1), QString());
        QCOMPARE(info.field(1000), QString());
        info.storeInstallationIds(*m_store);

        // A second instance on the same folder shows that the ids reached the store and not just
        // the object passed in.
        ZANSettings fresh(m_storeFolder->path());
        const QVariant storedId = fresh.anyValue(QStringLiteral("OriginalID"), 0);
        QCOMPARE(storedId.userType(), int(QMetaType::Int));
        QCOMPARE(storedId, originalId);
        QCOMPARE(fresh.anyValue(QStringLiteral("UUID"), 0), uuid);
    }

    void blockedCheck_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("alert");

        // The text and then its title, the order used by the other alerts as well.
        const QStringList blocked{"You are blocked from this lobby", "System Alert"};
        // An empty answer lets the user in and raises no alert. The other answers below refuse.
        QTest::newRow("may enter") << WebFixture::reply("") << "" << QStringList{};
        QTest::newRow("blocked") << WebFixture::reply("blocked") << "blocked" << blocked;
        // The model itself gives "T" for a time-out. When the server sends the same letter it is
        // an ordinary refusal, so the alert must say blocked.
        QTest::newRow("server's own T is a block") << WebFixture::reply("T") << "T" << blocked;
        QTest::newRow("time-out refuses as a time-out")
            << WebFixture::never() << "T" << QStringList{"Please try back later", "Server timeout"};
        // An error status with an empty body must not be mistaken for the empty answer that lets
        // the user in, so it becomes "E".
        QTest::newRow("failed check refuses as a failure")
            << WebFixture::reply("", 500) << "E" << QStringList{"Please try back later", "Network Connection Failure"};
        QTest::newRow("refused connection refuses too")
            << QJsonObject{{"mode", "close"}} << "E" << QStringList{"Please try back later", "Network Connection Failure"};
    }

    void blockedCheck()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, answer);
        QFETCH(QStringList, alert);

        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/login/checkBlocked.php", reply}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        if (reply == WebFixture::never())
            expectNoAnswer(*model);
        // Stores the room's port and address for the later checks. The result is false even for
        // these valid values, so it says nothing about whether the room may be entered.
        QCOMPARE(model->callGame(QStringLiteral("2001"), QStringLiteral("7"), QStringLiteral("192.0.2.10")), false);
        const QString got = model->requestBlockedInfo(2001);
        QCOMPARE(got, answer);
        // The alert depends on the answer and on how the last request ended, since "T" appears
        // with two different alerts. It has to be asked for before another request is made.
        QCOMPARE(model->blockedAlert(got), alert);

        // A connection closed before any answer may be tried once more by the toolkit.
        const QJsonArray requests = server.requestsTo("/login/checkBlocked.php");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(WebFixture::formFields(requests.at(0).toObject().value("body").toString()),
                 (QList<QPair<QString, QString>>{{"route", "2001"}, {"un", "ann"}}));
        // A fresh instance sees the room's port and address although the check may have refused
        // entry, so storing them does not wait for the answer.
        ZANSettings fresh(m_storeFolder->path());
        QCOMPARE(fresh.portToInit(), 2001);
        QCOMPARE(fresh.addressToInit(), QStringLiteral("192.0.2.10"));
    }

    // A blocked answer that comes after its deadline must not answer the
    // login-information request made next.
    void lateBlockedAnswerIsNotTheNextAnswer()
    {
        // The check gives up after 300 ms, but its answer is due at 2 seconds. The next request
        // starts at about 0.3 seconds and is answered after 2.5, so the late answer falls into the
        // middle of that wait.
        QJsonObject late = WebFixture::reply("blocked");
        late.insert("delay", 2.0);
        WebFixture server(QJsonObject{{"routes", QJsonObject{{"/login/checkBlocked.php", late},
                                                             {"/xx2008xx/mv200804.php",
                                                              QJsonObject{{"body", "current|about"}, {"delay", 2.5}}}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        // Only the blocked check gives up; the login information is answered.
        model->setTimeouts(60000, 60000, 300);
        // The check must report its own time-out first, and the request after it must then wait
        // past the stray answer for its own.
        QCOMPARE(model->requestBlockedInfo(2001), QStringLiteral("T"));
        QCOMPARE(model->initializeConnection("Vodizezo2", "05.04.004", ""), (QStringList{"current", "about"}));
    }

    // A room clicked while the listing still loads (the page stays live
    // during the wait): the blocked check gets its own answer, and the
    // listing is given up rather than rebuilt from the blocked answer.
    void blockedCheckDuringListingWait()
    {
        // The second listing is held for 5 seconds, which leaves time for the click to arrive
        // while loadListings is still waiting.
        WebFixture server(QJsonObject{
            {"routes", QJsonObject{{"/login/login.php", WebFixture::reply("ok")},
                                   {"/xx2008xx/mlisting.php",
                                    QJsonArray{WebFixture::replyFile("listing.txt"),
                                               delayed(WebFixture::replyFile("listing.txt"), 5.0)}},
                                   {"/login/checkBlocked.php", WebFixture::reply("blocked")}}}});
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        const QStringList before = describeAll(*model);
        QCOMPARE(before.size(), 7);

        // The room is clicked once the server holds the second listing
        // request, whose answer it delays.
        QString blocked;
        QStringList blockedAlert;
        QTimer click;
        QObject::connect(&click, &QTimer::timeout, model.get(), [&] {
            // The timer polls because the test cannot know when the request reaches the server. A
            // click made earlier would not meet a listing in progress.
            if (server.requestsTo("/xx2008xx/mlisting.php").size() < 2)
                return;
            // Stopped before the check, which waits in the event loop itself: a running timer
            // would fire again inside it and start a second check.
            click.stop();
            blocked = model->requestBlockedInfo(2001);
            // Read here, straight after the check, because the alert depends on the state of the
            // last request and the interrupted listing is still to return.
            blockedAlert = model->blockedAlert(blocked);
        });
        click.start(20);
        QElapsedTimer clock;
        clock.start();
        // The click runs inside this call. The listing is reported as timed out because it was
        // given up, and no listing text came with it.
        QCOMPARE(model->loadListings(true), QStringLiteral("Timeout"));
        // Given up, not run out: the listing's own deadline is minutes.
        QVERIFY(clock.elapsed() < 60000);
        QCOMPARE(blocked, QStringLiteral("blocked"));
        QCOMPARE(blockedAlert, (QStringList{"You are blocked from this lobby", "System Alert"}));
        QCOMPARE(describeAll(*model), before);
        // The listing text kept is still the one last downloaded.
        model->setupSiteIndex(0);
        // Had the answer "blocked" been kept as the listing text, rebuilding would have left the
        // model empty, as that text has no START line.
        QCOMPARE(describeAll(*model), before);
    }

    void credentials()
    {
        ZANSiteIndex model(m_store.get(), QUrl("http://127.0.0.1:9/"));
        QCOMPARE(model.returnUsername(), QStringLiteral("ann"));
        QCOMPARE(model.returnPassword(), QStringLiteral("s3cret&x=1"));
        // Changes the model's own login and the stored one together, so the store must show the
        // new name without a further save.
        model.updateCredentials(QStringLiteral("bob"), QStringLiteral("p=w"));
        ZANSettings fresh(m_storeFolder->path());
        QCOMPARE(fresh.username(), QStringLiteral("bob"));
        QCOMPARE(fresh.password(), QStringLiteral("p=w"));
        QCOMPARE(model.returnPassword(), QStringLiteral("p=w"));
        QCOMPARE(model.callGame(QStringLiteral("not a port"), QString(), QString()), false);
        // The text does not convert, so the stored port is 0. The instance made before the call
        // sees this, since instances share the store.
        QCOMPARE(fresh.portToInit(), 0);
    }

    void requestsWorkAfterLogout()
    {
        WebFixture server(listingServer(WebFixture::replyFile("listing.txt")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        // Logging out must not take away what later requests need: the load that follows logs in
        // again by itself.
        model->logout();
        QCOMPARE(model->loadListings(true), QStringLiteral("Success"));
        QCOMPARE(model->rowCount(), 7);
    }

    void passwordIsNeverLogged_data()
    {
        // The rows cover both sources of the login and a listing address with a query, as each may
        // lead to other messages.
        QTest::addColumn<bool>("skipLogin");
        QTest::addColumn<QString>("search");
        QTest::newRow("stored login") << true << "";
        QTest::newRow("stored login with search") << true << "7";
        QTest::newRow("own login") << false << "";
    }

    void passwordIsNeverLogged()
    {
        QFETCH(bool, skipLogin);
        QFETCH(QString, search);
        // Letters and digits alone, because form encoding leaves them unchanged. The search below
        // would therefore also find the password inside a logged request body or address.
        const QString password = QStringLiteral("Zq9unlikelysecret");
        WebFixture server(listingServer(WebFixture::replyFile("listing.txt")));
        QVERIFY(server.isRunning());
        auto model = makeModel(server);
        model->updateCredentials(QStringLiteral("ann"), password);
        // Cleared after the credentials are set, so the list holds the messages of the load and of
        // reading the password back.
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const QString result = model->loadListings(skipLogin, search);
        model->returnPassword();
        // Put back before the first check, since a failing check leaves the function at once and
        // would keep the capturing handler installed for later tests.
        qInstallMessageHandler(previous);
        QCOMPARE(result, QStringLiteral("Success"));
        // Guards the loop below, which would pass on an empty list.
        QVERIFY(!g_messages.isEmpty());
        for (const QString& line : qAsConst(g_messages))
            QVERIFY2(!line.contains(password), qPrintable(line));
    }

    void screenMeasures()
    {
        ZANSiteIndex model(m_store.get(), QUrl("http://127.0.0.1:9/"));
        QVERIFY(model.getScreenHeight() > 0);
        QFont font = QGuiApplication::font();
        font.setPointSize(12);
        const int width = model.getScreenWidth();
        // The width is compared with a measured text of eleven letters at 12 points, not with a
        // fixed number, because fonts differ between machines.
        QVERIFY(width > QFontMetrics(font).boundingRect(QStringLiteral("XXXXXXXXXXX")).width());
    }
};

// Starts a GUI application, which the font and screen measurements in screenMeasures need.
QTEST_MAIN(TestSiteIndex)
#include "tst_siteindex.moc"
