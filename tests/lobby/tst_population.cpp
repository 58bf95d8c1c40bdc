// The room's population: headings, the three grouping rules and the three
// sort rules, look-ups, table tracking and countdowns, the signals views see,
// and a randomized run against a literal rebuild written here as a reference.

#include "populationlist.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using PL = populationList;

// Builds a member from just the fields a test cares about. The name, rating and ranking are
// assigned after construction because the constructor call does not carry them. The defaults make
// an online member (status 16) whose node 0 falls under "Watching" when the room is moderated.
PlayerItem member(uint32_t id, const QString& name, uint16_t sortOrder = 0, int rating = 0, int ranking = 0,
                  int16_t node = 0, uint16_t icon = 1, uint32_t status = 16)
{
    PlayerItem p(id, "", "", status, 0, sortOrder, icon, node);
    p.name = name;
    p.rating = rating;
    p.ranking = ranking;
    return p;
}

// Headings come back among the members, in row order, so one comparison checks both the groups and
// the order inside them. It reads through data() alone and so does not apply a pending rebuild:
// call nextTurn() first where one is expected.
QStringList rowNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, 0), PL::UserNameRole).toString();
    return names;
}

// What a view holds: rows kept up to date only through the model's signals
// (inserts, removals, moves, data changes, resets). When it differs from the
// model's rows, a signal was wrong or missing.
class SignalMirror : public QObject
{
public:
    // Copies the rows as they stand now and from then on changes them only in the handlers below.
    // Create it before the changes under test, since anything earlier is simply part of the
    // starting copy. The handlers have the mirror as their context object, so Qt drops them when
    // it is destroyed.
    explicit SignalMirror(QAbstractItemModel* model)
        : m_model(model)
    {
        readAll();
        // Qt emits rowsInserted once the new rows are in the model, so they can be read at once.
        // Going upwards from `first` keeps each insert position valid, as the rows before it are
        // already in place.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, read(row));
        });
        // `last` is the last removed row itself, while erase() wants the position after it, hence
        // the + 1.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                    const QStringList moving = m_rows.mid(first, last - first + 1);
                    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
                    // Qt gives the destination as a position counted before the move. For a move
                    // downwards, the rows taken out above it shift it up by their number: rows 1
                    // to 2 moved to destination 5 go in at 5 - 2 = 3. For a move upwards the
                    // destination stands as it is.
                    const int at = destination > last ? destination - moving.size() : destination;
                    for (int i = 0; i < moving.size(); ++i)
                        m_rows.insert(at + i, moving.at(i));
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // The whole row is read again whatever roles the signal names, so the mirror
                    // tells a missing signal or a wrong range, but not a wrong role list. The
                    // tests that care about roles compare them with a signal spy.
                    for (int row = from.row(); row <= to.row(); ++row)
                        m_rows[row] = read(row);
                });
        // After a reset the mirror copies everything, so it would agree with the model however
        // wrong the signals before it were. A test that relies on the mirror has to check
        // separately that no reset came.
        connect(model, &QAbstractItemModel::modelReset, this, [this]() { readAll(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this]() { readAll(); });
    }

    // What the signals alone have built up. Compare it with modelRows(), which reads the model
    // afresh; the two must be equal once the turn has run.
    QStringList rows() const { return m_rows; }
    QStringList modelRows() const
    {
        QStringList rows;
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows << read(row);
        return rows;
    }

private:
    QString read(int row) const
    {
        // The text joins the name and both pictures, so a picture that changes without a signal
        // shows up as well as a misplaced row. IdRole is left out: a heading answers it with its
        // own row number, which shifts whenever a row goes in above it.
        const QModelIndex at = m_model->index(row, 0);
        return at.data(PL::UserNameRole).toString() + QLatin1Char('|') + at.data(PL::IconStatusRole).toString()
               + QLatin1Char('|') + at.data(PL::IconPlayerRole).toString();
    }
    void readAll() { m_rows = modelRows(); }

    QAbstractItemModel* m_model;
    QStringList m_rows;
};

// Runs the turn of the event loop that applies a pending rebuild.
void nextTurn()
{
    // Delivers what has been posted to the objects of this thread and returns, with no event loop
    // running and no waiting. A change that asks for a rebuild shows in the rows after this call,
    // or after a query that applies the rebuild itself.
    QCoreApplication::sendPostedEvents();
}

// Sets the two values first and calls groupPopList() last, since that is the call that has the
// rows regrouped under them; nextTurn() then applies it. The casts let a test pass numbers with no
// rule behind them, such as group order 7 or sort order 3.
void setMode(PL& model, bool moderated, int groupOrder, int sortOrder)
{
    model.setModerated(moderated);
    model.setSortOrder(PL::sortOrder(sortOrder));
    model.groupPopList(PL::groupOrder(groupOrder));
    nextTurn();
}

// ---- the literal rebuild, as a reference

struct Reference
{
    // Holds each member in the room, also those whom no group shows. The order in which a QHash
    // gives its values is arbitrary, so a rebuild may swap members with equal keys; that is why
    // the comparison goes by runs of ties.
    QHash<quint64, PlayerItem> players;
    // An entry stays when its member leaves. That does no harm, because only ids still in a group
    // are looked up and add() overwrites the entry when the id enters again.
    QHash<quint64, QString> blanked; // names with "_" read as a blank
    QList<unsigned long> friends, ignore, blocked;
    // User id to the tables he is at, numbered from 0 (table 5 is stored as 4). An id may be a key
    // only while its set holds something, because add() takes the mere presence of the key as
    // "playing".
    QHash<quint64, QSet<int>> tables;
    // The ids under each of the four headings, from the top down. A member who fits no group is in
    // `players` but in none of these lists.
    QList<quint64> groups[4];
    int groupOrder = 0;
    int sortOrder = 0;
    bool moderated = false;
    bool keysStale = false; // a key changed with no rebuild since

    // Whether a newcomer goes in front of a member already placed. Equal keys answer true in each
    // of the three rules, so among equals the latest to enter stands first. Under rule 0 a higher
    // sort order wins and the name decides only between equal ones: 50 goes before 45 whatever the
    // names.
    bool before(const PlayerItem& fresh, const PlayerItem& existing) const
    {
        switch (sortOrder) {
        case 0:
            if (existing.sortOrder < fresh.sortOrder)
                return true;
            if (existing.sortOrder == fresh.sortOrder)
                return QString::compare(blanked.value(fresh.userId), blanked.value(existing.userId),
                                        Qt::CaseInsensitive) <= 0;
            return false;
        // Compared as unsigned numbers, so -1 counts as 4294967295: such a member leads the
        // ratings here and comes last in the rankings below.
        case 1: return uint32_t(fresh.rating) >= uint32_t(existing.rating);
        case 2: return uint32_t(fresh.ranking) <= uint32_t(existing.ranking);
        default: return false;
        }
    }

    // Returns false only for an id already stored, and then changes nothing. True means stored,
    // not shown: a member with no group, or under a sort order with no rule, still counts in
    // `players`.
    bool add(const PlayerItem& item)
    {
        if (players.contains(item.userId))
            return false;
        players.insert(item.userId, item);
        // replace() changes the string it is called on, so it works on a copy and the member keeps
        // his name as he wrote it.
        blanked.insert(item.userId, QString(item.name).replace(QLatin1Char('_'), QLatin1Char(' ')));
        int g = -1;
        // Moderation is looked at first and overrides the group order. Its groups have no sort
        // rule: members are appended as they come.
        if (moderated) {
            switch (item.moderationNode) {
            case -1: g = 0; break;
            case -2: g = 1; break;
            case -3: g = 2; break;
            case -4:
            case 0: g = 3; break;
            // Any other node, such as -5 or 1, belongs to no heading. The member is stored and
            // counted, but no row shows him.
            default: return true;
            }
            groups[g].append(item.userId);
            return true;
        }
        if (groupOrder == 1)
            g = tables.contains(item.userId) ? 0 : 1;
        else if (groupOrder == 0)
            g = (friends.contains(item.userId) || ignore.contains(item.userId) || blocked.contains(item.userId))
                    ? 0
                    : (item.sortOrder >= 41 ? 1 : 2);
        else
            return true;
        // Without a sort rule nobody is placed, so the groups stay empty although the member is
        // already stored above.
        if (sortOrder < 0 || sortOrder > 2)
            return true;
        QList<quint64>& list = groups[g];
        // Walks down to the first member the newcomer may precede, or to the end. By rating, with
        // 30 and 10 placed and 20 entering: 20 >= 30 fails, 20 >= 10 holds, so he goes in at
        // position 1. The result is sorted only if the list was sorted before.
        int at = 0;
        while (at < list.size() && !before(item, players.value(list.at(at))))
            ++at;
        list.insert(at, item.userId);
        return true;
    }

