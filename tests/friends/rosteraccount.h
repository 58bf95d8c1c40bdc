#pragma once

// The friends page's rosters as a test keeps them itself, from the reports
// it sends: what each report does to the three rosters, and the rows, counts
// and answers the page must then show, put in order by the test's own
// comparison. Nothing here calls the roster model: a fault in its order or
// in what a report does cannot hide in code the account shares with it.
//
// Beside the account, a source of reports drawn from the rosters as they
// stand, as a friends server may send them: a roster arriving, members
// leaving and coming back, status changes, group moves, the online-only
// option switched, whole rosters deleted.

#include "playeritem.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

namespace rosters {

// The keys of the two special groups: 25 underscores, then the words.
inline QString blockedKey() { return QString(25, QLatin1Char('_')) + QStringLiteral("Blocked Players"); }
inline QString ignoredKey() { return QString(25, QLatin1Char('_')) + QStringLiteral("Ignore In Lobby"); }

enum Roster { Friends = 0, Blocked = 1, Ignored = 2 };

struct Report
{
    enum Kind { Friend, Block, Ignore, Unfriend, Unblock, Unignore, Status, Clear, Reset, OnlineOnly, Rebuild };
    Kind kind = Rebuild;
    uint id = 0;
    QString name;
    QString group;  // a friend's group
    uint value = 0; // the status; for Clear which roster (0 all); for OnlineOnly 1 on, 0 off
    quint16 sortOrder = 0;
    quint16 icon = 7;

    QString text() const
    {
        static const char* const kinds[] = {"friend", "block", "ignore", "unfriend", "unblock", "unignore",
                                            "status", "clear", "reset", "online-only", "rebuild"};
        QString out = QString::fromLatin1(kinds[kind]);
        switch (kind) {
        case Friend:
        case Block:
        case Ignore:
            out += QStringLiteral(" %1 \"%2\"").arg(id).arg(name);
            if (kind == Friend)
                out += QStringLiteral(" group \"%1\"").arg(group);
            return out + QStringLiteral(" status %1 sort %2 icon %3").arg(value).arg(sortOrder).arg(icon);
        case Unfriend:
        case Unblock:
        case Unignore:
            return out + QStringLiteral(" %1").arg(id);
        case Status:
            return out + QStringLiteral(" %1 %2").arg(id).arg(value);
        case Clear:
        case OnlineOnly:
            return out + QStringLiteral(" %1").arg(value);
        default:
            return out;
        }
    }
};

inline Report added(Report::Kind kind, uint id, const QString& name, uint status, const QString& group = QString(),
                    quint16 sortOrder = 0, quint16 icon = 7)
{
    Report r;
    r.kind = kind;
    r.id = id;
    r.name = name;
    r.group = group;
    r.value = status;
    r.sortOrder = sortOrder;
    r.icon = icon;
    return r;
}

inline Report about(Report::Kind kind, uint id = 0, uint value = 0)
{
    Report r;
    r.kind = kind;
    r.id = id;
    r.value = value;
    return r;
}

// One row as a view reads it: the six roles, and who it shows.
struct ShownRow
{
    QVariantList roles; // IdRole .. UserIDRole
    int roster = -1;    // -1 a heading
    uint id = 0;
    bool placeholder = false;
};

class Account
{
public:
    bool onlineOnly = false;

