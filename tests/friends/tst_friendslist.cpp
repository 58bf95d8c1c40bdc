// The roster model of the friends page: group order and headings, the
// placeholders of empty rosters, placement inside a group, the six roles,
// the online-only filter, the roster operations and their change signals,
// and the name look-ups the friend-action buttons use; and rosters of
// hundreds arriving and changing one report at a time, each report held to
// the test's own account of the rosters (rosteraccount.h).

#include "friendslist.h"
#include "rosteraccount.h"
#include "zanmobilefriends.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Drives a friendsList model with roster operations and compares what it then shows, announces and
// answers with expected text or with an independent account of the same rosters. Small cases are
// written as script lines that runStep() turns into model calls, while rows() and ask() turn the
// model's state back into text. The long runs go through RosterRun, which sends each report to the
// model and to the account, then compares the two and a copy of the rows kept from change signals
// alone. QtTest calls init() and cleanup() around each data row, so no roster carries over. The
// metatypes let the data tables hold functions and report lists.
Q_DECLARE_METATYPE(std::function<QString(friendsList&)>)
Q_DECLARE_METATYPE(QVector<rosters::Report>)

namespace {

// Builds a member with the defaults most cases want: online, sort order 0, icon 7. The group
// counts only for friends, since blocked and ignored players given "Pals" here still show under
// their own special headings.
PlayerItem member(uint32_t id, const char* name, const char* group, uint32_t status = Status_Online,
                  uint16_t sortOrder = 0, uint16_t icon = 7)
{
    return PlayerItem(id, name, group, status, 0, sortOrder, icon, 0);
}

// Every row as "H:<name>" for a heading or "<name>/<group>/<id>" for a member.
QStringList rows(const friendsList& model)
{
    // Everything is read through data(), as a view would, so the text covers the roles as well as
    // the order. An empty special group's placeholder has a blank name and id 0 and comes out as
    // "/Blocked Players/0".
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        const QString name = model.data(at, friendsList::UserNameRole).toString();
        const QString group = model.data(at, friendsList::GroupNameRole).toString();
        const int id = model.data(at, friendsList::UserIDRole).toInt();
        // Only headings carry the id -1. The id is read as a signed int here, so scripts keep to
        // small ids; the roles() test covers ids with the top bit set.
        if (id == -1)
            out << "H:" + name;
        else
            out << QString("%1/%2/%3").arg(name, group).arg(id);
    }
    return out;
}


// Runs one roster script line on the model: "friend id name group status
// [sort [icon]]", "block id name status", "ignore id name status",
// "unfriend id", "unblock id", "unignore id", "clear which", "status id
// value", "rebuild", "reset".
bool runStep(friendsList& model, const QString& line)
{
    // Words are split at single blanks, so a player name in a script cannot hold one. Even an
    // empty line gives one word, so w[0] below always exists.
    const QStringList w = line.split(' ');
    // value() gives an empty string past the end, and that parses as 0, so steps without arguments
    // such as "rebuild" and steps with optional ones need no length checks.
    const auto num = [&](int i) { return w.value(i).toUInt(); };
    // Kept in a named variable because the PlayerItem calls below take a bare pointer into it.
    const QByteArray name = w.value(2).toLatin1();
    if (w[0] == "friend") {
        // Groups may hold blanks: written with "+" in the script.
        const QByteArray group = w.value(3).replace('+', ' ').toLatin1();
        // The size checks tell an omitted word from a written 0. "friend 2 Bob Pals 16 9" has six
        // words and gives sort order 9 with icon 7; a seventh word would replace the icon.
        model.addToFriendsList(PlayerItem(num(1), name.constData(), group.constData(), num(4), 0,
                                          uint16_t(w.size() > 5 ? num(5) : 0), uint16_t(w.size() > 6 ? num(6) : 7), 0));
    } else if (w[0] == "block") {
        // Blocked and ignored lines carry no group word, so the status is word 3 here and not word
        // 4 as for a friend.
        model.addToBlockedList(PlayerItem(num(1), name.constData(), "Blocked", num(3), 0, 0, 7, 0));
    } else if (w[0] == "ignore") {
        model.addToIgnoreList(PlayerItem(num(1), name.constData(), "Ignored", num(3), 0, 0, 7, 0));
    } else if (w[0] == "unfriend") {
        model.removeFromFriendsList(num(1));
    } else if (w[0] == "unblock") {
        model.removeFromBlockedList(num(1));
    } else if (w[0] == "unignore") {
        model.removeFromIgnoreList(num(1));
    } else if (w[0] == "clear") {
        model.clearTree(ClearTreeOptions(num(1)));
    } else if (w[0] == "status") {
        // The value is cast without a range check, so a script can also send a status number that
        // has no name.
        model.updateFriendsStatus(num(1), ConnectionStates(num(2)));
    } else if (w[0] == "rebuild") {
        model.defaultGroupPopList();
    } else if (w[0] == "reset") {
        model.resetFriends();
    } else {
        // An unknown word is refused, so a misspelt step fails the test's QVERIFY and does not
        // pass as a step that changed nothing.
        return false;
    }
    return true;
}

// Answers one query "what arg" as text: the slots and look-ups QML and the
// windows use, the counts, a group's ids and a role of a row.
QString ask(const friendsList& model, const QString& query)
{
    // A "+" in the argument stands for a blank, as in the script's groups. A query without an
    // argument, such as "counts", gets an empty one.
    const QStringList w = query.split(' ');
    const QString arg = w.value(1).replace('+', ' ');
    const auto yes = [](bool b) { return b ? QString("yes") : QString("no"); };
    if (w[0] == "inFriends") return yes(model.inFriendsList(arg));
    if (w[0] == "inBlocked") return yes(model.inBlockedList(arg));
    if (w[0] == "inIgnored") return yes(model.inIgnoreList(arg));
    if (w[0] == "id") {
        // "No such user" becomes the word "none", so the expected texts do not depend on the
        // number behind kNoUser.
        const unsigned long id = model.getLobbyUseridByPlayerName(arg);
        return id == friendsList::kNoUser ? QString("none") : QString::number(id);
    }
    if (w[0] == "name") return model.getLobbyPlayerNamebyUserid(arg.toULong());
    if (w[0] == "normalize") return model.normalizeUserName(arg);
    if (w[0] == "counts")
        return QString("%1 %2 %3 %4").arg(model.getFriendsPlayerCount()).arg(model.getOnlineFriendsCount())
            .arg(model.getBlockedFriendsCount()).arg(model.getIgnoredFriendsCount());
    // The argument is the group's key, not its heading. The special blocked group has a key that
    // starts with underscores, so "Blocked Players" without them finds only a friend's group of
    // that name.
    if (w[0] == "group") {
        QStringList ids;
        for (unsigned long id : model.getGroupList(arg))
            ids << QString::number(id);
        return ids.join(',');
    }
    // The argument is a row number, and the six values are joined by "|", as in
    // "1|Ann|Ico__Overlay_Busy.png|7.png|Pals|1". The loop counts from IdRole to UserIDRole and so
    // needs the role numbers to be consecutive, which shapeAndRoleNames() checks.
    if (w[0] == "role") {
        const QModelIndex at = model.index(w.value(1).toInt(), 0);
        QStringList values;
        for (int role = friendsList::IdRole; role <= friendsList::UserIDRole; ++role)
            values << model.data(at, role).toString();
        return values.join('|');
    }
    // The answer to an unknown query repeats the query inside brackets, which matches no expected
    // answer, so a mistyped query fails.
    return "<unknown query " + query + ">";
}

// Every row with all six roles, as a view would read them.
QVector<QVariantList> fullRows(const QAbstractItemModel& model)
{
    // Unlike rows(), this keeps the QVariants themselves, so a later comparison can see a change
    // of type as well as of value.
    QVector<QVariantList> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        QVariantList values;
        for (int role = friendsList::IdRole; role <= friendsList::UserIDRole; ++role)
            values << model.data(model.index(row, 0), role);
        out << values;
    }
    return out;
}