    void rebuild()
    {
        // The copies must be taken before anything is cleared, and `players` must be emptied
        // before the loop, because add() refuses an id that is still stored. Placing everyone anew
        // also puts changed keys, lists and tables into effect, after which the groups are sorted
        // again.
        const QList<PlayerItem> copies = players.values();
        for (auto& g : groups)
            g.clear();
        players.clear();
        for (const PlayerItem& p : copies)
            add(p);
        keysStale = false;
    }

    void remove(quint64 id)
    {
        // An unknown id is no occasion for a rebuild. A real departure is one, so changes that
        // were waiting, such as a block, take effect for the others at that moment.
        if (!players.contains(id))
            return;
        players.remove(id);
        for (auto& g : groups)
            g.removeAll(id);
        rebuild();
    }

    // A blank entry is still a heading with a row of its own: the model shows four of them in each
    // mode.
    QStringList headings() const
    {
        if (moderated)
            return {"Moderator", "Asking", "Waiting", "Watching"};
        if (groupOrder == 0)
            return {"Friends", "Tarrow Crew", "Players", ""};
        if (groupOrder == 1)
            return {"Playing", "Watching", "", ""};
        return {"", "", "", ""};
    }

    // Whether two members hold equal places under the sort rule.
    bool tied(quint64 a, quint64 b) const
    {
        // Moderated groups are in no particular order, so the whole group counts as one run and
        // only its membership is compared.
        if (moderated)
            return true;
        // On a const QHash operator[] returns a copy, not a reference into the table. Binding it
        // to a const reference keeps that copy alive until the function returns.
        const PlayerItem& x = players[a];
        const PlayerItem& y = players[b];
        switch (sortOrder) {
        case 0:
            return x.sortOrder == y.sortOrder
                   && QString::compare(blanked.value(a), blanked.value(b), Qt::CaseInsensitive) == 0;
        case 1: return x.rating == y.rating;
        // Sort orders without a rule also end up here, but then the groups are empty and nobody
        // asks.
        default: return x.ranking == y.ranking;
        }
    }
};

// Compares the model's rows with the reference's, members in runs of equal
// places in any order. Names are unique in these tests, so they name members.
QString compareWithReference(const PL& model, const Reference& ref, const QHash<QString, quint64>& idOfName)
{
    // Walks the model from the top: a heading, then as many rows as the reference has members in
    // that group, four times over. The first difference is returned as text and an empty string
    // means that all agrees. A group with too many members is noticed at the next heading, or by
    // the row count at the end.
    int row = 0;
    const QStringList headings = ref.headings();
    for (int g = 0; g < 4; ++g) {
        const QString heading = model.data(model.index(row), PL::UserNameRole).toString();
        if (heading != headings.at(g))
            return QStringLiteral("heading %1 reads '%2', expected '%3'").arg(g + 1).arg(heading, headings.at(g));
        ++row;
        const QList<quint64>& expected = ref.groups[g];
        QList<quint64> shown;
        for (int i = 0; i < expected.size(); ++i, ++row) {
            // A model with too few rows must give a message, not a read beyond its end.
            if (row >= model.rowCount())
                return QStringLiteral("group %1 ends early at row %2").arg(g + 1).arg(row);
            const QString name = model.data(model.index(row), PL::UserNameRole).toString();
            // When a group has too few members, this row already holds the next heading, which is
            // not among the known names.
            if (!idOfName.contains(name))
                return QStringLiteral("group %1 row %2 shows '%3', a heading or an unknown name").arg(g + 1).arg(row).arg(name);
            shown << idOfName.value(name);
        }
        // Equal runs of the reference must hold the same members.
        int start = 0;
        // Takes one run of equal members at a time and compares it as a set. If the reference has
        // ids 5 and 9 tied and then 2, the rows 9, 5, 2 pass, but 9, 2, 5 fail in the first run,
        // {5, 9} against {2, 9}.
        while (start < expected.size()) {
            int end = start + 1;
            // Comparing with the first of the run is enough, as equality carries over. It does
            // need tied members to stand side by side, so the reference must be sorted when it is
            // compared.
            while (end < expected.size() && ref.tied(expected.at(start), expected.at(end)))
                ++end;
            QList<quint64> a = expected.mid(start, end - start);
            QList<quint64> b = shown.mid(start, end - start);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b)
                return QStringLiteral("group %1 positions %2..%3 differ").arg(g + 1).arg(start).arg(end - 1);
            start = end;
        }
    }
    // Finds rows left over after the fourth group, which the walk above never reads.
    if (row != model.rowCount())
        return QStringLiteral("model has %1 rows, the rebuild %2").arg(model.rowCount()).arg(row);
    return QString();
}

} // namespace

// Each slot builds a model of its own, so the slots share nothing and may run alone or in any
// order. Most attach Qt's model tester, which checks the model's answers and signals while they
// change, and then compare the whole column of names. Slots named with _data feed the rows of the
// slot of the same name.
class tst_Population : public QObject
{
    Q_OBJECT

private slots:
    void emptyRoom();
    void headings_data();
    void headings();
    void grouping_data();
    void grouping();
    void sorting_data();
    void sorting();
    void foldingMatchesStringComparison();
    void statusPictures_data();
    void statusPictures();
    void iconPictures_data();
    void iconPictures();
    void duplicateIsRefused();
    void queries_data();
    void queries();
    void ratingsMapping();
    void moderationQueries();
    void delimitedLists();
    void tableTracking();
    void tableTimeoutCountdown_data();
    void tableTimeoutCountdown();
    void entryAndExitSignalOneRow();
    void firstSitMovesOneRow();
    void updatesSignalTheirRow();
    void blockWaitsForNextRebuild();
    void rebuildsCoalescePerTurn();
    void readsNeverRebuild();
    void resetPopKeepsTracking();
    void nameIndex();
    void randomizedAgainstLiteralRebuild();
};

void tst_Population::emptyRoom()
{
    PL model;
    // The tester watches the model from here on and reports a broken index or signal as a failure
    // of the running test, also where no line below checks for it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "Players", ""}));
    for (int row = 0; row < 4; ++row) {
        // A heading has no user, so its id is its own row number.
        QCOMPARE(model.data(model.index(row), PL::IdRole).toInt(), row);
        QCOMPARE(model.data(model.index(row), PL::IconStatusRole).toString(), QString());
        // Under this grouping the fourth heading has neither label nor picture, yet it keeps its
        // row.
        QCOMPARE(model.data(model.index(row), PL::IconPlayerRole).toString(), row < 3 ? "0.png" : "");
        QCOMPARE(model.data(model.index(row), PL::HeadingRole).toBool(), true);
    }
    // The model answers only its own roles, and a row past the last heading gives an invalid
    // value.
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(4), PL::IdRole).isValid());
    QCOMPARE(model.getLobbyPlayerCount(), 0);
    // Views bind to the role names, so both name and number are pinned: Qt::UserRole is 256, which
    // makes these UserRole + 2 and + 5.
    QCOMPARE(model.roleNames().value(258), QByteArray("UserNameRole"));
    QCOMPARE(model.roleNames().value(261), QByteArray("HeadingRole"));
    QCOMPARE(model.roleNames().size(), 5);

    // Removing an id that is not stored changes and announces nothing.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.removeFromLobby(5);
    nextTurn();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), 4);
}