    // What the report does to the rosters.
    void apply(const Report& r)
    {
        switch (r.kind) {
        case Report::Friend:
        case Report::Block:
        case Report::Ignore: {
            const int kind = r.kind == Report::Friend ? Friends : r.kind == Report::Block ? Blocked : Ignored;
            // A member already there stays as he is.
            if (m_rosters[kind].contains(r.id))
                return;
            PlayerItem m;
            m.userId = r.id;
            m.name = r.name;
            m.group = kind == Friends ? r.group : kind == Blocked ? QStringLiteral("Blocked Players")
                                                                 : QStringLiteral("Ignore In Lobby");
            m.onlineStatus = quint16(r.value);
            m.sortOrder = r.sortOrder;
            m.iconNumber = r.icon;
            m_rosters[kind].insert(r.id, m);
            m_spaced[kind].insert(r.id, spaced(m.name));
            m_built = true;
            return;
        }
        case Report::Unfriend:
        case Report::Unblock:
        case Report::Unignore: {
            const int kind = r.kind == Report::Unfriend ? Friends : r.kind == Report::Unblock ? Blocked : Ignored;
            // Whether or not the online-only option shows him.
            m_spaced[kind].remove(r.id);
            if (m_rosters[kind].remove(r.id))
                m_built = true;
            return;
        }
        case Report::Status: {
            // Only a friend's status is taken (one with a name); it is set
            // in every roster that holds him.
            if (m_rosters[Friends].value(r.id).name.isEmpty())
                return;
            for (QMap<uint, PlayerItem>& roster : m_rosters) {
                if (roster.contains(r.id))
                    roster[r.id].onlineStatus = quint16(r.value);
            }
            m_built = true;
            return;
        }
        case Report::Clear:
            for (int kind : {Friends, Blocked, Ignored}) {
                if (r.value == 0 || int(r.value) == kind + 1) {
                    m_rosters[kind].clear();
                    m_spaced[kind].clear();
                }
            }
            m_built = true;
            return;
        case Report::Reset:
            for (QMap<uint, PlayerItem>& roster : m_rosters)
                roster.clear();
            for (QHash<uint, QString>& names : m_spaced)
                names.clear();
            // Nothing is shown until the rows are built again.
            m_built = false;
            return;
        case Report::OnlineOnly:
            onlineOnly = r.value != 0;
            m_built = true;
            return;
        case Report::Rebuild:
            m_built = true;
            return;
        }
    }

    // The rows the page must show: every group under its heading, the
    // groups in the code-unit order of their keys; in a group, higher sort
    // orders first, then names without case ("_" read as a blank), then
    // the id and the roster.
    QVector<ShownRow> rows() const
    {
        QVector<ShownRow> out;
        if (!m_built)
            return out;
        QVector<Entry> entries = members([this](const PlayerItem& m, const QString&) { return !hidden(m); });
        std::sort(entries.begin(), entries.end(), before);
        out.reserve(entries.size() + 16);
        for (int i = 0; i < entries.size(); ++i) {
            const Entry& e = entries.at(i);
            const PlayerItem& m = *e.m;
            if (i == 0 || *entries.at(i - 1).key != *e.key) {
                // The heading reads the group of its first member.
                ShownRow heading;
                heading.roles = {out.size(), m.group, QString(), QStringLiteral("0.png"), m.group, QVariant(-1)};
                out.append(heading);
            }
            ShownRow row;
            row.roles = {out.size(), m.name, statusPicture(m.onlineStatus),
                         QStringLiteral("%1.png").arg(std::abs(int(qint16(m.iconNumber)))), m.group,
                         QVariant(uint(m.userId))};
            row.roster = e.roster;
            row.id = m.userId;
            row.placeholder = e.placeholder;
            out.append(row);
        }
        return out;
    }

    // The ids of the group with this key, every member as if all were
    // shown, in the group's order.
    QList<unsigned long> groupList(const QString& key) const
    {
        QVector<Entry> entries = members([&](const PlayerItem&, const QString& itsKey) { return itsKey == key; });
        std::sort(entries.begin(), entries.end(), before);
        QList<unsigned long> ids;
        for (const Entry& e : qAsConst(entries))
            ids.append(e.m->userId);
        return ids;
    }

    // Friends, of them online (neither 0 nor 19), blocked, ignored.
    QString counts() const
    {
        int online = 0;
        for (const PlayerItem& m : m_rosters[Friends])
            online += m.onlineStatus != 0 && m.onlineStatus != 19 ? 1 : 0;
        return QStringLiteral("%1 %2 %3 %4")
            .arg(m_rosters[Friends].size())
            .arg(online)
            .arg(m_rosters[Blocked].size())
            .arg(m_rosters[Ignored].size());
    }