// What a view that follows only the model's announcements holds: rows read
// when announced, roles read again only when a change names them.
class AnnouncedRows : public QObject
{
public:
    // The starting copy is read whole from the model before any signal is connected. From then on
    // a row or role the model changes without announcing it stays old here, and that is how a lost
    // notice comes to light.
    explicit AnnouncedRows(const QAbstractItemModel& model)
        : m_model(model)
        , m_rows(fullRows(model))
    {
        // Rows go in from the lowest number up, so each insert position exists by the time it is
        // used. For 0-1 announced in front of four rows, the first goes in at 0 and the second at
        // 1.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, readRow(row));
        });
        // Both ends of the announced range are included, hence the + 1.
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            m_rows.remove(first, last - first + 1);
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                    const QVector<QVariantList> moving = m_rows.mid(first, last - first + 1);
                    m_rows.remove(first, moving.size());
                    // Qt gives the target in the numbering from before the move, while the rows
                    // have already been taken out here. Moving rows 1-2 to 5 leaves the target at
                    // 5 - 2 = 3; for a move upwards the target lies before the gap and stays as
                    // given.
                    const int at = to > last ? to - moving.size() : to;
                    for (int k = 0; k < moving.size(); ++k)
                        m_rows.insert(at + k, moving.at(k));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                    for (int row = from.row(); row <= to.row(); ++row) {
                        for (int role = friendsList::IdRole; role <= friendsList::UserIDRole; ++role) {
                            // An empty role list means that all roles may have changed, by Qt's
                            // convention. Otherwise only the named roles are read again, so a
                            // change announced under too few roles leaves a stale value for the
                            // comparison to find.
                            if (roles.isEmpty() || roles.contains(role))
                                m_rows[row][role - friendsList::IdRole] = m_model.data(m_model.index(row, 0), role);
                        }
                    }
                });
        // A reset says nothing about single rows, so the whole copy is read anew.
        connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_rows = fullRows(m_model); });
    }

    // Returns the live copy by reference: it changes with the next signal, so a caller must not
    // keep it across a report.
    const QVector<QVariantList>& rows() const { return m_rows; }

private:
    QVariantList readRow(int row) const
    {
        QVariantList values;
        for (int role = friendsList::IdRole; role <= friendsList::UserIDRole; ++role)
            values << m_model.data(m_model.index(row, 0), role);
        return values;
    }

    // Held by reference, so the model has to outlive this object. The connections use this object
    // as their context and end with it, so it may go first.
    const QAbstractItemModel& m_model;
    QVector<QVariantList> m_rows;
};

// Sends one report to the model as the friends window does: a blocked or an
// ignored player comes with the group "Blocked" or "Ignored", the online-only
// option is switched through the window's options word, then the rows are
// rebuilt.
void send(friendsList& model, ZANMobileFriends& window, const rosters::Report& r)
{
    using rosters::Report;
    // Takes the id, name, status, sort order and icon from the report; the group is passed in
    // because only friend reports use their own. Fields not set here keep PlayerItem's defaults.
    const auto item = [&](const QString& group) {
        PlayerItem m;
        m.userId = r.id;
        m.name = r.name;
        m.group = group;
        m.onlineStatus = r.value;
        m.sortOrder = r.sortOrder;
        m.iconNumber = r.icon;
        return m;
    };
    // There is no default case, so a new kind of report needs its own line here, or the model
    // would not hear of it while the account does.
    switch (r.kind) {
    case Report::Friend: model.addToFriendsList(item(r.group)); break;
    case Report::Block: model.addToBlockedList(item(QStringLiteral("Blocked"))); break;
    case Report::Ignore: model.addToIgnoreList(item(QStringLiteral("Ignored"))); break;
    case Report::Unfriend: model.removeFromFriendsList(r.id); break;
    case Report::Unblock: model.removeFromBlockedList(r.id); break;
    case Report::Unignore: model.removeFromIgnoreList(r.id); break;
    case Report::Status: model.updateFriendsStatus(r.id, ConnectionStates(r.value)); break;
    case Report::Clear: model.clearTree(ClearTreeOptions(r.value)); break;
    case Report::Reset: model.resetFriends(); break;
    case Report::OnlineOnly:
        // Only bit 0x10000 is touched, and the other options in the word stay as they are. The
        // model does not notice the change by itself, which is why groupPopList() follows.
        window.systemOptions = r.value ? window.systemOptions | 0x10000u : window.systemOptions & ~0x10000u;
        model.groupPopList(-1);
        break;
    case Report::Rebuild: model.defaultGroupPopList(); break;
    }
}

// Each value is written with its type, as in "0(int)". Rows are compared by type too, and without
// it two differing rows could print alike.
QString rowText(const QVariantList& roles)
{
    QStringList values;
    for (const QVariant& v : roles)
        values << QStringLiteral("%1(%2)").arg(v.toString(), QString::fromLatin1(v.typeName()));
    return values.join(QLatin1Char('|'));
}