void tst_Population::headings_data()
{
    QTest::addColumn<bool>("moderated");
    QTest::addColumn<int>("groupOrder");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("pictures");
    const QStringList modLabels{"Moderator", "Asking", "Waiting", "Watching"};
    const QStringList all{"0.png", "0.png", "0.png", "0.png"};
    QTest::newRow("lists") << false << 0 << QStringList{"Friends", "Tarrow Crew", "Players", ""}
                           << QStringList{"0.png", "0.png", "0.png", ""};
    QTest::newRow("tables") << false << 1 << QStringList{"Playing", "Watching", "", ""}
                            << QStringList{"0.png", "0.png", "", ""};
    // Group orders without a rule, 2 here and 7 below, still give four rows. The labels are blank,
    // but the first two keep their picture, as they do when grouping by tables.
    QTest::newRow("other 2") << false << 2 << QStringList{"", "", "", ""} << QStringList{"0.png", "0.png", "", ""};
    QTest::newRow("other 7") << false << 7 << QStringList{"", "", "", ""} << QStringList{"0.png", "0.png", "", ""};
    // While the room is moderated the group order makes no difference to the headings, as this row
    // and the next two show.
    QTest::newRow("moderated, lists") << true << 0 << modLabels << all;
    QTest::newRow("moderated, tables") << true << 1 << modLabels << all;
    QTest::newRow("moderated, 2") << true << 2 << modLabels << all;
}

void tst_Population::headings()
{
    QFETCH(bool, moderated);
    QFETCH(int, groupOrder);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, pictures);
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Members are placed first, so the mode change rebuilds a full room.
    model.addtoLobbyList(member(1, "ann", 0, 0, 0, -1));
    // Sort order 50 and node -4 send bob to different headings by mode: "Tarrow Crew" by lists,
    // "Watching" when moderated. Under a group order without a rule neither of the two is shown.
    model.addtoLobbyList(member(2, "bob", 50, 0, 0, -4));
    setMode(model, moderated, groupOrder, 0);
    QCOMPARE(model.getGroupOrder(), PL::groupOrder(groupOrder));
    QCOMPARE(model.getModerated(), moderated);

    QStringList shownLabels, shownPictures;
    int row = 0;
    const int rows = model.rowCount();
    // Finds the headings without assuming where they are. A heading has an empty status picture
    // and a member never does here, so the inner loop runs over the members to the next heading.
    for (int g = 0; g < 4; ++g) {
        QVERIFY(row < rows);
        shownLabels << model.data(model.index(row), PL::UserNameRole).toString();
        shownPictures << model.data(model.index(row), PL::IconPlayerRole).toString();
        QCOMPARE(model.data(model.index(row), PL::IconStatusRole).toString(), QString());
        QCOMPARE(model.data(model.index(row), PL::IdRole).toInt(), row);
        ++row;
        // Skip the group's members (rows with a status picture).
        while (row < rows && !model.data(model.index(row), PL::IconStatusRole).toString().isEmpty())
            ++row;
    }
    // Nothing may follow the fourth group.
    QCOMPARE(row, rows);
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownPictures, pictures);
}

void tst_Population::grouping_data()
{
    QTest::addColumn<bool>("moderated");
    QTest::addColumn<int>("groupOrder");
    QTest::addColumn<QStringList>("rows");
    // The cast: see grouping().
    QTest::newRow("by lists") << false << 0
                              << QStringList{"Friends", "dan", "eve", "fay", "Tarrow Crew", "hal", "bob",
                                             "Players", "cat", "ann", "gus", ""};
    // gus and hal have a table record each; hal's seat -2 counts as playing just as gus's seat 1
    // does. Inside both groups the higher sort order comes first: hal (50) before gus, then bob
    // (41), cat (40) and the rest by name.
    QTest::newRow("by tables") << false << 1
                               << QStringList{"Playing", "hal", "gus", "Watching", "bob", "cat", "ann", "dan",
                                              "eve", "fay", "", ""};
    // Five of the eight appear. The nodes of fay (-5), gus (1) and hal (2) belong to no heading,
    // and dan (-4) and eve (0) share "Watching".
    QTest::newRow("moderated") << true << 2
                               << QStringList{"Moderator", "ann", "Asking", "bob", "Waiting", "cat", "Watching",
                                              "dan", "eve"};
    QTest::newRow("moderated over tables") << true << 1
                                           << QStringList{"Moderator", "ann", "Asking", "bob", "Waiting", "cat",
                                                          "Watching", "dan", "eve"};
    // Nobody is shown, though all eight are stored: the test still counts 8 members.
    QTest::newRow("no rule") << false << 2 << QStringList{"", "", "", ""};
}