    // The ids a look-up of the name may give: those of the first roster
    // (friends, blocked, ignored) holding the name without case; when
    // several there hold it, any of them. Empty when nobody has it.
    QList<uint> idsNamed(const QString& name) const
    {
        for (const QMap<uint, PlayerItem>& roster : m_rosters) {
            QList<uint> ids;
            for (const PlayerItem& m : roster) {
                if (QString::compare(m.name, name, Qt::CaseInsensitive) == 0)
                    ids.append(m.userId);
            }
            if (!ids.isEmpty())
                return ids;
        }
        return {};
    }

    bool holds(int roster, uint id) const { return m_rosters[roster].contains(id); }
    const PlayerItem* member(int roster, uint id) const
    {
        const auto found = m_rosters[roster].constFind(id);
        return found == m_rosters[roster].constEnd() ? nullptr : &*found;
    }
    QList<uint> ids(int roster) const { return m_rosters[roster].keys(); }
    int size() const { return m_rosters[Friends].size() + m_rosters[Blocked].size() + m_rosters[Ignored].size(); }

    static QString statusPicture(uint status)
    {
        if (status == 0 || status == 19)
            return QStringLiteral("Ico__Overlay_Offline.png");
        if (status == 17)
            return QStringLiteral("Ico__Overlay_Busy.png");
        if (status == 18)
            return QStringLiteral("Ico__Overlay_DND.png");
        return QStringLiteral("Ico__Overlay_Online.png");
    }

private:
    // One member as he sorts, pointing into the rosters.
    struct Entry
    {
        const QString* key = nullptr;
        int roster = Friends;
        const PlayerItem* m = nullptr;
        const QString* spacedName = nullptr;
        bool placeholder = false;
    };

    static QString spaced(const QString& name) { return QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')); }

    static bool before(const Entry& a, const Entry& b)
    {
        if (*a.key != *b.key)
            return *a.key < *b.key;
        if (a.m->sortOrder != b.m->sortOrder)
            return a.m->sortOrder > b.m->sortOrder;
        const int names = QString::compare(*a.spacedName, *b.spacedName, Qt::CaseInsensitive);
        if (names != 0)
            return names < 0;
        if (a.m->userId != b.m->userId)
            return a.m->userId < b.m->userId;
        return a.roster < b.roster;
    }

    bool hidden(const PlayerItem& m) const { return onlineOnly && (m.onlineStatus == 0 || m.onlineStatus == 19); }

    // Every member that `keep` takes, with an empty blocked or ignored
    // roster's placeholder (id 0, no name, every number 0).
    QVector<Entry> members(const std::function<bool(const PlayerItem&, const QString& key)>& keep) const
    {
        QVector<Entry> entries;
        entries.reserve(size() + 2);
        const auto add = [&](const PlayerItem& m, int roster, const QString& key, const QString& spacedName,
                             bool placeholder) {
            if (!keep(m, key))
                return;
            Entry e;
            e.key = &key;
            e.roster = roster;
            e.m = &m;
            e.spacedName = &spacedName;
            e.placeholder = placeholder;
            entries.append(e);
        };
        for (const PlayerItem& m : m_rosters[Friends])
            add(m, Friends, m.group, m_spaced[Friends].find(m.userId).value(), false);
        for (int roster : {Blocked, Ignored}) {
            const QString& key = roster == Blocked ? m_blockedKey : m_ignoredKey;
            if (m_rosters[roster].isEmpty())
                add(m_placeholders[roster], roster, key, m_noName, true);
            for (const PlayerItem& m : m_rosters[roster])
                add(m, roster, key, m_spaced[roster].find(m.userId).value(), false);
        }
        return entries;
    }

    static PlayerItem placeholder(const char* group)
    {
        PlayerItem m;
        m.group = QString::fromLatin1(group);
        return m;
    }

    QMap<uint, PlayerItem> m_rosters[3];
    QHash<uint, QString> m_spaced[3]; // each member's name as it sorts
    bool m_built = false;
    const QString m_blockedKey = blockedKey();
    const QString m_ignoredKey = ignoredKey();
    const QString m_noName;
    const PlayerItem m_placeholders[3] = {PlayerItem(), placeholder("Blocked Players"), placeholder("Ignore In Lobby")};
};

// Reports drawn from the rosters as they stand.
class ReportSource
{
public:
    explicit ReportSource(uint seed)
        : m_rng(seed)
    {
    }