// The same values of the same types.
bool sameRow(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // The types are compared first because QVariant's own comparison may convert between
        // number types, so that an int 0 and an unsigned 0 would count as equal.
        if (a.at(i).userType() != b.at(i).userType() || a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// Where two lists of rows first differ, or an empty text; `got(i)` and
// `wanted(i)` give row i of each.
template <class Got, class Wanted>
QString firstDifference(int gotRows, Got got, int wantedRows, Wanted wanted)
{
    // Counts up to the longer list, so a surplus or lacking row at the end is found too. With 3
    // rows shown, 4 wanted and the first three equal, it reports row 3 as "missing". Neither
    // function is called with a row its list does not have.
    for (int i = 0; i < qMax(gotRows, wantedRows); ++i) {
        if (i < gotRows && i < wantedRows && sameRow(got(i), wanted(i)))
            continue;
        return QStringLiteral("%1 rows, %2 wanted; row %3 is %4, wanted %5")
            .arg(gotRows)
            .arg(wantedRows)
            .arg(i)
            .arg(i < gotRows ? rowText(got(i)) : QStringLiteral("missing"))
            .arg(i < wantedRows ? rowText(wanted(i)) : QStringLiteral("none"));
    }
    return QString();
}

// Reports sent to the model one at a time, each held to the test's own
// account of the rosters: every role of every row, the rows of a view that
// follows only the model's notices, the counts, the name look-ups the
// members' boxes use and the groups' member lists.
class RosterRun
{
public:
    // Keeps references only, so the model and the window must outlive the run. step() may be
    // called only after follow(), which creates the copy that differences() reads.
    RosterRun(friendsList& model, ZANMobileFriends& window)
        : m_model(model)
        , m_window(window)
    {
    }

    // Starts following the model's notices, the account as the model is.
    void follow(bool onlineOnly)
    {
        // Only the filter setting is taken over; no members are copied from the model. The model's
        // rosters must therefore already match the account's, which the one caller ensures by
        // starting from a new model.
        account.onlineOnly = onlineOnly;
        // The copy starts with the rows the model has at this moment, so the first build of the
        // rows must come before.
        m_announced.reset(new AnnouncedRows(m_model));
    }

    // False once the model differs from the account; `failure` says how.
    bool step(const rosters::Report& r)
    {
        // The names to look up: the one reported, the one the id had, and
        // a name nobody has. The groups: the one reported or the one the
        // friend had, and a special group's key in turn.
        QStringList names{r.name.toUpper(), QStringLiteral("nobody of that name")};
        // The two special groups take turns by the number of reports so far: blocked after an odd
        // number, ignored after an even one. Both are covered over a run without asking for both
        // each time.
        QStringList groups{m_history.size() % 2 ? rosters::blockedKey() : rosters::ignoredKey()};
        if (r.kind == rosters::Report::Friend)
            groups << r.group;
        // The account is searched before the report is applied, because afterwards a removed
        // member's name and group would be gone. The name in lower case, like the reported one in
        // upper case, also tests that look-ups ignore case. The search stops at the first roster
        // holding the id.
        for (int roster : {rosters::Friends, rosters::Blocked, rosters::Ignored}) {
            if (const PlayerItem* m = account.member(roster, r.id)) {
                names << m->name.toLower();
                if (roster == rosters::Friends && r.kind != rosters::Report::Friend)
                    groups << m->group;
                break;
            }
        }

        // Model and account both take the report before anything is compared. The texts gathered
        // above are copies, so it does not matter that apply() may change or drop the member they
        // came from.
        send(m_model, m_window, r);
        account.apply(r);
        m_history << r.text();
        // Counted by kind, so the test can show at the end of a long run that no kind of report
        // was left out.
        ++m_sent[r.kind];
        const QString difference = differences(names, groups);
        if (difference.isEmpty()) {
            // Counts headings and placeholders as well as members, since these are rows of the
            // model too.
            mostRows = qMax(mostRows, m_expected.size());
            return true;
        }
        // The text names the failing report and then those leading up to it. With 20 reports in
        // the history the middle call takes entries 8 to 18, and entry 19 is the failing one.
        failure = QStringLiteral("after report %1, \"%2\": %3\nthe reports before it: %4")
                      .arg(m_history.size())
                      .arg(r.text(), difference)
                      .arg(QStringList(m_history.mid(qMax(0, m_history.size() - 12), 11)).join(QStringLiteral("; ")));
        return false;
    }

    // The rows the account called for after the last report.
    const QVector<rosters::ShownRow>& expected() const { return m_expected; }
    // How many reports of a kind were sent.
    int sent(rosters::Report::Kind kind) const { return m_sent.value(kind); }

    // Public because the test hands it to the report source, which needs the present rosters to
    // make up the next report.
    rosters::Account account;
    QString failure;
    // The largest number of rows that passed the comparison, checked against the data row's
    // minimum at the end of the run.
    int mostRows = 0;

private:
    // Compares in a fixed order and returns the first difference as text, or an empty string. The
    // order matters for reading a failure: when the view's copy is blamed, the model's own rows
    // were already right and the notices were wrong.
    QString differences(const QStringList& names, const QStringList& groups)
    {
        // Stored in a member because wanted() below returns references into it and the sweep reads
        // it through expected() between reports.
        m_expected = account.rows();
        const auto wanted = [this](int row) -> const QVariantList& { return m_expected.at(row).roles; };
        // Reads the row from the model at each call, so this comparison does not depend on any
        // signal.
        const auto shown = [this](int row) {
            QVariantList roles;
            for (int role = friendsList::IdRole; role <= friendsList::UserIDRole; ++role)
                roles << m_model.data(m_model.index(row, 0), role);
            return roles;
        };
        QString difference = firstDifference(m_model.rowCount(), shown, m_expected.size(), wanted);
        if (!difference.isEmpty())
            return QStringLiteral("the model shows %1").arg(difference);
        // The model shows the wanted rows: a view must hold them too.
        const QVector<QVariantList>& viewRows = m_announced->rows();
        difference = firstDifference(viewRows.size(), [&](int row) -> const QVariantList& { return viewRows.at(row); },
                                     m_expected.size(), wanted);
        if (!difference.isEmpty())
            return QStringLiteral("a view following the notices holds %1").arg(difference);
        // Built in the order friends, online friends, blocked, ignored, which must match the text
        // that account.counts() gives.
        const QString counts = QStringLiteral("%1 %2 %3 %4")
                                   .arg(m_model.getFriendsPlayerCount())
                                   .arg(m_model.getOnlineFriendsCount())
                                   .arg(m_model.getBlockedFriendsCount())
                                   .arg(m_model.getIgnoredFriendsCount());
        if (counts != account.counts())
            return QStringLiteral("the counts read %1, the rosters hold %2").arg(counts, account.counts());
        for (const QString& name : names) {
            // With several members of one name in the first roster that
            // has it, the look-up may give any of them.
            const QList<uint> ids = account.idsNamed(name);
            // With nobody of that name the look-up must give kNoUser; otherwise it must give one
            // of the listed ids. The last test is needed where unsigned long has 64 bits: uint()
            // would cut 0x100000001 down to 1 and could match a real id.
            const unsigned long found = m_model.getLobbyUseridByPlayerName(name);
            if (ids.isEmpty() ? found != friendsList::kNoUser : !ids.contains(uint(found)) || found > 0xFFFFFFFFul)
                return QStringLiteral("the id of \"%1\" is %2").arg(name).arg(found);
            // Indexed by the roster constants below, so the three answers have to stay in the
            // order of those numbers.
            const bool answers[3] = {m_model.inFriendsList(name), m_model.inBlockedList(name),
                                     m_model.inIgnoreList(name)};
            for (int roster : {rosters::Friends, rosters::Blocked, rosters::Ignored}) {
                // An answer passes if it is right for at least one member of that name, judged for
                // each roster separately. With ids 1 and 4 sharing a name and only 4 ignored,
                // inIgnoreList() may say yes or no. If nobody has the name, only "no" passes.
                bool possible = ids.isEmpty() && !answers[roster];
                for (uint id : ids)
                    possible = possible || account.holds(roster, id) == answers[roster];
                if (!possible)
                    return QStringLiteral("\"%1\" %2 in roster %3").arg(name, answers[roster] ? "is" : "is not").arg(roster);
            }
        }
        for (const QString& group : groups) {
            // The lists are compared with their order, not just as sets. If the message gives the
            // same size twice, the ids or their order differ.
            const QList<unsigned long> got = m_model.getGroupList(group);
            if (got != account.groupList(group))
                return QStringLiteral("the group \"%1\" lists %2 members, %3 wanted")
                    .arg(group)
                    .arg(got.size())
                    .arg(account.groupList(group).size());
        }
        return QString();
    }

    friendsList& m_model;
    ZANMobileFriends& m_window;
    // Empty until follow() is called.
    std::unique_ptr<AnnouncedRows> m_announced;
    QVector<rosters::ShownRow> m_expected;
    // One text for each report sent, in order. Its length also numbers the reports in a failure
    // and picks the special group to ask for.
    QStringList m_history;
    QHash<int, int> m_sent;
};

// The rows of a rebuilt model with empty rosters and the filter off. With only the online shown,
// these four rows are hidden as well.
const QStringList kEmptySpecialGroups{"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
                                      "/Ignore In Lobby/0"};

} // namespace

// Holds the fixture that init() builds anew for each test and data row: a window for the options,
// the model that reads them, and Qt's model tester, which checks the model's signals and indexes
// while a test runs.
class TestFriendsList : public QObject
{
    Q_OBJECT

private:
    // The members are declared in order of dependence, so even without cleanup() they would be
    // destroyed in reverse: tester, model, window, and last the folder for the window's settings.
    QTemporaryDir m_store;
    std::unique_ptr<ZANMobileFriends> m_window;
    std::unique_ptr<friendsList> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    friendsList& model() { return *m_model; }

private slots:
    void initTestCase()
    {
        // Checked first because the path is used below. QtTest runs this function once, before the
        // first init(), so the path is set before the fixture makes any window.
        QVERIFY(m_store.isValid());
        // The window writes its geometry when it goes: keep that out of the
        // user's own store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }

    void init()
    {
        m_window = std::make_unique<ZANMobileFriends>();
        m_model = std::make_unique<friendsList>();
        // Gives the model the window whose systemOptions hold the online-only bit. The tests can
        // then switch the filter by writing to the window.
        m_model->getParentFriendsIndex(m_window.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester watches the model and the model was given the window, so each goes before
        // what it refers to.
        m_tester.reset();
        m_model.reset();
        m_window.reset();
    }

    void shapeAndRoleNames()
    {
        const QHash<int, QByteArray> roles = model().roleNames();
        // The numbers are written out on purpose. Loops in this test run from IdRole to UserIDRole
        // and take role - IdRole as a position, so a gap or a new order would break them.
        QCOMPARE(roles.size(), 6);
        QCOMPARE(roles.value(257), QByteArray("IdRole"));
        QCOMPARE(roles.value(258), QByteArray("UserNameRole"));
        QCOMPARE(roles.value(259), QByteArray("IconStatusRole"));
        QCOMPARE(roles.value(260), QByteArray("IconPlayerRole"));
        QCOMPARE(roles.value(261), QByteArray("GroupNameRole"));
        QCOMPARE(roles.value(262), QByteArray("UserIDRole"));
        // A new model shows nothing until it is first rebuilt.
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().columnCount(), 1);
        // On an empty model index(0, 0) is an invalid index, and data() has to answer it with an
        // invalid value.
        QVERIFY(!model().data(model().index(0, 0), friendsList::UserNameRole).isValid());
    }


    // The roster cases, each once with the show-only-online bit clear and
    // once with it set: a script of roster operations, the rows each way,
    // and queries ("query = answer") that hold either way.
    void rosterCases_data()
    {
        QTest::addColumn<bool>("onlineOnly");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("queries");

        // The fields are filled by position in the table below, so their order here must match it.
        struct Case
        {
            const char* name;
            // Steps in the form runStep() reads, run in order on a new model. The rows are
            // compared right after the last one, so a script without a final "rebuild" tests that
            // the operations update the rows themselves.
            QStringList script;
            QStringList all;
            // With the filter on, a group in which nobody is online disappears with its heading,
            // and so do the special groups with their placeholders. Status 19, appear offline, is
            // hidden just like 0.
            QStringList onlineOnly;
            // Asked under both filter settings with one answer for both, because the look-ups and
            // counts read the rosters and not the visible rows.
            QStringList queries;
        };
        const QStringList empty{"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby", "/Ignore In Lobby/0"};
        // The group case shows the ordering: groups are compared by code unit, "1" (0x31), "B"
        // (0x42), "P" (0x50), "_" (0x5F), "b" (0x62). The special blocked group's key starts with
        // "_", so it stands after "Pals" and before "buddies". A friend's own group called
        // "Blocked Players" sorts under "B" and stays apart from the special one, though both
        // headings read the same.
        const Case cases[] = {
            {"empty rosters: two headings with blank rows",
             {"rebuild"},
             empty,
             {},
             {"counts = 0 0 0 0", "all: role 1 = 1||Ico__Overlay_Offline.png|0.png|Blocked Players|0", "group Blocked+Players = ",
              "all: group _________________________Blocked+Players = 0"}},
            {"groups in code-unit order around the special groups",
             {"friend 1 Ann Pals 16", "friend 2 Bea buddies 16", "friend 3 Cy 1st 0", "friend 4 Di Blocked+Players 16",
              "block 5 Ed 16", "rebuild"},
             {"H:1st", "Cy/1st/3", "H:Blocked Players", "Di/Blocked Players/4", "H:Pals", "Ann/Pals/1",
              "H:Blocked Players", "Ed/Blocked Players/5", "H:Ignore In Lobby", "/Ignore In Lobby/0", "H:buddies",
              "Bea/buddies/2"},
             {"H:Blocked Players", "Di/Blocked Players/4", "H:Pals", "Ann/Pals/1", "H:Blocked Players",
              "Ed/Blocked Players/5", "H:buddies", "Bea/buddies/2"},
             {"counts = 4 3 1 0", "group Pals = 1", "group pals = ", "group Blocked+Players = 4"}},
            {"queries and roles",
             {"friend 1 Ann Pals 16 0 65531", "friend 2 Bob Pals 19", "block 3 Cy 17", "ignore 4 ann 18", "rebuild"},
             {"H:Pals", "Ann/Pals/1", "Bob/Pals/2", "H:Blocked Players", "Cy/Blocked Players/3", "H:Ignore In Lobby",
              "ann/Ignore In Lobby/4"},
             {"H:Pals", "Ann/Pals/1", "H:Blocked Players", "Cy/Blocked Players/3", "H:Ignore In Lobby",
              "ann/Ignore In Lobby/4"},
             {"role 0 = 0|Pals||0.png|Pals|-1", "inFriends ANN = yes", "inBlocked cy = yes", "inFriends Cy = no",
              "inBlocked Ann = no", "inIgnored Ann = no", "id ANN = 1", "id cy = 3", "id nobody = none",
              "name 1 = Ann", "name 3 = ", "normalize aNN = Ann", "normalize Stranger = Stranger",
              "normalize CY = CY", "counts = 2 1 1 1"}},
            {"the blocked heading survives its last member",
             {"block 2 Bob 16", "ignore 3 Cy 16", "unblock 2"},
             {"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby", "Cy/Ignore In Lobby/3"},
             {"H:Ignore In Lobby", "Cy/Ignore In Lobby/3"},
             {"counts = 0 0 0 1", "inBlocked Bob = no"}},
            {"removals reach hidden members",
             {"friend 1 Ann Pals 16", "friend 2 Bob Pals 0", "block 3 Cy 0", "ignore 4 Di 0", "rebuild", "unfriend 2",
              "unblock 3", "unignore 4", "rebuild"},
             {"H:Pals", "Ann/Pals/1", "H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
              "/Ignore In Lobby/0"},
             {"H:Pals", "Ann/Pals/1"},
             {"counts = 1 1 0 0", "id Bob = none", "id Cy = none"}},
            {"deleting all reaches hidden members",
             {"friend 1 Ann Pals 0", "friend 2 Bob Pals 16", "block 3 Cy 0", "ignore 4 Di 16", "rebuild", "clear 1",
              "clear 2"},
             {"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby", "Di/Ignore In Lobby/4"},
             {"H:Ignore In Lobby", "Di/Ignore In Lobby/4"},
             {"counts = 0 0 0 1", "id Ann = none", "id Cy = none"}},
            {"a status change moves a friend in or out of view",
             {"friend 1 Ann Pals 0", "friend 2 Bob Pals 16", "rebuild", "status 1 17", "status 2 19"},
             {"H:Pals", "Ann/Pals/1", "Bob/Pals/2", "H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
              "/Ignore In Lobby/0"},
             {"H:Pals", "Ann/Pals/1"},
             {"counts = 2 1 0 0", "role 1 = 1|Ann|Ico__Overlay_Busy.png|7.png|Pals|1"}},
            {"a friend added is shown at once",
             {"rebuild", "friend 1 Ann Pals 16", "friend 2 Bob Pals 0"},
             {"H:Pals", "Ann/Pals/1", "Bob/Pals/2", "H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
              "/Ignore In Lobby/0"},
             {"H:Pals", "Ann/Pals/1"},
             {"counts = 2 1 0 0", "inFriends Ann = yes", "inFriends Bob = yes"}},
            {"the rosters answer for members the filter hides",
             {"friend 1 Ann Pals 16", "friend 2 Bob Pals 19", "block 3 Cy 0", "ignore 4 Di 0", "rebuild"},
             {"H:Pals", "Ann/Pals/1", "Bob/Pals/2", "H:Blocked Players", "Cy/Blocked Players/3", "H:Ignore In Lobby",
              "Di/Ignore In Lobby/4"},
             {"H:Pals", "Ann/Pals/1"},
             {"inFriends bob = yes", "inBlocked Cy = yes", "inIgnored DI = yes", "inFriends Cy = no",
              "inBlocked Bob = no", "inIgnored Bob = no", "counts = 2 1 1 1"}},
            {"a reset empties everything",
             {"friend 1 Ann Pals 16", "block 2 Bob 16", "rebuild", "reset"},
             {},
             {},
             {"counts = 0 0 0 0", "inBlocked Bob = no"}},
        };
        for (const Case& c : cases) {
            // Each case becomes two data rows that differ in the filter setting and the rows
            // expected; script and queries are shared.
            QTest::newRow(QByteArray(c.name).append(", all").constData()) << false << c.script << c.all << c.queries;
            QTest::newRow(QByteArray(c.name).append(", online only").constData())
                << true << c.script << c.onlineOnly << c.queries;
        }
    }

    void rosterCases()
    {
        QFETCH(bool, onlineOnly);
        QFETCH(QStringList, script);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, queries);
        // Set before the script runs, so the first rows built already follow the filter.
        m_window->systemOptions = onlineOnly ? 0x10000 : 0;
        for (const QString& step : script)
            QVERIFY2(runStep(model(), step), qPrintable(step));
        QCOMPARE(rows(model()), shown);
        for (QString query : queries) {
            // "all: " marks a query about rows only the unfiltered model shows.
            if (query.startsWith("all: ")) {
                // With the filter on, the row or placeholder the query asks about is not there.
                if (onlineOnly)
                    continue;
                query = query.mid(5);
            }
            const int at = query.indexOf(" = ");
            // The query is joined to its answer again, so a failure prints both sides in full. "id
            // ANN = 1" is cut at position 6, "id ANN" is asked, and "id ANN = 1" must come out.
            QCOMPARE(query.left(at) + " = " + ask(model(), query.left(at)), query);
        }
        // Once settled, a rebuild of unchanged rosters announces nothing.
        model().defaultGroupPopList();
        const QStringList settled = rows(model());
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&model(), &QAbstractItemModel::rowsMoved);
        model().defaultGroupPopList();
        QCOMPARE(rows(model()), settled);
        QCOMPARE(inserted.count() + removed.count() + changed.count() + moved.count(), 0);
    }

    // What a rebuild announces: only the rows and roles that changed.
    void rebuildsAnnounceOnlyWhatChanged_data()
    {
        QTest::addColumn<bool>("onlineOnly");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("announced");
        // Unfiltered, these give rows 0 to 7: the heading, Ann, Bob, Cy, then a heading and a
        // placeholder for each special group. Online only, Bob is hidden and the rows are heading
        // 0, Ann 1 and Cy 2. The row numbers in the cases below count from these.
        const QStringList pals{"friend 1 Ann Pals 16", "friend 2 Bob Pals 0", "friend 3 Cy Pals 16", "rebuild"};
        // Bob's row stays in place and only his status picture differs, so neither the other roles
        // nor the other rows may be named.
        QTest::newRow("a friend comes online") << false << pals << "status 2 16"
                                               << QStringList{"changed 2-2 IconStatusRole"};
        // Bob goes in at row 2 and pushes Cy to 3. IdRole is the row's own number, so each row
        // that shifts has to announce that role.
        QTest::newRow("a hidden friend comes online")
            << true << pals << "status 2 17" << QStringList{"inserted 2-2", "changed 3-3 IdRole"};
        // Cy is the last visible row, so nothing below him shifts and no IdRole change follows.
        QTest::newRow("a shown friend goes offline, hidden")
            << true << pals << "status 3 19" << QStringList{"removed 2-2"};
        // The placeholder in row 5 is taken out and the member put in, not rewritten in place. The
        // number of rows is the same afterwards, so no IdRole changes.
        QTest::newRow("a blocked player added")
            << false << pals << "block 9 Zed 16" << QStringList{"removed 5-5", "inserted 5-5"};
        // Seven rows remain, 0 to 6, and all from row 1 on have moved up by one.
        QTest::newRow("a friend removed") << false << pals << "unfriend 1"
                                          << QStringList{"removed 1-1", "changed 1-6 IdRole"};
        // Heading and member come as one range, and the four special rows move from 0-3 to 2-5.
        QTest::newRow("the first friend: a whole group")
            << false << QStringList{"rebuild"} << "friend 1 Ann Pals 16"
            << QStringList{"inserted 0-1", "changed 2-5 IdRole"};
        // In lower case the group sorts after the underscore keys, so it lands at the end and
        // shifts nothing.
        QTest::newRow("a group after the special ones")
            << false << QStringList{"rebuild"} << "friend 1 Ann pals 16" << QStringList{"inserted 4-5"};
        // Sort order 9 beats Ann's 0, so Bob takes row 1 and Ann and the four special rows move to
        // 2-6.
        QTest::newRow("a friend back with a higher sort order goes first")
            << false << QStringList{"friend 1 Ann Pals 16", "friend 2 Bob Pals 16", "rebuild", "unfriend 2"}
            << "friend 2 Bob Pals 16 9" << QStringList{"inserted 1-1", "changed 2-6 IdRole"};
        QTest::newRow("an online friend added while only the online show")
            << true << pals << "friend 4 Di Pals 16" << QStringList{"inserted 3-3"};
        // The roster gains a member, but no visible row changes, so nothing may be announced.
        QTest::newRow("an offline friend added while only the online show")
            << true << pals << "friend 4 Di Pals 19" << QStringList{};
        // The heading goes with its last visible member, in one notice for both rows.
        QTest::newRow("everything hidden") << true << QStringList{"friend 1 Ann Pals 16", "rebuild"} << "status 1 0"
                                           << QStringList{"removed 0-1"};
    }

    void rebuildsAnnounceOnlyWhatChanged()
    {
        QFETCH(bool, onlineOnly);
        QFETCH(QStringList, before);
        QFETCH(QString, step);
        QFETCH(QStringList, announced);
        m_window->systemOptions = onlineOnly ? 0x10000 : 0;
        for (const QString& line : before)
            QVERIFY(runStep(model(), line));
        // The handlers are connected only after the preparing steps, so this records the notices
        // of the one step under test. They write to this local list, so nothing may reach the
        // model once the function returns; the connections end with the model in cleanup().
        QStringList seen;
        connect(&model(), &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex&, int first, int last) {
            seen << QString("removed %1-%2").arg(first).arg(last);
        });
        connect(&model(), &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            seen << QString("inserted %1-%2").arg(first).arg(last);
        });
        connect(&model(), &QAbstractItemModel::rowsMoved, this,
                [&](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                    seen << QString("moved %1 to %2").arg(first).arg(to);
                });
        // None of the cases expects "reset", so a model that answers a change by resetting itself
        // fails here.
        connect(&model(), &QAbstractItemModel::modelReset, this, [&] { seen << "reset"; });
        connect(&model(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                    QStringList names;
                    for (int role : roles)
                        names << QString::fromLatin1(model().roleNames().value(role));
                    seen << QString("changed %1-%2 %3").arg(from.row()).arg(to.row()).arg(names.join(','));
                });
        QVERIFY(runStep(model(), step));
        // The order of the notices counts too: a view applies them one by one, so row numbers are
        // only right in sequence.
        QCOMPARE(seen, announced);
    }

    // Reports one at a time, as the friends server sends them: after every
    // one, the model shows what the test's own account of the rosters calls
    // for (see RosterRun). The generated runs take the rows past 600, so
    // they reach across several chunks of the model's list; the sweep takes
    // each member in turn out and back, so rows go and come at every place,
    // the chunks' edges among them.
    void everyReportShowsTheRosters_data()
    {
        using namespace rosters;
        QTest::addColumn<bool>("onlineOnly");
        // Fixed reports sent first; the generated arrivals, the sweep and the churn follow. A
        // script-only row sets the rest to 0 or false.
        QTest::addColumn<QVector<Report>>("script");
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("arrivals");
        QTest::addColumn<bool>("sweep");
        QTest::addColumn<int>("churn");
        // The number of rows the run must have reached at some point, so that a long run cannot
        // pass without having grown as intended.
        QTest::addColumn<int>("leastMostRows");

        // A member whose id is 0 among blocked or ignored players: the
        // empty roster's placeholder is shown under id 0 too.
        for (const Report::Kind kind : {Report::Ignore, Report::Block}) {
            // The kind that takes out what `kind` puts in, so one script serves both rosters.
            const Report::Kind out = kind == Report::Ignore ? Report::Unignore : Report::Unblock;
            // The members leave until the one with id 0 is alone, then he goes and the placeholder
            // with the same id takes his row. An update that told rows apart by id alone would mix
            // the two up. Later steps hide him with the filter, bring him back under another
            // status, make him a friend as well, and delete the whole roster: value 3 for ignored,
            // 2 for blocked.
            const QVector<Report> script{
                added(kind, 2, "Bob", 0), added(kind, 0, "ABCDEFGH0", 16), added(kind, 7, "ann", 16),
                about(out, 7), about(out, 2), about(out, 0),
                // Into the empty roster, whose placeholder shows.
                added(kind, 0, "ABCDEFGH0", 16), added(kind, 7, "ann", 16), about(out, 0), about(out, 7),
                added(kind, 0, "ABCDEFGH0", 0), about(Report::OnlineOnly, 0, 1), added(kind, 7, "ann", 16),
                about(Report::OnlineOnly, 0, 0), about(out, 0), added(kind, 0, "ABCDEFGH0", 17),
                added(Report::Friend, 0, "ABCDEFGH0", 16, "Pals"), about(Report::Status, 0, 19),
                about(Report::Clear, 0, kind == Report::Ignore ? 3 : 2), added(kind, 0, "ABCDEFGH0", 16)};
            const char* which = kind == Report::Ignore ? "ignored" : "blocked";
            QTest::newRow(qPrintable(QStringLiteral("a member with id 0, %1").arg(which)))
                << false << script << 0u << 0 << false << 0 << 0;
            // The script switches the filter on and off again itself, so the two variants differ
            // only up to that point.
            QTest::newRow(qPrintable(QStringLiteral("a member with id 0, %1, online only").arg(which)))
                << true << script << 0u << 0 << false << 0 << 0;
        }
        // The columns read: no filter, no fixed script, seed 1, 640 arrivals, a sweep over all
        // members, 160 rounds of churn, and at least 600 rows at the peak.
        QTest::newRow("a roster of 640 arriving, each member out and back, then every kind of report")
            << false << QVector<Report>() << 1u << 640 << true << 160 << 600;
        QTest::newRow("a roster of 640 arriving, online only at first, then every kind of report (seed 2)")
            << true << QVector<Report>() << 2u << 640 << false << 480 << 600;
    }

    void everyReportShowsTheRosters()
    {
        using namespace rosters;
        QFETCH(bool, onlineOnly);
        QFETCH(QVector<Report>, script);
        QFETCH(uint, seed);
        QFETCH(int, arrivals);
        QFETCH(bool, sweep);
        QFETCH(int, churn);
        QFETCH(int, leastMostRows);
        // The tester stops the run at its first complaint: reporting to
        // QtTest, it would write out every value it compares, which
        // thousands of reports over hundreds of rows cannot afford.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Replaces the whole options word, so no other option is set during the run.
        m_window->systemOptions = onlineOnly ? 0x10000 : 0;
        // Built, as at login, when the server's options come.
        model().groupPopList(-1);
        RosterRun run(model(), *m_window);
        // After the first build, so the followed copy starts from the rows the model already
        // shows.
        run.follow(onlineOnly);
        // A rebuild that should change nothing comes first: it compares the starting rows with the
        // account before any member has been reported.
        QVERIFY2(run.step(about(Report::Rebuild)), qPrintable(run.failure));

        for (const Report& r : qAsConst(script))
            QVERIFY2(run.step(r), qPrintable(run.failure));
        ReportSource source(seed);
        for (int i = 0; i < arrivals; ++i)
            QVERIFY2(run.step(source.arrival(run.account)), qPrintable(run.failure));
        // The list is asked for anew at each turn, because each step replaces the expected rows.
        for (int at = 0; sweep && at < run.expected().size(); ++at) {
            // A copy is needed, since the next step replaces the list this row stands in.
            const ShownRow row = run.expected().at(at);
            // Headings have no roster and placeholders no member, so there is nobody to take out.
            if (row.roster < 0 || row.placeholder)
                continue;
            // Copied from the account before the leaving report, which removes the very member the
            // pointer leads to; the copy is what comes back in the report after it.
            const PlayerItem m = *run.account.member(row.roster, row.id);
            QVERIFY2(run.step(ReportSource::leavingReport(m.userId, row.roster)), qPrintable(run.failure));
            QVERIFY2(run.step(ReportSource::comingBack(m, row.roster)), qPrintable(run.failure));
        }
        // Whole rosters go only in the last quarter: before it, every other
        // kind of report meets the rows at their largest.
        for (int i = 0; i < churn; ++i) {
            // One round may give several reports, and each is checked by itself. The second
            // argument allows whole-roster deletions once three quarters are done: from round 120
            // of 160, or 360 of 480.
            for (const Report& r : source.churn(run.account, i >= churn * 3 / 4))
                QVERIFY2(run.step(r), qPrintable(run.failure));
        }
        // Then each roster deleted whole, all three, and the model reset,
        // each time with members arriving after.
        if (churn > 0) {
            // Blocked, ignored, friends, all three, then a reset. The 20 arrivals after each one
            // test growth from the emptied state and give the next deletion members to remove.
            for (const Report& end : {about(Report::Clear, 0, 2), about(Report::Clear, 0, 3),
                                      about(Report::Clear, 0, 1), about(Report::Clear, 0, 0), about(Report::Reset)}) {
                QVERIFY2(run.step(end), qPrintable(run.failure));
                for (int i = 0; i < 20; ++i)
                    QVERIFY2(run.step(source.arrival(run.account)), qPrintable(run.failure));
            }
            // Relies on Friend and Rebuild being the first and last kinds with no gaps between. A
            // kind that was not sent fails the run and is named in the message.
            for (int kind = Report::Friend; kind <= Report::Rebuild; ++kind)
                QVERIFY2(run.sent(Report::Kind(kind)) > 0, qPrintable(about(Report::Kind(kind)).text()));
        }
        QVERIFY2(run.mostRows >= leastMostRows, qPrintable(QString::number(run.mostRows)));

        // A rebuild now changes nothing and says nothing.
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        model().defaultGroupPopList();
        QCOMPARE(inserted.count() + removed.count() + changed.count(), 0);
    }

    void resetRemovesEveryRowOnce()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().defaultGroupPopList();
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        model().resetFriends();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        // Six rows were shown, the heading, Ann and the four special rows, so the one notice
        // covers 0 to 5. In the recorded signal, argument 1 is the first row and argument 2 the
        // last.
        QCOMPARE(removed.at(0).at(2).toInt(), 5);
        model().resetFriends();
        // The model is already empty, so the second reset must not announce an empty range.
        QCOMPARE(removed.count(), 1);
    }

    void placementWithinAGroup()
    {
        // Higher sort order first; equal ones by name without case, with "_"
        // read as a blank (so "a_b" sorts before "aa").
        model().addToFriendsList(member(1, "zed", "Pals", Status_Online, 0));
        model().addToFriendsList(member(2, "aa", "Pals", Status_Online, 0));
        model().addToFriendsList(member(3, "a_b", "Pals", Status_Online, 0));
        model().addToFriendsList(member(4, "Boss", "Pals", Status_Online, 50));
        model().addToFriendsList(member(5, "Mid", "Pals", Status_Online, 10));
        model().addToFriendsList(member(6, "AB", "Pals", Status_Online, 0));
        model().defaultGroupPopList();
        // Skips the heading in row 0 and takes the six members.
        const QStringList shown = rows(model()).mid(1, 6);
        // 50 and 10 lead. The rest have 0 and compare as "a b", "aa", "ab" and "zed"; the blank
        // (0x20) comes before the letters, which puts "a_b" ahead of "aa".
        QCOMPARE(shown, (QStringList{"Boss/Pals/4", "Mid/Pals/5", "a_b/Pals/3", "aa/Pals/2", "AB/Pals/6",
                                     "zed/Pals/1"}));
        // The group's list has the order of the rows, not that of arrival. The group name is
        // matched with case, unlike player names.
        QCOMPARE(model().getGroupList("Pals"), (QList<unsigned long>{4, 5, 3, 2, 6, 1}));
        QCOMPARE(model().getGroupList("pals"), QList<unsigned long>());
    }

    void roles_data()
    {
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<uint16_t>("icon");
        QTest::addColumn<QString>("statusPicture");
        QTest::addColumn<QString>("playerPicture");
        QTest::newRow("online") << 16u << uint16_t(7) << "Ico__Overlay_Online.png" << "7.png";
        QTest::newRow("busy") << 17u << uint16_t(12) << "Ico__Overlay_Busy.png" << "12.png";
        QTest::newRow("dnd") << 18u << uint16_t(1) << "Ico__Overlay_DND.png" << "1.png";
        QTest::newRow("appear offline") << 19u << uint16_t(3) << "Ico__Overlay_Offline.png" << "3.png";
        QTest::newRow("offline") << 0u << uint16_t(3) << "Ico__Overlay_Offline.png" << "3.png";
        // A status number the model does not know is shown with the online picture.
        QTest::newRow("unknown status") << 20u << uint16_t(3) << "Ico__Overlay_Online.png" << "3.png";
        // The icon number is read as a signed 16-bit value and shown as its size.
        QTest::newRow("negative icon") << 16u << uint16_t(0xFFFB) << "Ico__Overlay_Online.png" << "5.png";
        // 0x8000 is -32768 as a signed 16-bit value. Its size, 32768, does not fit that type, so
        // the number has to be widened before the sign is dropped. In the row above, 0xFFFB is -5
        // and gives 5.
        QTest::newRow("lowest icon") << 16u << uint16_t(0x8000) << "Ico__Overlay_Online.png" << "32768.png";
    }

    void roles()
    {
        QFETCH(uint32_t, status);
        QFETCH(uint16_t, icon);
        QFETCH(QString, statusPicture);
        QFETCH(QString, playerPicture);
        // The top bit of the id is set on purpose, so that treating it as signed anywhere on the
        // way would show below.
        model().addToFriendsList(member(0x80001234u, "Ann", "Pals", status, 0, icon));
        model().defaultGroupPopList();
        const QModelIndex heading = model().index(0, 0);
        QCOMPARE(model().data(heading, friendsList::IdRole).toInt(), 0);
        QCOMPARE(model().data(heading, friendsList::UserNameRole).toString(), QString("Pals"));
        QCOMPARE(model().data(heading, friendsList::GroupNameRole).toString(), QString("Pals"));
        // A heading has no status picture, while its player picture is that of icon 0.
        QCOMPARE(model().data(heading, friendsList::IconStatusRole).toString(), QString());
        QCOMPARE(model().data(heading, friendsList::IconPlayerRole).toString(), QString("0.png"));
        QCOMPARE(model().data(heading, friendsList::UserIDRole), QVariant(-1));
        const QModelIndex row = model().index(1, 0);
        QCOMPARE(model().data(row, friendsList::IdRole).toInt(), 1);
        QCOMPARE(model().data(row, friendsList::UserNameRole).toString(), QString("Ann"));
        QCOMPARE(model().data(row, friendsList::GroupNameRole).toString(), QString("Pals"));
        QCOMPARE(model().data(row, friendsList::IconStatusRole).toString(), statusPicture);
        QCOMPARE(model().data(row, friendsList::IconPlayerRole).toString(), playerPicture);
        // The full unsigned id, not a negative number.
        QCOMPARE(model().data(row, friendsList::UserIDRole).toUInt(), 0x80001234u);
        // toUInt() alone would not tell: a signed value stored by mistake converts back to the
        // same unsigned number. As a long long it would read -2147478988 and not 2147488308.
        QCOMPARE(model().data(row, friendsList::UserIDRole).toLongLong(), 0x80001234LL);
        // One past the last role, and a standard Qt role: the model answers only its own six.
        QVERIFY(!model().data(row, friendsList::UserIDRole + 1).isValid());
        QVERIFY(!model().data(row, Qt::DisplayRole).isValid());
    }

    void aFriendAddedToAnEmptyModelIsShownAtOnce()
    {
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        model().addToFriendsList(member(1, "Ann", "Pals"));
        // No rebuild was asked for: the first friend added builds the special groups as well.
        QCOMPARE(rows(model()), (QStringList{"H:Pals", "Ann/Pals/1"} + kEmptySpecialGroups));
        // All six rows came in one notice, and the rebuild after it has nothing left to insert.
        QCOMPARE(inserted.count(), 1);
        model().defaultGroupPopList();
        QCOMPARE(inserted.count(), 1);
    }

    void statusUpdates()
    {
        model().addToFriendsList(member(1, "Ann", "Pals", Status_Online));
        model().addToBlockedList(member(2, "Bob", "Pals", Status_Online));
        model().defaultGroupPopList();
        QCOMPARE(model().getOnlineFriendsCount(), 1);
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        // Only friends are looked up: a blocked player's status is not kept.
        model().updateFriendsStatus(2, Status_Offline);
        model().updateFriendsStatus(77, Status_Busy);
        // Neither the blocked player's id 2 nor the unknown id 77 may cause a notice.
        QCOMPARE(changed.count(), 0);
        model().updateFriendsStatus(1, Status_DoNotDisturb);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model().data(model().index(1, 0), friendsList::IconStatusRole).toString(),
                 QString("Ico__Overlay_DND.png"));
        model().updateFriendsStatus(1, Status_AppearOffline);
        // Appear offline counts as offline, as it does for the filter.
        QCOMPARE(model().getOnlineFriendsCount(), 0);
    }

    void clearTreeEmptiesTheChosenRosters()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().addToBlockedList(member(2, "Bob", "Pals"));
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        model().clearTree(ClearBlocked);
        QCOMPARE(model().getBlockedFriendsCount(), 0);
        QCOMPARE(model().getFriendsPlayerCount(), 1);
        // Cy was reported with the group "Pals" but shows under the ignored heading. The emptied
        // blocked group gets its placeholder back without a rebuild being asked for.
        QCOMPARE(rows(model()), (QStringList{"H:Pals", "Ann/Pals/1", "H:Blocked Players", "/Blocked Players/0",
                                             "H:Ignore In Lobby", "Cy/Ignore In Lobby/3"}));
        model().clearTree(ClearFriends);
        QCOMPARE(model().getFriendsPlayerCount(), 0);
        QVERIFY(!model().inFriendsList("Ann"));
        // Puts a second member in the ignored roster, so the call that clears all three still has
        // something to delete.
        model().addToIgnoreList(member(4, "Di", "Pals"));
        model().clearTree(ClearAll);
        QCOMPARE(rows(model()), kEmptySpecialGroups);
        QCOMPARE(model().getIgnoredFriendsCount(), 0);
    }

    void nameLookups()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().addToBlockedList(member(2, "Bob", "Pals"));
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        // The friends roster is searched first, without case.
        model().addToIgnoreList(member(4, "ann", "Pals"));
        // The ignored "ann" with id 4 matches as well, but the friends come first.
        QCOMPARE(model().getLobbyUseridByPlayerName("ANN"), 1ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("bob"), 2ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("cy"), 3ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("nobody"), friendsList::kNoUser);
        QCOMPARE(model().getLobbyUseridByPlayerName(""), friendsList::kNoUser);
        // Names by id come from the friends roster only.
        QCOMPARE(model().getLobbyPlayerNamebyUserid(1), QString("Ann"));
        QCOMPARE(model().getLobbyPlayerNamebyUserid(2), QString());
        QCOMPARE(model().normalizeUserName("aNN"), QString("Ann"));
        QCOMPARE(model().normalizeUserName("Stranger"), QString("Stranger"));
        // Bob is only blocked, so his stored spelling is not used and the text comes back as it
        // was given.
        QCOMPARE(model().normalizeUserName("BOB"), QString("BOB"));
    }

    // The population model's operations, on the friends roster: each row
    // calls them on a roster of Ann (0x51, "Pals") and Bob (0x52, "Work"),
    // with Ed (0x60) blocked, and reads what the model then answers.
    void carriedOverOperations_data()
    {
        QTest::addColumn<std::function<QString(friendsList&)>>("operation");
        QTest::addColumn<QString>("answer");
        using F = std::function<QString(friendsList&)>;
        // Rows on one line with ids in decimal: 0x51, 0x52 and 0x60 read 81, 82 and 96. The
        // operations run after this function has returned, so those that use it capture it by
        // value.
        const auto shown = [](friendsList& m) { return rows(m).join(QLatin1Char(' ')); };
        QTest::newRow("updateLobbyList (status): shown at once")
            << F([=](friendsList& m) { m.updateLobbyList(0x51, 17); return m.data(m.index(1, 0), friendsList::IconStatusRole).toString(); })
            << "Ico__Overlay_Busy.png";
        QTest::newRow("updateLobbyList (level): the name stays")
            << F([](friendsList& m) {
                   // The name given is ignored and "Ann" stays, while permits (0x40, shown as 64),
                   // sort order and icon are taken over. The icon is read back through short to
                   // show the -7 that was passed.
                   m.updateLobbyList(0x51, QStringLiteral("Zed"), 0x40, 50, -7);
                   const PlayerItem p = m.retrievePlayerItem(0x51);
                   return QStringLiteral("%1 %2 %3 %4").arg(p.name).arg(p.permits).arg(p.sortOrder).arg(short(p.iconNumber));
               })
            << "Ann 64 50 -7";
        QTest::newRow("updateLobbyList of someone else: nothing")
            << F([=](friendsList& m) { m.updateLobbyList(0x99, 17); return shown(m); })
            << "H:Pals Ann/Pals/81 H:Work Bob/Work/82 H:Blocked Players Ed/Blocked Players/96 H:Ignore In Lobby /Ignore In Lobby/0";
        QTest::newRow("removeFromLobby: gone from the roster and the rows")
            << F([=](friendsList& m) { m.removeFromLobby(0x52); return QString::number(m.getFriendsPlayerCount()) + ' ' + shown(m); })
            << "1 H:Pals Ann/Pals/81 H:Blocked Players Ed/Blocked Players/96 H:Ignore In Lobby /Ignore In Lobby/0";
        QTest::newRow("updateRatings, getPlayerRatings")
            << F([](friendsList& m) {
                   // Eight different numbers make the getter's order visible. It returns the
                   // seventh and fills its arguments with the first, fourth, sixth, third, second
                   // and eighth; the fifth is not among them.
                   m.updateRatings(0x51, 1, 2, 3, 4, 5, 6, 7, 8);
                   int v[6] = {};
                   const int first = m.getPlayerRatings(0x51, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                   return QStringLiteral("%1:%2,%3,%4,%5,%6,%7").arg(first).arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]);
               })
            << "7:1,4,6,3,2,8";
        QTest::newRow("getPlayerRatings of someone else")
            << F([](friendsList& m) {
                   // Starting from 9 shows that the outputs are set to 0 even when the id is no
                   // friend's. Ed is blocked, and that does not count.
                   int v[6] = {9, 9, 9, 9, 9, 9};
                   const int first = m.getPlayerRatings(0x60, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                   return QStringLiteral("%1:%2,%3").arg(first).arg(v[0]).arg(v[5]);
               })
            << "0:0,0";
        QTest::newRow("updateRanking, getPlayerRanking, sort order, permits, icon")
            << F([](friendsList& m) {
                   m.updateRanking(0x51, 12);
                   return QStringLiteral("%1 %2 %3 %4 %5").arg(m.getPlayerRanking(0x51)).arg(m.getPlayerSortOrder(0x52))
                       .arg(m.getPlayerPermits(0x51)).arg(m.getLobbyPlayerIconbyUserid(0x52)).arg(m.getPlayerRanking(0x60));
               })
            << "12 3 0 7 0";
        QTest::newRow("retrieveDelimitedFriendsList, shown friends")
            << F([](friendsList& m) {
                   // The shown friends in the order they were placed.
                   const QStringList parts = m.retrieveDelimitedFriendsList(QString(), 0).split('|');
                   // Names and ids alternate, so they are paired and sorted here and the answer
                   // does not depend on the order of placement. Four parts for two friends also
                   // show that no separator trails.
                   QStringList pairs;
                   for (int i = 0; i + 1 < parts.size(); i += 2)
                       pairs << parts.at(i) + '|' + parts.at(i + 1);
                   pairs.sort();
                   return QString::number(parts.size()) + ' ' + pairs.join(',');
               })
            << "4 Ann|81,Bob|82";
        QTest::newRow("markAllOffline")
            << F([](friendsList& m) {
                   m.markAllOffline();
                   return QStringLiteral("%1 %2").arg(m.getOnlineFriendsCount()).arg(m.retrievePlayerItem(0x52).onlineStatus);
               })
            << "0 0";
        QTest::newRow("updateModeratedNode, isModerating, isAskingOrModerating")
            << F([](friendsList& m) {
                   // -1 marks a friend as moderating and -2 as asking. isModerating() is true only
                   // for the first, isAskingOrModerating() for both, and Ed, who is no friend,
                   // gives 0.
                   m.updateModeratedNode(0x51, -1);
                   m.updateModeratedNode(0x52, -2);
                   return QStringLiteral("%1%2%3%4%5").arg(m.isModerating(0x51)).arg(m.isModerating(0x52))
                       .arg(m.isAskingOrModerating(0x51)).arg(m.isAskingOrModerating(0x52)).arg(m.isModerating(0x60));
               })
            << "10110";
        QTest::newRow("retrievePlayerItem of a friend and of someone else")
            << F([](friendsList& m) { return m.retrievePlayerItem(0x52).name + '|' + m.retrievePlayerItem(0x99).name + '|'
                                             + QString::number(m.retrievePlayerItem(0x99).userId); })
            << "Bob||0";
        QTest::newRow("inAnyFriendsList, inList, inBlockedList, inIgnoreList by id")
            << F([](friendsList& m) {
                   // In inList() the second argument picks the roster: 0 finds the friend and 1
                   // the blocked player.
                   return QStringLiteral("%1%2%3%4%5%6%7").arg(m.inAnyFriendsList(0x51)).arg(m.inAnyFriendsList(0x60))
                       .arg(m.inAnyFriendsList(0x99)).arg(m.inList(0x52, 0)).arg(m.inList(0x60, 1))
                       .arg(m.inBlockedList(0x60ul)).arg(m.inIgnoreList(0x60ul));
               })
            << "1101110";
        QTest::newRow("addUserToTable, getTableList, removeUserFromTable")
            << F([](friendsList& m) {
                   m.addUserToTable(0x51, 3, 2);
                   m.addUserToTable(0x51, 3, 1); // the first record of a table stays
                   m.addUserToTable(0x51, 5, -1);
                   // Tables come back counted from 0: table 3 with seat 2 is key 2 with seat 1,
                   // while seat -1 stays -1. Each reading lowers the countdown by one, so 10 gives
                   // 9 in the first list and 8 in the second.
                   const QHash<int, friendsList::atTableTrack> first = m.getTableList(0x51, 10);
                   m.removeUserFromTable(0x51, 3);
                   const QHash<int, friendsList::atTableTrack> second = m.getTableList(0x51, 10);
                   return QStringLiteral("%1:%2/%3 %4:%5/%6 %7 %8")
                       .arg(first.size()).arg(first.value(2).seat).arg(first.value(2).countdown)
                       .arg(second.size()).arg(second.value(4).seat).arg(second.value(4).countdown)
                       .arg(second.contains(2)).arg(m.getTableList(0x52, 10).size());
               })
            << "2:1/9 1:-1/8 0 0";
        QTest::newRow("the modes are stored only")
            << F([=](friendsList& m) {
                   // The rows before and after are compared as text: setting these modes must not
                   // regroup or sort anything.
                   const QString before = shown(m);
                   m.setGroupOrder(1);
                   m.setSortOrder(2);
                   m.setModerated(true);
                   return QStringLiteral("%1 %2 %3").arg(m.getGroupOrder()).arg(m.getModerated()).arg(shown(m) == before);
               })
            << "1 1 1";
    }

    void carriedOverOperations()
    {
        QFETCH(std::function<QString(friendsList&)>, operation);
        QFETCH(QString, answer);
        // A model of its own, not the fixture's, and it is given no window: it has to show and
        // update its rows without one.
        friendsList model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addToFriendsList(member(0x51, "Ann", "Pals"));
        model.addToFriendsList(member(0x52, "Bob", "Work", Status_Online, 3));
        model.addToBlockedList(member(0x60, "Ed", "Blocked"));
        // The operation runs straight after the three additions, without a rebuild, so it also
        // relies on additions showing at once.
        QCOMPARE(operation(model), answer);
    }

    void groupOrderIsStoredExceptThree()
    {
        QCOMPARE(model().getGroupOrder(), 0);
        model().groupPopList(-1);
        QCOMPARE(model().getGroupOrder(), -1);
        model().defaultGroupPopList();
        // The default rebuild leaves the stored order as it was, here at -1.
        QCOMPARE(model().getGroupOrder(), -1);
        model().groupPopList(2);
        QCOMPARE(model().getGroupOrder(), 2);
    }
};

// A class with Q_OBJECT defined in a source file needs its moc output included after the
// definition, which the next line does.
QTEST_MAIN(TestFriendsList)
#include "tst_friendslist.moc"