void tst_Population::grouping()
{
    QFETCH(bool, moderated);
    QFETCH(int, groupOrder);
    QFETCH(QStringList, rows);

    // Lists and tables are filled before the members enter, so each one is placed by them on
    // entry. The other way round a block or an ignore would not show yet, since adding one asks
    // for no rebuild.
    auto fill = [](PL& model) {
        model.addToFriendsList(member(4, "dan"));
        model.addToIgnoreList(member(5, "eve"));
        model.addToBlockedList(member(6, "fay"));
        model.addUserToTable(7, 3, 1);
        model.addUserToTable(8, 3, -2);
        model.addtoLobbyList(member(1, "ann", 0, 0, 0, -1));
        model.addtoLobbyList(member(2, "bob", 41, 0, 0, -2));
        model.addtoLobbyList(member(3, "cat", 40, 0, 0, -3));
        model.addtoLobbyList(member(4, "dan", 0, 0, 0, -4));
        model.addtoLobbyList(member(5, "eve", 0, 0, 0, 0));
        model.addtoLobbyList(member(6, "fay", 0, 0, 0, -5));
        model.addtoLobbyList(member(7, "gus", 0, 0, 0, 1));
        model.addtoLobbyList(member(8, "hal", 50, 0, 0, 2));
        nextTurn();
    };

    // Placed one by one under the mode...
    PL placed;
    QAbstractItemModelTester tester(&placed, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The mode is set while the room is empty, so the rows below come from placing members one at
    // a time, not from a regrouping.
    setMode(placed, moderated, groupOrder, 0);
    fill(placed);
    QCOMPARE(rowNames(placed), rows);
    QCOMPARE(placed.getLobbyPlayerCount(), 8);

    // ...and rebuilt into it from another mode: the same rows, with the
    // members of a moderated group (who have no order) in any order.
    PL rebuilt;
    QAbstractItemModelTester tester2(&rebuilt, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Attached while the room is empty, so the mirror has to follow both the entries and the later
    // change of mode by signals alone.
    SignalMirror mirror(&rebuilt);
    fill(rebuilt);
    setMode(rebuilt, moderated, groupOrder, 0);
    QCOMPARE(mirror.rows(), mirror.modelRows());
    QStringList shown = rowNames(rebuilt);
    if (moderated) {
        // Only "Watching" holds more than one member in the moderated rows, so sorting the part
        // after that heading is enough to make the order fixed.
        const int watching = shown.indexOf("Watching");
        std::sort(shown.begin() + watching + 1, shown.end());
    }
    QCOMPARE(shown, rows);
}

void tst_Population::sorting_data()
{
    // Everyone under "Watching" (group order 1, nobody at a table), so one
    // group shows the order. Members: name/sortOrder/rating/ranking, in the
    // order they enter.
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("tiesInExpected"); // a rebuild may swap the tied

    QTest::newRow("names ascend") << 0 << QStringList{"carl/0/0/0", "Bob/0/0/0", "alice/0/0/0"}
                                  << QStringList{"alice", "Bob", "carl"} << false;
    QTest::newRow("letter case is ignored") << 0 << QStringList{"B/0/0/0", "a/0/0/0", "C/0/0/0"}
                                            << QStringList{"a", "B", "C"} << false;
    // As a blank, the "_" of a_z sorts before the "-" of a-b; as its own character it would sort
    // after it. The row fails if "_" is compared as written.
    QTest::newRow("_ reads as a blank") << 0 << QStringList{"a-b/0/0/0", "a_z/0/0/0"}
                                        << QStringList{"a_z", "a-b"} << false;
    // All three names read "ann lee" under the rule, so each one goes in ahead of those before it
    // and the order of entry comes out reversed.
    QTest::newRow("equal up to case and _: newcomer first")
        << 0 << QStringList{"Ann_Lee/0/0/0", "ann lee/0/0/0", "ANN_LEE/0/0/0"}
        << QStringList{"ANN_LEE", "ann lee", "Ann_Lee"} << true;
    QTest::newRow("higher sort order first") << 0 << QStringList{"abe/45/0/0", "zed/50/0/0", "mo/0/0/0"}
                                             << QStringList{"zed", "abe", "mo"} << false;
    QTest::newRow("rating descends") << 1 << QStringList{"a/0/10/0", "b/0/30/0", "c/0/20/0"}
                                     << QStringList{"b", "c", "a"} << false;
    QTest::newRow("rating ties: newcomer first") << 1 << QStringList{"a/0/10/0", "b/0/10/0", "c/0/20/0"}
                                                 << QStringList{"c", "b", "a"} << true;
    // -1 is compared as 4294967295 and so beats 10.
    QTest::newRow("rating unsigned") << 1 << QStringList{"a/0/10/0", "neg/0/-1/0"}
                                     << QStringList{"neg", "a"} << false;
    QTest::newRow("rating ignores sort order") << 1 << QStringList{"a/60/1/0", "b/0/2/0"}
                                               << QStringList{"b", "a"} << false;
    QTest::newRow("ranking ascends") << 2 << QStringList{"a/0/0/3", "b/0/0/1", "c/0/0/2"}
                                     << QStringList{"b", "c", "a"} << false;
    // The same unsigned reading puts a ranking of -1 after 7, since rankings ascend.
    QTest::newRow("ranking unsigned") << 2 << QStringList{"neg/0/0/-1", "a/0/0/7"}
                                      << QStringList{"a", "neg"} << false;
    QTest::newRow("ranking ties: newcomer first") << 2 << QStringList{"a/0/0/4", "b/0/0/4"}
                                                  << QStringList{"b", "a"} << true;
    QTest::newRow("ranking ignores sort order") << 2 << QStringList{"a/60/0/2", "b/0/0/1"}
                                                << QStringList{"b", "a"} << false;
    // The members are stored and counted, but no row shows them.
    QTest::newRow("sort order 3 shows nobody") << 3 << QStringList{"a/0/0/0", "b/0/0/0"} << QStringList{} << false;
    QTest::newRow("sort order -1 shows nobody") << -1 << QStringList{"a/0/0/0"} << QStringList{} << false;
}

void tst_Population::sorting()
{
    QFETCH(int, sortOrder);
    QFETCH(QStringList, members);
    QFETCH(QStringList, expected);
    QFETCH(bool, tiesInExpected);

    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Set before anyone enters, so that each member is placed by the rule under test.
    setMode(model, false, 1, sortOrder);
    uint32_t id = 1;
    for (const QString& spec : members) {
        const QStringList f = spec.split('/');
        QVERIFY(model.addtoLobbyList(member(id++, f[0], uint16_t(f[1].toInt()), f[2].toInt(), f[3].toInt())));
    }
    const QStringList head{"Playing", "Watching"};
    QCOMPARE(rowNames(model), head + expected + QStringList({"", ""}));
    QCOMPARE(model.getLobbyPlayerCount(), members.size());

    // A rebuild (the group order changed there and back) gives the same
    // order; tied members may change places.
    model.groupPopList(PL::GroupByLists);
    // The turn has to run here. Two changes of the group order within one turn that end where they
    // began cause no rebuild, and the check below would then only see the old rows.
    nextTurn();
    model.groupPopList(PL::GroupByTables);
    nextTurn();
    QStringList shown = rowNames(model).mid(2, expected.size());
    if (tiesInExpected) {
        // Only the names are compared for these rows, both lists being sorted first, because a
        // rebuild is free to exchange tied members.
        QStringList a = shown, b = expected;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QCOMPARE(a, b);
    } else {
        QCOMPARE(shown, expected);
    }
}

void tst_Population::foldingMatchesStringComparison()
{
    // Names beyond ASCII: the group's order is the order of the
    // case-insensitive string comparison with "_" read as a blank.
    const QStringList names{QStringLiteral("\u00b5ller"), QStringLiteral("\u039cax"), QStringLiteral("stra\u00dfe"),
                            QStringLiteral("STRASSE"),    QStringLiteral("\u00ffves"), QStringLiteral("\u0178ann"),
                            QStringLiteral("z_a"),        QStringLiteral("Z-b"),       QStringLiteral("\u00c9mile"),
                            QStringLiteral("emil"),       QString::fromUtf8("\xf0\x90\x90\x80x"),
                            QString::fromUtf8("\xf0\x90\x90\xa8y"), QStringLiteral("\ue000q"), QStringLiteral("[x]"),
                            QStringLiteral("a"),          QStringLiteral("")};
    PL model;
    setMode(model, false, 1, 0);
    for (int i = 0; i < names.size(); ++i)
        model.addtoLobbyList(member(uint32_t(i + 1), names.at(i)));
    const QStringList shown = rowNames(model).mid(2, names.size());
    // It is enough that no neighbours are out of order, since the comparison is a total order.
    // Names equal under it may stand either way, hence <= 0.
    for (int i = 0; i + 1 < shown.size(); ++i) {
        QString a = shown.at(i), b = shown.at(i + 1);
        a.replace('_', ' ');
        b.replace('_', ' ');
        QVERIFY2(QString::compare(a, b, Qt::CaseInsensitive) <= 0, qPrintable(shown.at(i) + " / " + shown.at(i + 1)));
    }
    // Names equal up to case are one name to the look-up.
    QCOMPARE(model.normalizeUserName(QStringLiteral("\u00ffVES")), QStringLiteral("\u00ffves"));
}

void tst_Population::statusPictures_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<QString>("picture");
    // Each row gives a status and its picture: 17 is busy, 18 is do not disturb, 0 and 19 are
    // offline. The other values tried, 5, 16, 20 and 0xFFFF, read as online.
    QTest::newRow("16") << 16u << "Ico__Overlay_Online.png";
    QTest::newRow("20") << 20u << "Ico__Overlay_Online.png";
    QTest::newRow("5") << 5u << "Ico__Overlay_Online.png";
    QTest::newRow("0") << 0u << "Ico__Overlay_Offline.png";
    QTest::newRow("19") << 19u << "Ico__Overlay_Offline.png";
    QTest::newRow("17") << 17u << "Ico__Overlay_Busy.png";
    QTest::newRow("18") << 18u << "Ico__Overlay_DND.png";
    QTest::newRow("0xFFFF") << 0xFFFFu << "Ico__Overlay_Online.png";
}

void tst_Population::statusPictures()
{
    QFETCH(uint, status);
    QFETCH(QString, picture);
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addtoLobbyList(member(9, "ann", 0, 0, 0, 0, 1, 16));
    const int row = rowNames(model).indexOf("ann");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateLobbyList(9, static_cast<unsigned short>(status));
    QCOMPARE(model.data(model.index(row), PL::IconStatusRole).toString(), picture);
    // One signal, for this one row, and also in the row where the status is 16 before and after:
    // an update is announced without regard to whether the picture changes.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), row);
    // Only the status role is named, so a view need not read the name or the icon again.
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{PL::IconStatusRole});
    // Entered with that status, the same picture.
    model.addtoLobbyList(member(10, "bob", 0, 0, 0, 0, 1, status));
    QCOMPARE(model.data(model.index(rowNames(model).indexOf("bob")), PL::IconStatusRole).toString(), picture);
}

void tst_Population::iconPictures_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("picture");
    QTest::newRow("7") << 7 << "7.png";
    QTest::newRow("-7") << -7 << "7.png";
    QTest::newRow("0") << 0 << "0.png";
    // Dropping the sign of -32768 gives 32768, which does not fit in 16 signed bits, so the number
    // has to be widened before it is negated.
    QTest::newRow("-32768") << -32768 << "32768.png";
    QTest::newRow("32767") << 32767 << "32767.png";
    QTest::newRow("65535 reads as -1") << 65535 << "1.png";
}