    // Names alike in their first eight letters and more, names that differ
    // only in case (Latin-1 letters too), with "_", and one empty name.
    QString name()
    {
        static const QStringList stems{QStringLiteral("Alexandra"), QStringLiteral("alexandra"),
                                       QStringLiteral("Alexandre"), QStringLiteral("ALEXANDRA_"),
                                       QStringLiteral("Christopher"), QStringLiteral("christophe"),
                                       QStringLiteral("Christophers"), QStringLiteral("Maximilian"),
                                       QStringLiteral("maximiliano"), QStringLiteral("Ann"), QStringLiteral("ann"),
                                       QStringLiteral("a_nn"), QStringLiteral("Bob"), QStringLiteral("bob_"),
                                       QStringLiteral("Zed"), QStringLiteral("zed"), QStringLiteral("\u00c9lodie"),
                                       QStringLiteral("\u00e9lodie")};
        static const QStringList endings{QString(), QString(), QStringLiteral("_"), QStringLiteral("1"),
                                         QStringLiteral("12"), QStringLiteral("x"), QStringLiteral("X"),
                                         QStringLiteral(" jr")};
        if (pick(100) == 0)
            return QString();
        const QString stem = stems.at(pick(stems.size()));
        return stem + endings.at(pick(endings.size()));
    }

    // Friends groups: some before the special groups, some after, one
    // named like each special group's key and one like its heading.
    QString group()
    {
        static const QStringList groups{QStringLiteral("Pals"), QStringLiteral("pals"), QStringLiteral("Club"),
                                        QStringLiteral("family"), QStringLiteral("1st"), QString(),
                                        QStringLiteral("Blocked Players"), blockedKey(), ignoredKey(),
                                        QStringLiteral("Zoo")};
        // Most friends in a few large groups, as rosters are.
        return pick(4) != 0 ? groups.at(pick(3)) : groups.at(pick(groups.size()));
    }

    uint status()
    {
        static const uint statuses[] = {0, 16, 16, 17, 18, 19, 20};
        return statuses[pick(7)];
    }

    // A new member's id: now and then 0, or one with the top bit set.
    uint newId(const Account& account)
    {
        for (;;) {
            const uint draw = pick(100);
            const uint id = draw < 2 ? 0u : draw < 5 ? 0x80000000u + pick(1000) : 1u + pick(100000);
            if (!account.holds(Friends, id) && !account.holds(Blocked, id) && !account.holds(Ignored, id))
                return id;
            if (draw < 2)
                continue; // 0 is taken: another
            return id;    // taken by chance: a repeat, which changes nothing
        }
    }

    Report newMember(const Account& account, Report::Kind kind)
    {
        // A blocked or an ignored player is often a friend too: a status
        // report then reaches his row in each roster.
        uint id = newId(account);
        const QList<uint> friends = account.ids(Friends);
        if (kind != Report::Friend && !friends.isEmpty() && pick(2) == 0)
            id = friends.at(pick(friends.size()));
        const PlayerItem* known = account.member(Friends, id);
        static const quint16 sortOrders[] = {0, 0, 0, 0, 0, 10, 50, 65535};
        static const quint16 icons[] = {0, 3, 7, 12, 0xFFFB, 0x8000, 65535};
        return added(kind, id, known ? known->name : name(), status(), group(), sortOrders[pick(8)], icons[pick(7)]);
    }

    // The roster arriving at login: friends mostly, blocked and ignored
    // players, a status now and then.
    Report arrival(const Account& account)
    {
        const uint draw = pick(100);
        if (draw < 70)
            return newMember(account, Report::Friend);
        if (draw < 82)
            return newMember(account, Report::Block);
        if (draw < 94)
            return newMember(account, Report::Ignore);
        if (draw < 98)
            return statusOfSomeone(account);
        return repeat(account);
    }