void tst_Population::iconPictures()
{
    QFETCH(int, icon);
    QFETCH(QString, picture);
    PL model;
    model.addtoLobbyList(member(9, "ann", 0, 0, 0, 0, uint16_t(icon)));
    QCOMPARE(model.data(model.index(rowNames(model).indexOf("ann")), PL::IconPlayerRole).toString(), picture);
    model.addtoLobbyList(member(10, "bob"));
    // Enters bob with the default icon and then changes it, so the same picture is checked for an
    // update as well as for an entry.
    model.updateLobbyList(10, QStringLiteral("ignored"), 5, 0, icon);
    QCOMPARE(model.data(model.index(rowNames(model).indexOf("bob")), PL::IconPlayerRole).toString(), picture);
    QCOMPARE(model.getLobbyPlayerNamebyUserid(10), QStringLiteral("bob")); // the name is not applied
    QCOMPARE(model.getPlayerPermits(10), 5u);
    // The query gives the stored 16 bits, not the number in the picture's name: -7 comes back as
    // 65529 while the picture is 7.png.
    QCOMPARE(model.getLobbyPlayerIconbyUserid(10), uint16_t(icon));
}

void tst_Population::duplicateIsRefused()
{
    PL model;
    QVERIFY(model.addtoLobbyList(member(9, "ann", 0, 0, 0, 0, 3)));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The second entry differs from the first in name, sort order and icon, so any part of it that
    // got through would show in the checks below.
    QVERIFY(!model.addtoLobbyList(member(9, "zed", 50, 0, 0, 0, 4)));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(model.getLobbyPlayerNamebyUserid(9), QStringLiteral("ann"));
    QCOMPARE(model.getLobbyPlayerIconbyUserid(9), uint16_t(3));
    QCOMPARE(model.getLobbyPlayerCount(), 1);
    // The refused name must not reach the name look-up either, or "zed" would lead to ann's id.
    QCOMPARE(model.getLobbyUseridByPlayerName("zed"), PL::kNoUser);
}

void tst_Population::queries_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("stored id") << true;
    QTest::newRow("id not stored") << false;
}

void tst_Population::queries()
{
    QFETCH(bool, present);
    PL model;
    PlayerItem p = member(42, "Ann_Lee", 45, 1500, 12, -2, 0xFFF9);
    // The top bit is set, so the rights come back whole only if they are kept and returned as
    // unsigned.
    p.permits = 0x80000401u;
    p.group = QStringLiteral("g");
    // With somebody else in the room, the row for an id not stored tests a failed look-up, not
    // just an empty room.
    model.addtoLobbyList(member(7, "other"));
    if (present)
        model.addtoLobbyList(p);
    const unsigned long id = 42;
    QCOMPARE(model.inList(id), present);
    QCOMPARE(model.getLobbyPlayerCount(), present ? 2 : 1);
    QCOMPARE(model.getLobbyPlayerNamebyUserid(id), present ? QStringLiteral("Ann_Lee") : QString());
    QCOMPARE(model.getLobbyPlayerIconbyUserid(id), present ? uint16_t(0xFFF9) : uint16_t(0));
    QCOMPARE(model.getPlayerRanking(id), present ? 12 : 0);
    QCOMPARE(model.getPlayerSortOrder(id), present ? uint16_t(45) : uint16_t(0));
    QCOMPARE(model.getPlayerPermits(id), present ? 0x80000401u : 0u);
    // Node -2 is asking, not moderating, so the two queries have to differ for a stored id.
    QCOMPARE(model.isAskingOrModerating(id), present);
    QCOMPARE(model.isModerating(id), false);
    // Names match case-insensitively as whole names, "_" not read as a blank.
    QCOMPARE(model.getLobbyUseridByPlayerName("ann_lee"), present ? id : PL::kNoUser);
    QCOMPARE(model.getLobbyUseridByPlayerName("ANN_LEE"), present ? id : PL::kNoUser);
    QCOMPARE(model.getLobbyUseridByPlayerName("Ann Lee"), PL::kNoUser);
    QCOMPARE(model.getLobbyUseridByPlayerName("Ann_Le"), PL::kNoUser);
    QCOMPARE(model.normalizeUserName("aNN_lEE"), present ? QStringLiteral("Ann_Lee") : QString());
    QCOMPARE(model.normalizeUserName("nobody"), QString());
    // An id that is not stored gives a blank item with user id 0 instead of a failure, so callers
    // tell the two apart by the id.
    const PlayerItem copy = model.retrievePlayerItem(id);
    QCOMPARE(copy.userId, present ? 42u : 0u);
    QCOMPARE(copy.name, present ? QStringLiteral("Ann_Lee") : QString());
    QCOMPARE(copy.group, present ? QStringLiteral("g") : QString());
    QCOMPARE(copy.rating, present ? 1500 : 0);
    QCOMPARE(copy.permits, present ? 0x80000401u : 0u);
    // Filled with -9 so that the six zeros below prove each output was written, also when the id
    // is not stored.
    int r[6] = {-9, -9, -9, -9, -9, -9};
    QCOMPARE(model.getPlayerRatings(id, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]), present ? 1500 : 0);
    QCOMPARE(std::count(r, r + 6, 0), 6L);
    // Null is accepted for each output, so a caller who wants only the returned rating can pass
    // none.
    QCOMPARE(model.getPlayerRatings(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), present ? 1500 : 0);
}

void tst_Population::ratingsMapping()
{
    PL model;
    model.addtoLobbyList(member(1, "ann"));
    // Each argument has a value of its own, so any mix-up shows. The seventh (101) is the rating
    // that getPlayerRatings() returns, the fifth (601) is kept as `unfinished`, and the other six
    // come out through the pointers in a different order.
    model.updateRatings(1, 701, 501, 401, 201, 601, 301, 101, 801);
    int r[6] = {};
    QCOMPARE(model.getPlayerRatings(1, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]), 101);
    // Ratings 7, 2, 3, 4, 5, 8; rating 6 is not given out.
    QCOMPARE((QList<int>{r[0], r[1], r[2], r[3], r[4], r[5]}), (QList<int>{701, 201, 301, 401, 501, 801}));
    const PlayerItem p = model.retrievePlayerItem(1);
    QCOMPARE(p.unfinished, 601);
    model.updateRanking(1, 33);
    QCOMPARE(model.getPlayerRanking(1), 33);
    // Ids not stored change nothing.
    model.updateRatings(2, 1, 1, 1, 1, 1, 1, 1, 1);
    model.updateRanking(2, 1);
    QCOMPARE(model.getLobbyPlayerCount(), 1);
}

void tst_Population::moderationQueries()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setMode(model, true, 2, 0);
    model.addtoLobbyList(member(1, "mod", 0, 0, 0, -1));
    model.addtoLobbyList(member(2, "ask", 0, 0, 0, -2));
    model.addtoLobbyList(member(3, "odd", 0, 0, 0, -5));
    model.addtoLobbyList(member(4, "one", 0, 0, 0, 1));
    QVERIFY(model.isModerating(1));
    QVERIFY(model.isAskingOrModerating(1));
    QVERIFY(!model.isModerating(2));
    QVERIFY(model.isAskingOrModerating(2));
    // Nodes -5 and 1 are counted but shown nowhere.
    QCOMPARE(model.getLobbyPlayerCount(), 4);
    QCOMPARE(rowNames(model), (QStringList{"Moderator", "mod", "Asking", "ask", "Waiting", "Watching"}));
    // Both changes fall in one turn and are applied together: "one", shown nowhere until now,
    // appears under "Waiting", and the moderator moves to "Watching".
    model.updateModeratedNode(4, -3);
    model.updateModeratedNode(1, 0);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Moderator", "Asking", "ask", "Waiting", "one", "Watching", "mod"}));
    QVERIFY(!model.isModerating(1));
    // Index 0 is the first place under the first heading. With no moderator left there is no
    // member in it, and the answer is an empty name.
    QCOMPARE(model.getLobbyPlayerNamebyIndex(0), QString());
    model.updateModeratedNode(2, -1);
    QCOMPARE(model.getLobbyPlayerNamebyIndex(0), QStringLiteral("ask")); // reads after the pending rebuild
    QCOMPARE(model.getLobbyPlayerNamebyIndex(1), QString());
    QCOMPARE(model.getLobbyPlayerNamebyIndex(-1), QString());
}

void tst_Population::delimitedLists()
{
    PL model;
    model.addtoLobbyList(member(7, "ann"));
    model.addtoLobbyList(member(8, "bob"));
    QCOMPARE(model.retrieveDelimitedFriendsList("x", 0), QString());
    model.addToFriendsList(member(7, "ann"));
    model.addToFriendsList(member(9, "gone"));
    model.addToFriendsList(member(7, "ann"));
    // Name and id alternate, joined by "|". The second entry of id 7 is not repeated, and id 9 is
    // not in the room, so his name is empty and two bars meet; the name given with him when he was
    // added is not used. The first argument has no influence.
    QCOMPARE(model.retrieveDelimitedFriendsList("ignored", 0), QStringLiteral("ann|7||9"));
    // A second argument of 1 lists everyone in the room instead of the friends, in no fixed order.
    const QString everyone = model.retrieveDelimitedFriendsList(QString(), 1);
    QVERIFY(everyone == "ann|7|bob|8" || everyone == "bob|8|ann|7");
    QVERIFY(model.inAnyFriendsList(9));
    model.removeFromFriendsList(9);
    QVERIFY(!model.inAnyFriendsList(9));
    QCOMPARE(model.retrieveDelimitedFriendsList("", 0), QStringLiteral("ann|7"));
    PL empty;
    QCOMPARE(empty.retrieveDelimitedFriendsList("", 1), QString());
}

void tst_Population::tableTracking()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setMode(model, false, 1, 0);
    model.addtoLobbyList(member(1, "ann"));
    model.addtoLobbyList(member(2, "bob"));
    QCOMPARE(rowNames(model), (QStringList{"Playing", "Watching", "ann", "bob", "", ""}));

    model.addUserToTable(1, 5, 0);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Playing", "ann", "Watching", "bob", "", ""}));
    // Made after ann's first move, so it counts only what the two calls below cause: a further
    // table for somebody already playing moves no row.
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    model.addUserToTable(1, 5, 3); // a repeat keeps the first record
    model.addUserToTable(1, 6, -2);
    nextTurn();
    QCOMPARE(moved.count(), 0);
    // The list is keyed by the table number less one, so tables 5 and 6 are found at 4 and 5. A
    // seat is stored less one as well, 0 becoming -1, while -2 is kept as it is.
    QHash<int, PL::atTableTrack> list = model.getTableList(1, 10);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.value(4).seat, -1);
    QCOMPARE(list.value(5).seat, -2);

    // She still has a record at table 6 and so stays under "Playing"; only the last record to go
    // moves her back.
    model.removeUserFromTable(1, 5);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Playing", "ann", "Watching", "bob", "", ""}));
    model.removeUserFromTable(1, 6);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Playing", "Watching", "ann", "bob", "", ""}));
    QVERIFY(model.getTableList(1, 10).isEmpty());
    model.removeUserFromTable(1, 6); // nothing left: nothing happens
    model.removeUserFromTable(3, 1);

    // Tracking of a member who has not entered yet places him when he does.
    model.addUserToTable(3, 2, 1);
    model.addtoLobbyList(member(3, "cy"));
    QCOMPARE(rowNames(model), (QStringList{"Playing", "cy", "Watching", "ann", "bob", "", ""}));
}

void tst_Population::tableTimeoutCountdown_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("countdowns"); // after each call
    // Each read takes one off before the value is seen, so a start of 10 first shows as 9.
    QTest::newRow("10") << 10 << QList<int>{9, 8, 7};
    // A countdown at -1 reads as unset: the next call starts it again.
    QTest::newRow("1") << 1 << QList<int>{0, -1, 98};
    // The first read takes 0 to -1, which counts as unset, so the second starts again from the 99
    // passed to it: 98, then 97.
    QTest::newRow("0") << 0 << QList<int>{-1, 98, 97};
}

void tst_Population::tableTimeoutCountdown()
{
    QFETCH(int, start);
    QFETCH(QList<int>, countdowns);
    PL model;
    model.addUserToTable(1, 5, 0);
    model.addUserToTable(1, 6, -2);
    model.addUserToTable(2, 5, 2);
    // Reading the list is what makes time pass: each call takes one off the countdown of each of
    // that user's records.
    for (int i = 0; i < countdowns.size(); ++i) {
        // Later calls keep counting down from where the last one left; the
        // start they give counts only for an unset countdown.
        const QHash<int, PL::atTableTrack> list = model.getTableList(1, i == 0 ? start : 99);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.value(4).countdown, countdowns.at(i));
        QCOMPARE(list.value(5).countdown, countdowns.at(i));
    }
    // Another user's records run only when his list is read.
    QCOMPARE(model.getTableList(2, start).value(4).countdown, start - 1);
    QCOMPARE(model.getTableList(2, start).value(4).seat, 1);
    // A table added later starts from the start given then.
    model.addUserToTable(1, 7, 1);
    const QHash<int, PL::atTableTrack> list = model.getTableList(1, 50);
    // The new record starts at 50 and shows 49, while the older one ignores the 50 and goes one
    // down from where it was.
    QCOMPARE(list.value(6).countdown, 49);
    QCOMPARE(list.value(4).countdown, countdowns.last() - 1);
    QVERIFY(model.getTableList(3, 10).isEmpty());
}

void tst_Population::entryAndExitSignalOneRow()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addtoLobbyList(member(1, "bob"));
    model.addtoLobbyList(member(2, "dan"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // cat sorts between bob (row 3) and dan, so the one inserted row is 4 and dan moves down
    // without a signal of his own.
    model.addtoLobbyList(member(3, "cat"));
    QCOMPARE(inserted.count(), 1);
    // Headings at 0, 1, 2: "Players" at 2, then bob, cat.
    QCOMPARE(inserted.at(0).at(1).toInt(), 4);
    QCOMPARE(inserted.at(0).at(2).toInt(), 4);
    model.addtoLobbyList(member(4, "staff", 41));
    QCOMPARE(inserted.count(), 2);
    // Sort order 41 puts the newcomer under "Tarrow Crew", the heading at row 1, hence row 2.
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    model.removeFromLobby(1);
    nextTurn();
    QCOMPARE(removed.count(), 1);
    // bob entered at row 3, but the staff member above pushed him down to 4.
    QCOMPARE(removed.at(0).at(1).toInt(), 4);
    QCOMPARE(removed.at(0).at(2).toInt(), 4);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(layouts.count(), 0);
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "staff", "Players", "cat", "dan", ""}));
}

void tst_Population::firstSitMovesOneRow()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setMode(model, false, 1, 0);
    // The numbers are padded to two digits so that the order of the names is the order of entry:
    // id 100 + i is always the member at row 2 + i.
    for (int i = 0; i < 50; ++i)
        model.addtoLobbyList(member(uint32_t(100 + i), QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'))));
    SignalMirror mirror(&model);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.addUserToTable(120, 1, 1);
    nextTurn();
    // A single move, not a removal and an insertion, so a view can keep its selection and scroll
    // position.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    // From row 22 (Playing, Watching, m00..m19 before him) to just under "Playing".
    QCOMPARE(moved.at(0).at(1).toInt(), 22);
    QCOMPARE(moved.at(0).at(4).toInt(), 1);
    QCOMPARE(model.data(model.index(1), PL::UserNameRole).toString(), QStringLiteral("m20"));
    model.removeUserFromTable(120, 1);
    nextTurn();
    QCOMPARE(moved.count(), 2);
    QCOMPARE(mirror.rows(), mirror.modelRows());
    QCOMPARE(model.data(model.index(22), PL::UserNameRole).toString(), QStringLiteral("m20"));
}

void tst_Population::updatesSignalTheirRow()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addtoLobbyList(member(1, "ann"));
    model.addtoLobbyList(member(2, "bob"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateLobbyList(2, QString(), 0, 0, 9);
    QCOMPARE(changed.count(), 1);
    // Three headings and ann come before bob, which makes his row 4.
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 4);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{PL::IconPlayerRole});
    model.updateLobbyList(99, 17);
    QCOMPARE(changed.count(), 1);
    model.markAllOffline();
    // One signal spans rows 3 to 4, from the first member to the last, instead of one for each
    // member.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 3);
    QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 4);
    QCOMPARE(model.data(model.index(3), PL::IconStatusRole).toString(), QStringLiteral("Ico__Overlay_Offline.png"));
    // Ratings and ranking are not shown: nothing to announce.
    model.updateRatings(1, 1, 2, 3, 4, 5, 6, 7, 8);
    model.updateRanking(1, 3);
    QCOMPARE(changed.count(), 2);

    // A new sort order takes effect at the next rebuild, not before.
    model.updateLobbyList(1, QString(), 0, 41, 1);
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "Players", "ann", "bob", ""}));
    model.removeFromIgnoreList(1); // not in the list: no rebuild
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "Players", "ann", "bob", ""}));
    model.updateModeratedNode(77, -1); // rebuilds even for an id not stored
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "ann", "Players", "bob", ""}));
}