    // Every kind of report, mixed; a group move is two. Whole rosters go
    // (deleted, or the model reset) only when `wholeRosters` allows it.
    QVector<Report> churn(const Account& account, bool wholeRosters)
    {
        const uint draw = pick(wholeRosters ? 1000 : 975);
        if (draw < 200)
            return {newMember(account, Report::Friend)};
        if (draw < 270)
            return {newMember(account, Report::Block)};
        if (draw < 340)
            return {newMember(account, Report::Ignore)};
        if (draw < 440)
            return {leaving(account, Friends)};
        if (draw < 490)
            return {leaving(account, Blocked)};
        if (draw < 540)
            return {leaving(account, Ignored)};
        if (draw < 820)
            return {statusOfSomeone(account)};
        if (draw < 870)
            return groupMove(account);
        if (draw < 900)
            return {repeat(account)};
        if (draw < 940)
            return {about(Report::OnlineOnly, 0, account.onlineOnly ? 0 : 1)};
        if (draw < 975)
            return {about(Report::Rebuild)};
        if (draw < 995)
            return {about(Report::Clear, 0, pick(4))};
        return {about(Report::Reset)};
    }

    // A member of the roster leaves (now and then one who is not there).
    Report leaving(const Account& account, int roster)
    {
        const QList<uint> ids = account.ids(roster);
        if (ids.isEmpty() || pick(10) == 0)
            return leavingReport(newId(account), roster);
        return leavingReport(ids.at(pick(ids.size())), roster);
    }

    // The report that brings a member back as he was.
    static Report comingBack(const PlayerItem& m, int roster)
    {
        const Report::Kind kind = roster == Friends ? Report::Friend : roster == Blocked ? Report::Block
                                                                                         : Report::Ignore;
        return added(kind, m.userId, m.name, m.onlineStatus, m.group, m.sortOrder, m.iconNumber);
    }

    static Report leavingReport(uint id, int roster)
    {
        return about(roster == Friends ? Report::Unfriend : roster == Blocked ? Report::Unblock : Report::Unignore,
                     id);
    }

private:
    uint pick(int n) { return uint(m_rng() % uint(n)); }

    // The status of a friend; often of one also blocked or ignored, whose
    // rows there show it too; now and then of someone who is no friend.
    Report statusOfSomeone(const Account& account)
    {
        QList<uint> ids = account.ids(Friends);
        if (pick(2) == 0) {
            QList<uint> both;
            for (uint id : account.ids(Blocked) + account.ids(Ignored)) {
                if (account.holds(Friends, id))
                    both.append(id);
            }
            if (!both.isEmpty())
                ids = both;
        }
        if (pick(10) == 0) {
            const QList<uint> others = account.ids(pick(2) == 0 ? Blocked : Ignored);
            if (!others.isEmpty())
                ids = others;
        }
        return about(Report::Status, ids.isEmpty() ? newId(account) : ids.at(pick(ids.size())), status());
    }

    // An add of a member already there, in any roster.
    Report repeat(const Account& account)
    {
        const int roster = int(pick(3));
        const QList<uint> ids = account.ids(roster);
        if (ids.isEmpty())
            return newMember(account, Report::Friend);
        Report r = comingBack(*account.member(roster, ids.at(pick(ids.size()))), roster);
        r.name += QStringLiteral("2");
        r.group = group();
        r.value = status();
        return r;
    }

    // A friend moved to another group: the server takes him out and adds
    // him again.
    QVector<Report> groupMove(const Account& account)
    {
        const QList<uint> ids = account.ids(Friends);
        if (ids.isEmpty())
            return {newMember(account, Report::Friend)};
        const PlayerItem& m = *account.member(Friends, ids.at(pick(ids.size())));
        Report back = comingBack(m, Friends);
        back.group = group();
        return {leavingReport(m.userId, Friends), back};
    }

    std::mt19937 m_rng;
};

} // namespace rosters