void tst_Population::blockWaitsForNextRebuild()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addtoLobbyList(member(1, "ann"));
    model.addtoLobbyList(member(2, "bob"));
    model.addtoLobbyList(member(3, "cy"));
    // A block, like the ignore below it, is known to the queries at once but asks for no rebuild,
    // so both members stay where they are.
    model.addToBlockedList(member(2, "bob"));
    model.addToIgnoreList(member(3, "cy"));
    nextTurn();
    QVERIFY(model.inBlockedList(2));
    QVERIFY(model.inIgnoreList(3));
    QVERIFY(model.inAnyFriendsList(2));
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "Players", "ann", "bob", "cy", ""}));
    model.removeFromLobby(1); // a rebuild point
    nextTurn();
    // ann's departure rebuilds the rows, and the block and the ignore made earlier take effect
    // with it.
    QCOMPARE(rowNames(model), (QStringList{"Friends", "bob", "cy", "Tarrow Crew", "Players", ""}));
    // Lifting a block or an ignore does ask for a rebuild, unlike setting one, so bob is back
    // under "Players" after the next turn.
    model.removeFromBlockedList(2);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Friends", "cy", "Tarrow Crew", "Players", "bob", ""}));
    QVERIFY(!model.inBlockedList(2));
    model.removeFromIgnoreList(3);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Friends", "Tarrow Crew", "Players", "bob", "cy", ""}));
}

void tst_Population::rebuildsCoalescePerTurn()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 20; ++i)
        model.addtoLobbyList(member(uint32_t(i + 1), QStringLiteral("p%1").arg(i)));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    // Two mode changes in one turn that end where they began: no rebuild.
    model.groupPopList(PL::GroupByTables);
    model.groupPopList(PL::GroupByLists);
    nextTurn();
    QCOMPARE(removed.count() + inserted.count() + moved.count(), 0);

    // Several changes in one turn: one pass re-groups them.
    model.groupPopList(PL::GroupByTables);
    model.addUserToTable(3, 1, 1);
    model.addUserToTable(5, 1, 2);
    // Ids are one higher than the numbers in the names: 3 and 5 are p2 and p4, who sit down, and 7
    // is p6, who leaves.
    model.removeFromLobby(7);
    const QStringList before = rowNames(model);
    QCOMPARE(before.first(), QStringLiteral("Friends")); // nothing rebuilt yet
    nextTurn();
    const QStringList after = rowNames(model);
    QCOMPARE(after.mid(0, 4), (QStringList{"Playing", "p2", "p4", "Watching"}));
    QCOMPARE(after.size(), 4 + 19);
    QVERIFY(!after.contains("p6"));
}

void tst_Population::readsNeverRebuild()
{
    PL model;
    model.addtoLobbyList(member(1, "ann"));
    model.addtoLobbyList(member(2, "bob"));
    model.addToBlockedList(member(2, "bob"));
    model.removeFromLobby(99); // not stored: no rebuild point
    model.updateModeratedNode(99, 0); // a rebuild point, pending until the turn ends
    QSignalSpy any(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const QStringList pending = rowNames(model);
    // Four headings and two members, as before: neither data() nor rowCount() applies the pending
    // rebuild. A view reads through them, and rows that moved in the middle of a read would upset
    // it.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(any.count(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(pending, (QStringList{"Friends", "Tarrow Crew", "Players", "ann", "bob", ""}));
    // A query that reads rows runs the pending rebuild first.
    QCOMPARE(model.getLobbyPlayerNamebyIndex(0), QStringLiteral("bob"));
    // bob, blocked earlier, moved up to "Friends" in a single move.
    QCOMPARE(any.count(), 1);
    nextTurn();
    QCOMPARE(rowNames(model), (QStringList{"Friends", "bob", "Tarrow Crew", "Players", "ann", ""}));
}

void tst_Population::resetPopKeepsTracking()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setMode(model, false, 1, 2);
    model.addUserToTable(1, 4, 1);
    model.addtoLobbyList(member(1, "ann"));
    model.addtoLobbyList(member(2, "bob"));
    model.addToFriendsList(member(2, "bob"));
    model.addToBlockedList(member(1, "ann"));
    nextTurn();
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.resetPop();
    QCOMPARE(model.rowCount(), 4);
    // ann is under "Playing" and bob under "Watching". The heading between them stays, so the rows
    // go in two removals.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model.getLobbyPlayerCount(), 0);
    QVERIFY(!model.inAnyFriendsList(2));
    QVERIFY(!model.inBlockedList(1));
    QCOMPARE(model.getGroupOrder(), PL::GroupByTables);
    // Table records, like the group order, outlive the reset; the members and the lists do not.
    // That is why ann goes straight back under "Playing" when she returns.
    QCOMPARE(model.getTableList(1, 3).size(), 1);
    model.addtoLobbyList(member(1, "ann"));
    QCOMPARE(rowNames(model), (QStringList{"Playing", "ann", "Watching", "", ""}));
}

void tst_Population::nameIndex()
{
    PL model;
    model.addtoLobbyList(member(1, "Ann"));
    model.addtoLobbyList(member(2, "aNN"));
    const unsigned long found = model.getLobbyUseridByPlayerName("ANN");
    // The two names are equal to the look-up, and either id is a right answer.
    QVERIFY(found == 1 || found == 2);
    model.removeFromLobby(uint32_t(found));
    // Removing one of them must not take the name out of the look-up while the other is still
    // there.
    QCOMPARE(model.getLobbyUseridByPlayerName("ann"), found == 1 ? 2ul : 1ul);
    model.removeFromLobby(found == 1 ? 2 : 1);
    QCOMPARE(model.getLobbyUseridByPlayerName("ann"), PL::kNoUser);
    QCOMPARE(model.normalizeUserName("ann"), QString());
}

void tst_Population::randomizedAgainstLiteralRebuild()
{
    PL model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A reset would make the mirror copy the model and hide wrong signals, so the end of the run
    // requires that there was none.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    SignalMirror mirror(&model);
    Reference ref;
    QHash<QString, quint64> idOfName;
    // The seed is fixed, so the generator gives the same numbers in each run.
    QRandomGenerator rng(20261212);
    const QStringList stems{"ann", "Ann", "a_nn", "A NN", "bob", "B_o_b", "carl", "Zed", "z", "_x", " x", "mu\u00b5",
                            "M\u039c", "stra\u00dfe", "o'neil", "O-Neil", "10", "9"};
    // Repeated values come up more often. 40 and 41 lie on either side of the limit of the second
    // group, and 65535 is the highest a 16-bit sort order can be.
    const QList<int> sortOrders{0, 0, 0, 10, 40, 41, 41, 50, 65535};
    int compared = 0;
    int nextName = 0;

    auto randomId = [&]() -> quint64 { return 1 + rng.bounded(260); };
    // One time in eight it gives any id at all, so the operations below are also tried on ids that
    // may not be stored.
    auto storedId = [&]() -> quint64 {
        if (ref.players.isEmpty() || rng.bounded(8) == 0)
            return randomId();
        const QList<quint64> keys = ref.players.keys();
        return keys.at(int(rng.bounded(keys.size())));
    };
    auto rebuild = [&]() { ref.rebuild(); };

    for (int step = 0; step < 4000; ++step) {
        // One step in ten may make up to six changes in a single turn. The reference rebuilds at
        // each one and the model once at the end, and both must come to the same rows.
        const int burst = rng.bounded(10) == 0 ? 1 + int(rng.bounded(6)) : 1;
        for (int b = 0; b < burst; ++b) {
            const int op = int(rng.bounded(100));
            if (op < 30) {
                // Enter: names unique as texts, often equal under the sort.
                const quint64 id = randomId();
                if (ref.players.contains(id))
                    continue;
                const int n = nextName++;
                // The last number keeps the names apart; what precedes it varies their order. For
                // n = 30: 30 % 7 = 2, the letter is number 4, "e", written 1 + 1 times, so the
                // stem is followed by "2ee30".
                const QString name = stems.at(int(rng.bounded(stems.size()))) + QString::number(n % 7)
                                     + QString(QChar('a' + (n % 26))).repeated(1 + n / 26 % 3) + QString::number(n);
                // Ties by name come from pairs that differ in case and "_".
                const QString shown = rng.bounded(3) == 0 ? name.toUpper().replace(' ', '_') : name;
                if (idOfName.contains(shown))
                    continue;
                // Drawn one by one: the order of a call's arguments is the
                // compiler's, and the run must be the same with any compiler.
                const auto sortOrder = uint16_t(sortOrders.at(int(rng.bounded(sortOrders.size()))));
                const int rating = int(rng.bounded(5)) - 1;
                const int ranking = int(rng.bounded(5)) - 1;
                // Gives -5 to 1, so nodes without a heading come up along with those of the four
                // groups.
                const auto node = int16_t(int(rng.bounded(7)) - 5);
                PlayerItem p = member(uint32_t(id), shown, sortOrder, rating, ranking, node);
                idOfName.insert(shown, id);
                QCOMPARE(model.addtoLobbyList(p), ref.add(p));
            } else if (op < 48) {
                const quint64 id = storedId();
                // The name has to be dropped first, since ref.remove() forgets the member it is
                // read from.
                if (ref.players.contains(id))
                    idOfName.remove(ref.players.value(id).name);
                ref.remove(id);
                model.removeFromLobby(uint32_t(id));
            } else if (op < 60) {
                const quint64 id = storedId();
                const int table = 1 + int(rng.bounded(4));
                const int seat = int(rng.bounded(6)) - 2;
                // Must be read before the next line, where operator[] creates the entry. Only the
                // first table changes a member's group, so only that one is a rebuild.
                const bool first = !ref.tables.contains(id);
                ref.tables[id].insert(table - 1);
                if (first)
                    rebuild();
                model.addUserToTable(id, table, seat);
            } else if (op < 70) {
                const quint64 id = storedId();
                const int table = 1 + int(rng.bounded(4));
                // contains() comes first because operator[] would leave an empty set behind for an
                // unknown id, and the reference would then take him for a player.
                if (ref.tables.contains(id) && ref.tables[id].contains(table - 1)) {
                    ref.tables[id].remove(table - 1);
                    // An empty set has to go altogether, for the same reason.
                    if (ref.tables[id].isEmpty())
                        ref.tables.remove(id);
                    rebuild();
                }
                model.removeUserFromTable(id, table);
            } else if (op < 76) {
                const quint64 id = storedId();
                PlayerItem p;
                p.userId = uint32_t(id);
                if (rng.bounded(2)) {
                    // No rebuild follows here, in the reference as in the model: the change waits
                    // for the next one.
                    if (!ref.blocked.contains(id))
                        ref.blocked.append(id);
                    model.addToBlockedList(p);
                } else {
                    if (!ref.ignore.contains(id))
                        ref.ignore.append(id);
                    model.addToIgnoreList(p);
                }
            } else if (op < 80) {
                const quint64 id = storedId();
                PlayerItem p;
                p.userId = uint32_t(id);
                if (!ref.friends.contains(id)) {
                    ref.friends.append(id);
                    rebuild();
                }
                model.addToFriendsList(p);
            } else if (op < 85) {
                const quint64 id = storedId();
                // The order of the three lists matches the values of `which` tested below.
                QList<unsigned long>* lists[3] = {&ref.friends, &ref.blocked, &ref.ignore};
                const int which = int(rng.bounded(3));
                if (lists[which]->removeAll(id) > 0)
                    rebuild();
                if (which == 0)
                    model.removeFromFriendsList(id);
                else if (which == 1)
                    model.removeFromBlockedList(id);
                else
                    model.removeFromIgnoreList(id);
            } else if (op < 89) {
                // A sort change as the table model makes it.
                ref.sortOrder = int(rng.bounded(10)) == 0 ? 3 : int(rng.bounded(3));
                model.setSortOrder(PL::sortOrder(ref.sortOrder));
                rebuild();
                // The group order is the one already set; the call is there to make the model
                // regroup under the new sort order.
                model.groupPopList(PL::groupOrder(ref.groupOrder));
            } else if (op < 92) {
                ref.groupOrder = int(rng.bounded(10)) == 0 ? 2 : int(rng.bounded(2));
                ref.moderated = rng.bounded(5) == 0;
                model.setModerated(ref.moderated);
                rebuild();
                model.groupPopList(PL::groupOrder(ref.groupOrder));
            } else if (op < 95) {
                const quint64 id = storedId();
                const short node = short(int(rng.bounded(7)) - 5);
                // The check keeps operator[] from storing a blank member under an unknown id. The
                // rebuild follows in either case, as the model makes one even for an id not
                // stored.
                if (ref.players.contains(id))
                    ref.players[id].moderationNode = node;
                rebuild();
                model.updateModeratedNode(id, node);
            } else if (op < 98) {
                // Keys changed without a rebuild: the literal order is then
                // no longer sorted, so rows are compared again after the
                // next rebuild.
                const quint64 id = storedId();
                const int which = int(rng.bounded(3));
                if (ref.players.contains(id)) {
                    PlayerItem& p = ref.players[id];
                    if (which == 0) {
                        p.sortOrder = uint16_t(sortOrders.at(int(rng.bounded(sortOrders.size()))));
                        // The sort order travels as a signed 16-bit number, so 65535 is passed as
                        // -1 and must count as 65535 again once it is stored.
                        model.updateLobbyList(int(id), QString(), 0, short(p.sortOrder), int(rng.bounded(9)) - 4);
                    } else if (which == 1) {
                        p.rating = int(rng.bounded(5)) - 1;
                        // The seventh value is the rating that the sort uses.
                        model.updateRatings(id, 0, 0, 0, 0, 0, 0, p.rating, 0);
                    } else {
                        p.ranking = int(rng.bounded(5)) - 1;
                        model.updateRanking(id, p.ranking);
                    }
                    ref.keysStale = true;
                }
            } else if (op < 99) {
                // Neither call touches the reference: a status changes a picture but no place. The
                // mirror check below is what notices a missing signal.
                if (rng.bounded(5) == 0)
                    model.markAllOffline();
                else
                    model.updateLobbyList(int(storedId()), quint16(rng.bounded(20)));
            } else if (rng.bounded(4) == 0) {
                // The reference keeps its tables, its modes and its sort order, because resetPop()
                // keeps them too.
                model.resetPop();
                ref.players.clear();
                ref.blanked.clear();
                for (auto& g : ref.groups)
                    g.clear();
                ref.friends.clear();
                ref.ignore.clear();
                ref.blocked.clear();
                idOfName.clear();
                ref.keysStale = false;
            }
        }
        nextTurn();
        QCOMPARE(model.getLobbyPlayerCount(), ref.players.size());
        // Checked after each step, stale keys or not: the signals have to describe the rows
        // whatever order those are in.
        QCOMPARE(mirror.rows(), mirror.modelRows());
        // With a changed key not yet sorted in, tied members need not stand together in the
        // reference, and comparing run by run would mean nothing. The next rebuild clears the
        // mark.
        if (ref.keysStale)
            continue;
        const QString difference = compareWithReference(model, ref, idOfName);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(difference)));
        ++compared;
    }
    QCOMPARE(resets.count(), 0);
    // Steps with stale keys are skipped above, so this makes sure that more than half of the 4000
    // steps really were compared.
    QVERIFY2(compared > 2000, qPrintable(QString::number(compared)));
}

// The tests need posted events but no windows, so an application object without a GUI is enough
// and they run without a display.
QTEST_GUILESS_MAIN(tst_Population)
#include "tst_population.moc"
