// A seeded random walk of cribbage matches: two seated players and their
// watchers on real game objects, joined by the relay as the lobby joins
// them, at a table that keeps matches on the site or at one that does not.
// Each step is drawn from what can happen in the state the table is in:
// - the members: a click at every place the game answers (the option
//   board, the cut, the hand, the crib button, the next deal, the time-out
//   question, the panel), in the member's own phase or in another, legal
//   or not; Resign on either chair at any moment, answered Yes or No; the
//   options set with the move timer on or off; watchers who come and go;
// - the table: the move timer and the 2,000 ms redraw running out (the
//   host's timers, fired by the walk), the opponent's arrival told again,
//   the site's late answers to the match query (a kept match or none) and
//   to the restore (the kept match or none), the restore question answered
//   Yes or No, what reaches one member held back while the others act, a
//   member's line cut and resumed as the lobby resumes it, the players
//   leaving and the next ones sitting down at a new table.
// A side that resigns while the other's option board choices are on their
// way settles its decided match again on each of them: the other side
// chooses the points of a game and the match's length back and forth, a
// slow or resumed line of the resigning side lets them through one at a
// time, and watchers come and go more often, between two settlings too,
// mostly behind that side.
// A box a game opens runs the table on (further steps are taken inside
// it); one opened by an item the lobby handed the game holds back the
// member's next items until it is answered, as the lobby does. The site's
// page of random seeds is fetched the same way, but the member whose page
// it is may click meanwhile, as the fetch's own event loop lets him. The
// site takes what the players send it in the order they send it, a cut
// line's once it is back.
//
// After every step, those inside a box too:
// - no option board, cut, discard, play or time-out question stands over
//   a decided game or match;
// - the site has at most one result and one decided match for every match
//   decided (but where a resignation crossed the other's resignation or the
//   match's end, see reportedTwice), and nothing goes to it for a match
//   never played;
// - the move timer runs only while its side is on move in the play;
// and once nothing is on its way (no item queued or held, no line cut, no
// box up):
// - a match decided on one side is decided on the other, and the site has
//   exactly one result (and, where matches are kept, one decided match)
//   for each, and the second one where the protocol gives it;
// - the two records agree: each side's own score is the other's opponent
//   score, likewise the back pegs, the match points, the match's length,
//   the points of a game and who deals; after a resignation too, but for
//   what a move of the other side that crossed the resignation scored, and
//   the game points and back peg a time-out's win moved on the taker's
//   side only;
// - while the match is not decided, some member's canvas shows a control
//   that moves it (the option board, the cut, Send to Crib with the cards
//   to give, a card that fits in the own turn, the next deal, the time-out
//   question), some side has a running move timer or a notice the redraw
//   takes away, or the site has an answer to give: the table never stands
//   still;
// - every watcher shows its player's decision, game points, back pegs and
//   match points as the player holds them, and in a decided match the
//   match's length and the points of a game too, which no later record
//   would mend; it holds the last whole record its player sent it, and
//   shows what its player shows in the play.
//
// A failure names the seed and lists the steps taken; the same seed takes
// the same steps. Each walk prints how often it drew each kind of step, and
// a run of as many walks as the suite's own (or more) fails when its walks
// together never drew one kind; a replay of fewer seeds only prints what it
// never drew. The seeds and the number of steps of each walk may be set for
// a long run or a replay: ZAN_WALK_SEEDS="1-200" (a list of numbers and
// ranges), ZAN_WALK_STEPS=600.

#include "matchview.h"
#include "relay.h"
#include "restorepoints.h"
#include "robot.h"
#include "seededwalk.h"
#include "tablecontrols.h"
#include "zan_settings.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kTable = 7;
constexpr int kChairs[2] = {1, 2};

struct Person
{
    int id;
    const char* nick;
};
// The players of chair 1 and chair 2, and the two watchers.
const Person kPlayers[2] = {{11, "Alice"}, {22, "Bob"}};
const Person kWatchers[2] = {{33, "Kibitz"}, {44, "Rail"}};

// The walks of the suite's own run: seeds 1 to 24, which together draw
// every kind of step many times; seed 218, whose watcher meets a go
// closing the run after the other's while its player's line is slow; and
// seed 513, where chair 2 resigns while chair 1's option board choices are
// on their way, its watchers leave and come between two settlings, and
// the standing comes back to one sent before; and seed 1251, whose players
// take up at a later table the new match last saved by the side that does
// not deal it, waiting at its option board. A run of fewer walks (a replay
// of a seed or a few) need not draw every kind.
constexpr uint kSpreadSeeds = 24;
constexpr uint kRoadSeeds[] = {218, 513, 1251};
constexpr int kSuiteSeeds = int(kSpreadSeeds + sizeof kRoadSeeds / sizeof kRoadSeeds[0]);

// Boxes inside boxes go this deep before a box is answered at once.
constexpr int kDeepestBox = 2;

// The kinds of step, each counted.
enum Kind {
    Sit,
    PhaseClick,
    FetchClick,
    StrayClick,
    PanelClick,
    WatcherClick,
    Resign,
    ResignYes,
    ResignNo,
    OptionsTimerOn,
    OptionsTimerOff,
    WatcherJoins,
    WatcherLeaves,
    MoveTimer,
    RedrawTimer,
    TakeWin,
    WaitOn,
    ArrivalAgain,
    QueryKept,
    QueryNone,
    RestoreYes,
    RestoreNo,
    RestoreMatch,
    RestoreNone,
    Hold,
    Release,
    PassOne,
    Cut,
    Resume,
    LeaveTable,
    KindCount
};

const char* kindName(int kind)
{
    static const char* const names[KindCount] = {
        "sit down",          "click in the phase",     "click in his seeds' wait", "click elsewhere", "panel click",
        "watcher's click",   "resign",                 "resign: yes",        "resign: no",
        "options, timer on", "options, timer off",     "watcher joins",      "watcher leaves",
        "move timer",        "redraw timer",           "take the win",       "wait on",
        "arrival told again", "query: a match kept",   "query: none kept",   "restore: yes",
        "restore: no",       "restored: the match",    "restored: none",     "hold a line",
        "release a line",    "one item through a held line", "cut a line",   "resume a line",
        "leave the table",
    };
    return kind >= 0 && kind < KindCount ? names[kind] : "?";
}

// A place on the canvas the game answers, by what is drawn there.
struct Place
{
    int x;
    int y;
    const char* what;
};

const Place kOptionPlaces[] = {
    {170, 190, "double skunk"}, {170, 170, "skunk"},       {240, 215, "61 points"},    {300, 215, "121 points"},
    {170, 235, "stakes"},       {170, 258, "regular"},     {330, 278, "match up"},     {330, 292, "match down"},
    {240, 305, "timer off"},    {305, 305, "timer 1 min"}, {372, 305, "timer 2 min"}, {445, 305, "timer 3 min"},
    {360, 340, "OK"},           {150, 150, "beside the board"},
};
const Place kCutPlaces[] = {{378, 320, "the deck"}, {430, 320, "Continue"}, {386, 320, "the deck's edge"},
                            {600, 300, "beside the cut"}};
const Place kOfferPlaces[] = {{350, 340, "take the win"}, {420, 340, "wait on"}, {420, 360, "under wait on"}};
const Place kDiscardPlaces[] = {{340, 295, "the crib button"}};
const Place kShowPlaces[] = {{380, 420, "next deal"}, {250, 420, "beside next deal"}};
const Place kPanelPlaces[] = {{20, 450, "the options panel"},   {570, 10, "hand history"},
                              {140, 450, "watchers may see"},   {110, 450, "sound"},
                              {400, 207, "points during play"}, {400, 227, "stagger own cards"},
                              {400, 247, "stagger own crib"},   {400, 267, "contrasting background"}};
const Place kResignPlace{100, 10, "Resign"};

template <size_t N>
QList<Place> places(const Place (&list)[N])
{
    return QList<Place>(list, list + N);
}

QString placeText(const Place& p)
{
    return QStringLiteral("%1 (%2,%3)").arg(QLatin1String(p.what)).arg(p.x).arg(p.y);
}

bool isLivePhase(int phase)
{
    switch (phase) {
    case PHS_OPTIONS:
    case PHS_CUT:
    case PHS_CUTSHOWN:
    case PHS_CUTDONE:
    case PHS_DISCARD:
    case PHS_DISCARDED:
    case PHS_PLAY:
    case PHS_PLAYWAIT:
    case PHS_TIMEOUTOFFER:
        return true;
    default:
        return false;
    }
}

// The phases of one deal, from the discard to the next deal asked.
bool inDeal(int phase)
{
    return phase >= PHS_DISCARD && phase <= PHS_SHOWDONE;
}

struct Choice
{
    int kind;
    QString who;
    int weight;
    std::function<QString()> run; // does the step, says what it did
};

} // namespace

class tst_MatchWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walk_data();
    void walk();
    void cleanupTestCase();

private:
    // ---- the walk
    std::unique_ptr<seededwalk::Draws> draws;
    uint seed = 0;
    int stepLimit = 0;
    QStringList steps; // the steps taken, with what happened inside them
    int taken = 0;
    QString failure;
    int counts[KindCount] = {};
    // The kinds drawn by all the walks of this run, and how many walks it
    // took.
    int runCounts[KindCount] = {};
    int walks = 0;
    // What the step under way turned out to be (a click counted by what it
    // answers, a site's answer by what it said).
    int kindTaken = 0;
    int depth = 0;
    int sessions = 0;
    // Checks that found a watcher behind its player's record.
    int watchersBehind = 0;
    // The site's kept match of the two players (their last save), across
    // tables.
    QByteArray kept;

    // ---- the table
    std::unique_ptr<Relay> relay;
    bool keepsMatches = false;
    int sessionSteps = 0;
    // The chair that settles its decided match again on the other's option
    // board choices (a resignation the other has not heard of yet), until
    // all that crossed it has reached it; or 0.
    int settlingChair = 0;
    bool queryOut = false;
    bool restoreOut = false;
    // What the players send the site, in the order it reaches the site: a
    // member's commands made while his line is cut wait until it is back.
    struct SiteItem
    {
        int from;
        QString command;
        QByteArray saved;
    };
    QList<SiteItem> siteInbox;
    QHash<int, QList<SiteItem>> unsentToSite;
    void toSite(int userId, const QString& command, const QByteArray& saved);
    void flushUnsent();
    // Matches each chair's game has seen decided, and whether it stood
    // decided after the last step.
    int decided[2] = {};
    bool wasDecided[2] = {};
    int results = 0;        // "Game Finished" results the site has
    int finishedMatches = 0; // decided matches the site has
    // Members whose game is inside a box: they click nothing and do not
    // leave. Members whose game waits for its page of seeds: the fetch runs
    // the event loop, and they may click meanwhile.
    QHash<int, int> engaged;
    QHash<int, int> fetching;
    // Where each chair's match under way began: the messages its host had
    // sent by then.
    int matchFrom[2] = {};
    // The chair each watcher present watches.
    QHash<int, int> watching;

    // ---- steps
    void takeStep();
    QList<Choice> choices();
    void choose(QList<Choice>& list, int kind, const QString& who, int weight, std::function<QString()> run);
    void afterStep();
    void insideWait(int userId, const QString& what, bool mayAct = false);
    bool answerBox(int userId, const BoxShown& box);

    // ---- the table's life
    void openTable();
    void closeTable();
    QString sitDown(int chair);
    QString leaveTable();

    // ---- the members' steps
    ZANGame* player(int chair) const;
    TestHost* hostOf(int userId) const;
    QString nameOf(int userId) const;
    Place phasePlace(ZANGame& g, int* kind);
    Place strayPlace(ZANGame& g);
    QString click(int userId, const Place& p);

    // ---- the site
    void readSite();
    QString answerQuery();
    QString answerRestore();

    // ---- the rules
    bool quiet() const;
    void check();
    // Counts each side's decided matches, after every step and every item
    // its game takes: a side whose line was cut may take the end of one
    // match, the next one and its end in one go.
    void noteDecisions();
    QString liveOverDecided(const ZANGame& g) const;
    QString standsStill() const;
    // Reports of one match the site may have twice over.
    struct Twice
    {
        int results = 0;
        int finished = 0;
    };
    Twice reportedTwice() const;
    QString recordsDisagree() const;
    // The chairs that resigned the match under way, whether a move of the
    // other chair crossed a resignation, and whether a chair took the win of
    // the other's time-out in it.
    QList<int> resignedThisMatch() const;
    bool resignationCrossed(int chair) const;
    bool tookTimeOutWin(int chair) const;
    QString watchersDisagree();
    // The chair whose game alone holds the match decided (what the other
    // sent before it heard of the decision still reaches it), or 0.
    int crossing() const;
    // Notes the chair that settles its decided match again on the other's
    // option board, and when all that crossed it has arrived.
    void noteSettling();
    // The last message of `from` with the id handed to `to`, as an index of
    // the relay's deliveries, or -1.
    int lastDelivery(int to, int from, int msgId) const;
    bool behindItsRecord(int watcherId, int playerId, int otherId) const;
    bool fail(const QString& what);
    QString report() const;
    QString countsText() const;
};

void tst_MatchWalk::initTestCase()
{
    // The kept matches the first table may restore: the robots' saves.
    QVERIFY(restorepoints::saveAfterCard(restorepoints::NoneFitsOtherPlaysOn, 1).size() == kRecordSize);
}

void tst_MatchWalk::walk_data()
{
    QTest::addColumn<uint>("seedOfWalk");
    QTest::addColumn<int>("stepsOfWalk");
    // A long run's seeds and steps come from the environment. The suite
    // walks its own of 600 steps (some seconds under the sanitizers).
    QList<uint> seeds = seededwalk::seedsFrom(qEnvironmentVariable("ZAN_WALK_SEEDS"));
    if (seeds.isEmpty()) {
        for (uint s = 1; s <= kSpreadSeeds; ++s)
            seeds << s;
        for (uint s : kRoadSeeds)
            seeds << s;
    }
    const int count = qEnvironmentVariableIsSet("ZAN_WALK_STEPS") ? qEnvironmentVariableIntValue("ZAN_WALK_STEPS") : 600;
    for (uint s : qAsConst(seeds))
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s << count;
}

void tst_MatchWalk::walk()
{
    QFETCH(uint, seedOfWalk);
    QFETCH(int, stepsOfWalk);
    seed = seedOfWalk;
    stepLimit = stepsOfWalk;
    draws = std::make_unique<seededwalk::Draws>(seed);
    steps.clear();
    taken = 0;
    failure.clear();
    std::fill(std::begin(counts), std::end(counts), 0);
    depth = 0;
    sessions = 0;
    watchersBehind = 0;
    // The games read their options from the store: every walk starts from
    // the same ones.
    ZANSettings settings;
    settings.setAnyValue(QStringLiteral("OPTIONSSOUND"), false);
    settings.setAnyValue(QStringLiteral("OPTIONSKIBBERSCANSEE"), true);
    settings.setAnyValue(QStringLiteral("OPTIONSVIEWOWNPLAYON"), 1);
    settings.setAnyValue(QStringLiteral("OPTIONSVIEWOWNSHOWON"), 1);
    settings.setAnyValue(QStringLiteral("OPTIONSVIEWPLAYON"), true);
    settings.setAnyValue(QStringLiteral("OPTIONSDRAWBACKGROUNDS"), false);
    // The site keeps a match of the two from an earlier evening: a save of
    // either chair right after a card of the play.
    kept = restorepoints::saveAfterCard(int(seed % restorepoints::AfterCardCount), int(seed % 2) + 1);

    keepsMatches = true;
    openTable();
    while (failure.isEmpty() && taken < stepLimit)
        takeStep();
    const QString text = failure.isEmpty() ? QString() : report();
    closeTable();
    qInfo("walk of seed %u: %d steps at %d tables, a watcher behind its player's record at %d checks; %s", seed, taken,
          sessions, watchersBehind, qPrintable(countsText()));
    for (int k = 0; k < KindCount; ++k)
        runCounts[k] += counts[k];
    ++walks;
    if (!text.isEmpty())
        QFAIL(qPrintable(text));
}

void tst_MatchWalk::cleanupTestCase()
{
    // Every kind of step was taken in this run.
    std::copy(std::begin(runCounts), std::end(runCounts), std::begin(counts));
    qInfo("the run's steps in %d walks: %s", walks, qPrintable(countsText()));
    QStringList never;
    for (int k = 0; k < KindCount; ++k) {
        if (runCounts[k] == 0)
            never << QLatin1String(kindName(k));
    }
    const QString neverText = QStringLiteral("the run never drew: ") + never.join(QStringLiteral(", "));
    // A replay walks what its seeds walk: it is held to nothing more.
    if (walks < kSuiteSeeds) {
        if (!never.isEmpty())
            qInfo("a replay of %d walks, fewer than the suite's %d; %s", walks, kSuiteSeeds, qPrintable(neverText));
        return;
    }
    QVERIFY2(never.isEmpty(), qPrintable(neverText));
}

// ---------------------------------------------------------------- steps

void tst_MatchWalk::choose(QList<Choice>& list, int kind, const QString& who, int weight, std::function<QString()> run)
{
    // What the walk has not done yet comes up more often, so that every
    // kind is met within a walk.
    if (counts[kind] == 0)
        weight *= 3;
    list.append(Choice{kind, who, weight, std::move(run)});
}

void tst_MatchWalk::takeStep()
{
    QList<Choice> list = choices();
    int total = 0;
    for (const Choice& c : list)
        total += c.weight;
    if (total == 0) {
        fail(QStringLiteral("no step can be taken"));
        return;
    }
    int pick = draws->below(total);
    int i = 0;
    while (pick >= list.at(i).weight) {
        pick -= list.at(i).weight;
        ++i;
    }
    const Choice& c = list.at(i);
    const int number = ++taken;
    const QString indent(depth * 2, QLatin1Char(' '));
    steps << QString();
    const int at = steps.size() - 1;
    ++sessionSteps;
    // A step inside this one (in a box it opens) keeps this one's kind.
    const int outer = kindTaken;
    kindTaken = c.kind;
    const QString what = c.run();
    // Steps inside it may have drawn other kinds meanwhile.
    ++counts[kindTaken];
    steps[at] = QStringLiteral("%1 %2%3: %4").arg(number).arg(indent, c.who, QLatin1String(kindName(kindTaken)));
    if (!what.isEmpty())
        steps[at] += QStringLiteral(" - ") + what;
    kindTaken = outer;
    // A resignation this step made, before it reaches the other side.
    noteSettling();
    afterStep();
}

void tst_MatchWalk::afterStep()
{
    if (relay)
        relay->settle();
    readSite();
    check();
}

QList<Choice> tst_MatchWalk::choices()
{
    QList<Choice> list;
    const bool top = depth == 0;
    noteSettling();

    for (int chair : kChairs) {
        const Person& p = kPlayers[chair - 1];
        ZANGame* g = player(chair);
        if (!g) {
            choose(list, Sit, QLatin1String(p.nick), 12, [this, chair] { return sitDown(chair); });
            continue;
        }
        const QString who = QLatin1String(p.nick);
        const int id = p.id;
        if (!engaged.contains(id) && fetching.contains(id)) {
            // His own page of seeds is on its way, and the wait runs the
            // table: he clicks where he likes, Resign too.
            choose(list, FetchClick, who, 30, [this, g, id] {
                QList<Place> all = places(kPanelPlaces);
                all << kResignPlace << strayPlace(*g);
                return click(id, all.at(draws->below(all.size())));
            });
        } else if (!engaged.contains(id)) {
            choose(list, PhaseClick, who, 30, [this, g, id] { return click(id, phasePlace(*g, &kindTaken)); });
            choose(list, StrayClick, who, 2, [this, g, id] { return click(id, strayPlace(*g)); });
            choose(list, PanelClick, who, 2, [this, id] {
                return click(id, kPanelPlaces[draws->below(int(sizeof kPanelPlaces / sizeof kPanelPlaces[0]))]);
            });
            choose(list, Resign, who, 1, [this, id] { return click(id, kResignPlace); });
        }
        TestHost& h = *hostOf(id);
        if (h.runningTimers.contains(TIMER_MOVE))
            choose(list, MoveTimer, who, 4, [g] {
                g->OnTimerFired(TIMER_MOVE);
                return QStringLiteral("phase %1 now").arg(g->record.myPhase);
            });
        if (h.runningTimers.contains(TIMER_REDRAW))
            choose(list, RedrawTimer, who, 4, [g] {
                g->OnTimerFired(TIMER_REDRAW);
                return QString();
            });
        choose(list, ArrivalAgain, who, 1, [this, id] {
            relay->announceAgain(id);
            return QString();
        });
        Relay::Member* m = relay->member(id);
        if (!m->held)
            choose(list, Hold, who, 1, [this, id] {
                relay->hold(id);
                return QStringLiteral("what reaches him waits");
            });
        else if (!m->cut)
            choose(list, Release, who, settlingChair == chair ? 1 : 5, [this, id] {
                relay->release(id);
                return QString();
            });
        // The other's option board choices that crossed his resignation
        // reach him one item at a time while his line is slow (rather than
        // all at once as it is released), each settling the match again:
        // the table acts between two settlings, watchers come and go.
        if (m->held && !m->cut && settlingChair == chair && relay->waitingFor(id) > 0)
            choose(list, PassOne, who, 20, [this, id] {
                relay->passOne(id);
                return QStringLiteral("%1 more wait").arg(relay->waitingFor(id));
            });
        if (!m->cut)
            choose(list, Cut, who, 1, [this, id] {
                relay->cut(id);
                return QString();
            });
        else
            choose(list, Resume, who, 4, [this, id, chair] {
                relay->resume(id);
                // The line of a side that settles its match again comes back
                // slow: what crossed its resignation comes one item at a time.
                if (settlingChair != chair)
                    return QString();
                relay->hold(id);
                return QStringLiteral("slow: %1 items wait").arg(relay->waitingFor(id));
            });
    }

    // While a side settles its decided match again on each of the other's
    // option board choices, watchers come and go more often, between two
    // settlings too, and one who comes mostly watches that side.
    const int decider = settlingChair;
    const bool settling = decider != 0 && player(1) && player(2);
    const int watcherWeight = settling ? 12 : 2;
    for (const Person& w : kWatchers) {
        const QString who = QLatin1String(w.nick);
        const int id = w.id;
        if (!watching.contains(id)) {
            QList<int> seated;
            for (int chair : kChairs) {
                if (player(chair))
                    seated << chair;
            }
            if (!seated.isEmpty())
                choose(list, WatcherJoins, who, watcherWeight, [this, id, seated, settling, decider] {
                    const int chair = settling ? (draws->chance(3, 4) ? decider : 3 - decider)
                                               : seated.at(draws->below(seated.size()));
                    const Person& w2 = id == kWatchers[0].id ? kWatchers[0] : kWatchers[1];
                    relay->join(id, w2.nick, -chair);
                    watching.insert(id, chair);
                    return QStringLiteral("behind chair %1").arg(chair);
                });
            continue;
        }
        if (engaged.contains(id))
            continue;
        choose(list, WatcherLeaves, who, watcherWeight, [this, id] {
            readSite();
            relay->leave(id);
            watching.remove(id);
            return QString();
        });
        choose(list, WatcherClick, who, 2, [this, id] {
            QList<Place> all = places(kPanelPlaces) + places(kOptionPlaces) + places(kCutPlaces) + places(kShowPlaces)
                               + places(kOfferPlaces) + places(kDiscardPlaces);
            all << kResignPlace;
            return click(id, all.at(draws->below(all.size())));
        });
    }

    if (queryOut)
        choose(list, QueryKept, QStringLiteral("the site"), 3, [this] { return answerQuery(); });
    if (restoreOut)
        choose(list, RestoreMatch, QStringLiteral("the site"), 3, [this] { return answerRestore(); });

    if (top && engaged.isEmpty()) {
        const bool bothDecided = player(1) && player(2) && player(1)->record.matchOver && player(2)->record.matchOver;
        const bool stopped = bothDecided && player(1)->record.myPhase == PHS_STOPPED;
        int weight = sessionSteps > 60 ? 1 : 0;
        if (stopped || sessionSteps > 250)
            weight = 25;
        else if (bothDecided)
            weight = 4;
        // A side that still settles its match on what crossed its
        // resignation mostly takes it all before the players go.
        if (settlingChair && weight > 1)
            weight = 1;
        if (weight > 0)
            choose(list, LeaveTable, QStringLiteral("the players"), weight, [this] { return leaveTable(); });
    }
    return list;
}

// A box the game opened, or the page of seeds it fetches: the table runs
// on meanwhile, a few steps deep. Inside a box the member answers it and
// does nothing else; while his page is fetched he may click (mayAct).
void tst_MatchWalk::insideWait(int userId, const QString& what, bool mayAct)
{
    steps << QStringLiteral("   %1%2 %3").arg(QString(depth * 2, QLatin1Char(' ')), nameOf(userId), what);
    if (depth >= kDeepestBox || !failure.isEmpty())
        return;
    QHash<int, int>& waits = mayAct ? fetching : engaged;
    ++waits[userId];
    ++depth;
    const int inner = draws->below(4);
    for (int i = 0; i < inner && failure.isEmpty() && taken < stepLimit; ++i)
        takeStep();
    --depth;
    if (--waits[userId] == 0)
        waits.remove(userId);
}

bool tst_MatchWalk::answerBox(int userId, const BoxShown& box)
{
    insideWait(userId, QStringLiteral("sees the box \"%1\" / \"%2\"").arg(box.text, box.informative));
    if (box.kind != 3) {
        steps << QStringLiteral("   %1%2 answers OK").arg(QString(depth * 2, QLatin1Char(' ')), nameOf(userId));
        return false;
    }
    const bool restore = box.text.startsWith(QStringLiteral("Previous Game Found"));
    const int yesKind = restore ? RestoreYes : ResignYes;
    const int noKind = restore ? RestoreNo : ResignNo;
    int yesWeight = 1;
    int noWeight = 1;
    if (counts[yesKind] == 0)
        yesWeight *= 3;
    if (counts[noKind] == 0)
        noWeight *= 3;
    const bool yes = draws->below(yesWeight + noWeight) < yesWeight;
    ++counts[yes ? yesKind : noKind];
    steps << QStringLiteral("   %1%2 answers %3").arg(QString(depth * 2, QLatin1Char(' ')), nameOf(userId),
                                                       QLatin1String(yes ? "Yes" : "No"));
    return yes;
}

// ---------------------------------------------------------- the table

void tst_MatchWalk::openTable()
{
    ++sessions;
    sessionSteps = 0;
    relay = std::make_unique<Relay>(kTable, keepsMatches ? "rst" : nullptr);
    const uint table = uint(sessions);
    relay->prepareHost = [this, table](TestHost& host) {
        const int id = host.userId;
        quint32 state = seed * 2654435761u + table * 40503u + quint32(id);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
        host.answerBox = [this, id](const BoxShown& box) { return answerBox(id, box); };
        host.duringFetch = [this, id] { insideWait(id, QStringLiteral("fetches the page of seeds"), true); };
        host.onServerCommand = [this, id](const QString& command, const QByteArray& saved) {
            toSite(id, command, saved);
        };
        // What the canvas shows now: the controls a member can press.
        host.recordDraws = true;
        host.lastRepaintOnly = true;
    };
    relay->afterItem = [this] { noteDecisions(); };
    queryOut = restoreOut = false;
    settlingChair = 0;
    siteInbox.clear();
    unsentToSite.clear();
    std::fill(std::begin(decided), std::end(decided), 0);
    std::fill(std::begin(wasDecided), std::end(wasDecided), false);
    std::fill(std::begin(matchFrom), std::end(matchFrom), 0);
    results = finishedMatches = 0;
    engaged.clear();
    fetching.clear();
    watching.clear();
    steps << QStringLiteral("   table %1: %2").arg(sessions).arg(keepsMatches ? QStringLiteral("keeps matches")
                                                                             : QStringLiteral("keeps no matches"));
}

void tst_MatchWalk::closeTable()
{
    relay.reset();
}

QString tst_MatchWalk::sitDown(int chair)
{
    const Person& p = kPlayers[chair - 1];
    relay->join(p.id, p.nick, chair);
    return QStringLiteral("in chair %1").arg(chair);
}

QString tst_MatchWalk::leaveTable()
{
    // Whatever is on its way arrives; then everybody goes, and the next
    // two sit down at a new table.
    for (int id : relay->memberIds()) {
        if (relay->member(id)->cut)
            relay->resume(id);
        relay->release(id);
    }
    relay->settle();
    readSite();
    check();
    if (!failure.isEmpty())
        return QString();
    for (const Person& w : kWatchers) {
        if (watching.contains(w.id))
            relay->leave(w.id);
    }
    watching.clear();
    const int first = draws->below(2);
    relay->leave(kPlayers[first].id);
    relay->settle();
    readSite();
    relay->leave(kPlayers[1 - first].id);
    relay->settle();
    readSite();
    closeTable();
    keepsMatches = draws->chance(1, 2);
    openTable();
    return QStringLiteral("the next table %1").arg(keepsMatches ? QStringLiteral("keeps matches") : QStringLiteral("keeps none"));
}

ZANGame* tst_MatchWalk::player(int chair) const
{
    Relay::Member* m = relay ? relay->member(kPlayers[chair - 1].id) : nullptr;
    return m ? m->game.get() : nullptr;
}

TestHost* tst_MatchWalk::hostOf(int userId) const
{
    Relay::Member* m = relay ? relay->member(userId) : nullptr;
    return m ? m->host.get() : nullptr;
}

QString tst_MatchWalk::nameOf(int userId) const
{
    for (const Person& p : kPlayers) {
        if (p.id == userId)
            return QLatin1String(p.nick);
    }
    for (const Person& p : kWatchers) {
        if (p.id == userId)
            return QLatin1String(p.nick);
    }
    return QString::number(userId);
}

// ---------------------------------------------------------- the members

Place tst_MatchWalk::phasePlace(ZANGame& g, int* kind)
{
    const GameStateRecord& r = g.record;
    const auto any = [this](const QList<Place>& list) { return list.at(draws->below(list.size())); };
    const auto handPlace = [&g](int slot) {
        const robot::Point p = robot::handSlot(g, slot);
        return Place{p.x, p.y, "a card"};
    };
    const int n = std::min(int(r.myCardCount), 6);
    switch (r.myPhase) {
    case PHS_OPTIONS: {
        const QList<Place> all = places(kOptionPlaces);
        if (crossing() == 3 - g.ownChair()) {
            // The other side has decided the match (a resignation on its
            // way here): each choice settles it again there. The points of
            // a game (mostly) and the match's length go back and forth, so
            // that a standing comes back to one its watchers were sent.
            static const int picks[] = {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 6, 7, 12};
            const Place p = all.at(picks[draws->below(int(sizeof picks / sizeof picks[0]))]);
            if (QLatin1String(p.what) == QLatin1String("OK"))
                *kind = (r.optionFlags & OPT_MOVETIMER) ? OptionsTimerOn : OptionsTimerOff;
            return p;
        }
        // Mostly short matches (down before up, 61 points before 121), the
        // move timer often on.
        const int roll = draws->below(20);
        Place p = roll < 5    ? all.at(12)
                  : roll < 8  ? all.at(7)
                  : roll < 10 ? all.at(2)
                  : roll < 14 ? all.at(9 + draws->below(3))
                              : any(all);
        if (QLatin1String(p.what) == QLatin1String("OK"))
            *kind = (r.optionFlags & OPT_MOVETIMER) ? OptionsTimerOn : OptionsTimerOff;
        return p;
    }
    case PHS_CUT:
        return draws->chance(4, 5) ? kCutPlaces[0] : any(places(kCutPlaces));
    case PHS_CUTSHOWN:
    case PHS_CUTDONE:
        return draws->chance(4, 5) ? kCutPlaces[1] : any(places(kCutPlaces));
    case PHS_TIMEOUTOFFER: {
        const Place p = any(places(kOfferPlaces));
        if (p.x == kOfferPlaces[0].x && p.y == kOfferPlaces[0].y)
            *kind = TakeWin;
        else if (p.x == kOfferPlaces[1].x && p.y == kOfferPlaces[1].y)
            *kind = WaitOn;
        return p;
    }
    case PHS_DISCARD: {
        if (n == 0)
            return kDiscardPlaces[0];
        int selected = 0;
        for (int i = 0; i < n; ++i)
            selected += r.selected[i] ? 1 : 0;
        if (selected == 2 && draws->chance(3, 5))
            return kDiscardPlaces[0];
        if (draws->chance(1, 10))
            return kDiscardPlaces[0];
        QList<int> open;
        for (int i = 0; i < n; ++i) {
            if ((selected < 2) != bool(r.selected[i]))
                open << i;
        }
        return handPlace(open.isEmpty() ? draws->below(n) : open.at(draws->below(open.size())));
    }
    case PHS_PLAY: {
        if (n == 0)
            return Place{346, 370, "where the hand was"};
        for (int i = 0; i < n; ++i) {
            if (r.selected[i] && draws->chance(3, 4))
                return handPlace(i);
        }
        QList<int> fit;
        for (int i = 0; i < n; ++i) {
            if (ZANGame::CardMeld_CardPoints(r.myHand[i]) + r.peggingCount <= 31)
                fit << i;
        }
        if (!fit.isEmpty() && draws->chance(4, 5))
            return handPlace(fit.at(draws->below(fit.size())));
        return handPlace(draws->below(n));
    }
    case PHS_SHOW:
        return draws->chance(5, 6) ? kShowPlaces[0] : kShowPlaces[1];
    default:
        // Nothing to do in this phase: a click anywhere the game answers in
        // another.
        return strayPlace(g);
    }
}

Place tst_MatchWalk::strayPlace(ZANGame& g)
{
    QList<Place> all = places(kOptionPlaces) + places(kCutPlaces) + places(kOfferPlaces) + places(kDiscardPlaces)
                       + places(kShowPlaces);
    const int n = std::min(int(g.record.myCardCount), 6);
    for (int i = 0; i < n; ++i) {
        const robot::Point p = robot::handSlot(g, i);
        all << Place{p.x, p.y, "a card"};
    }
    return all.at(draws->below(all.size()));
}

QString tst_MatchWalk::click(int userId, const Place& p)
{
    Relay::Member* m = relay->member(userId);
    const int before = m->game->record.myPhase;
    m->game->MouseDown(p.x, p.y, 1);
    // The game may be gone: only a member's own leaving lets it go, and a
    // member inside a box does not leave.
    return QStringLiteral("%1 in phase %2").arg(placeText(p)).arg(before);
}

// ---------------------------------------------------------- the site

// What the players sent the site since the last look, in the order it
// reached the site: the match query and the restore it waits to answer,
// saves, cancels and decided matches for its store, and the results. A
// member whose line is cut has sent nothing yet.
void tst_MatchWalk::toSite(int userId, const QString& command, const QByteArray& saved)
{
    const Relay::Member* m = relay ? relay->member(userId) : nullptr;
    if (m && m->cut) {
        unsentToSite[userId].append(SiteItem{userId, command, saved});
        return;
    }
    // What waited for his line goes first.
    flushUnsent();
    siteInbox.append(SiteItem{userId, command, saved});
}

void tst_MatchWalk::flushUnsent()
{
    for (auto it = unsentToSite.begin(); it != unsentToSite.end();) {
        const Relay::Member* m = relay ? relay->member(it.key()) : nullptr;
        if (m && m->cut) {
            ++it;
            continue;
        }
        siteInbox += it.value();
        it = unsentToSite.erase(it);
    }
}

void tst_MatchWalk::readSite()
{
    flushUnsent();
    for (const SiteItem& item : qAsConst(siteInbox)) {
        const QString& c = item.command;
        if (c.startsWith(QLatin1String("MatchSave "))) {
            kept = item.saved;
        } else if (c.startsWith(QLatin1String("MatchCancel ")) || c.startsWith(QLatin1String("MatchComplete "))) {
            kept.clear();
        } else if (c.startsWith(QLatin1String("MatchFinished "))) {
            kept.clear();
            ++finishedMatches;
        } else if (c.startsWith(QLatin1String("MatchQuery "))) {
            queryOut = true;
        } else if (c.startsWith(QLatin1String("MatchRestore "))) {
            restoreOut = true;
        } else if (c.startsWith(QLatin1String("ReportResult Game Finished"))) {
            ++results;
        }
    }
    siteInbox.clear();
}

QString tst_MatchWalk::answerQuery()
{
    queryOut = false;
    // The site names the match it keeps, mostly; now and then its answer
    // and its store differ (the match went between the two).
    int weightKept = kept.isEmpty() ? 2 : 4;
    int weightNone = kept.isEmpty() ? 2 : 1;
    if (counts[QueryNone] == 0)
        weightNone *= 3;
    if (counts[QueryKept] == 0)
        weightKept *= 3;
    const bool named = draws->below(weightKept + weightNone) < weightKept;
    if (!named)
        kindTaken = QueryNone;
    relay->deliverTo(kPlayers[0].id, [named](ZANGame& g) {
        int ids[4] = {kPlayers[0].id, kPlayers[1].id, 5, 6};
        if (named)
            g.OnMatchQuery(g.ownUserId, 4, ids);
        else
            g.OnMatchQuery(g.ownUserId, 2, ids + 2);
    });
    return named ? QStringLiteral("the two's match and another") : QStringLiteral("another pair's match only");
}

QString tst_MatchWalk::answerRestore()
{
    restoreOut = false;
    const QByteArray block = kept;
    if (block.isEmpty())
        kindTaken = RestoreNone;
    // Both players take the match up, as the site hands it to every player
    // at the table.
    for (int chair : kChairs) {
        relay->deliverTo(kPlayers[chair - 1].id, [block](ZANGame& g) {
            int ids[2] = {kPlayers[0].id, kPlayers[1].id};
            QByteArray copy = block;
            g.OnMatchRestore(2, ids, 0, 0, copy.size(), copy.isEmpty() ? nullptr : copy.data());
        });
    }
    return block.isEmpty() ? QStringLiteral("nothing kept") : QStringLiteral("the kept match");
}

// ---------------------------------------------------------- the rules

bool tst_MatchWalk::quiet() const
{
    if (!relay || relay->pending() > 0 || !engaged.isEmpty() || !fetching.isEmpty())
        return false;
    for (int id : relay->memberIds()) {
        if (relay->member(id)->cut)
            return false;
    }
    return true;
}

QString tst_MatchWalk::liveOverDecided(const ZANGame& g) const
{
    const GameStateRecord& r = g.record;
    if ((r.matchOver || r.gameOver) && isLivePhase(r.myPhase))
        return QStringLiteral("%1 stands in phase %2 over a decided %3").arg(nameOf(g.ownUserId)).arg(r.myPhase)
            .arg(QLatin1String(r.matchOver ? "match" : "game"));
    return QString();
}

void tst_MatchWalk::noteDecisions()
{
    for (int chair : kChairs) {
        const ZANGame* g = player(chair);
        if (!g)
            continue;
        const bool now = g->record.matchOver;
        if (now && !wasDecided[chair - 1])
            ++decided[chair - 1];
        // The next match at the table has begun.
        if (!now && wasDecided[chair - 1])
            matchFrom[chair - 1] = hostOf(g->ownUserId)->messages.size();
        wasDecided[chair - 1] = now;
    }
}

void tst_MatchWalk::check()
{
    if (!failure.isEmpty() || !relay)
        return;
    for (int chair : kChairs) {
        ZANGame* g = player(chair);
        if (!g)
            continue;
        const QString live = liveOverDecided(*g);
        if (!live.isEmpty()) {
            fail(live);
            return;
        }
        const QString timer = timerFault(*g, *hostOf(g->ownUserId));
        if (!timer.isEmpty()) {
            fail(nameOf(g->ownUserId) + QStringLiteral(": ") + timer);
            return;
        }
    }
    noteDecisions();
    const Twice twice = reportedTwice();
    const int most = std::max(decided[0], decided[1]);
    if (results > most + twice.results || finishedMatches > most + twice.finished) {
        fail(QStringLiteral("the site has %1 results and %2 decided matches for %3 matches decided").arg(results).arg(finishedMatches).arg(most));
        return;
    }
    if (!quiet() || !player(1) || !player(2))
        return;
    const ZANGame& one = *player(1);
    const ZANGame& two = *player(2);
    if (one.record.matchOver != two.record.matchOver || decided[0] != decided[1]) {
        fail(QStringLiteral("decided on one side only: match over %1 and %2, matches decided %3 and %4")
                 .arg(one.record.matchOver).arg(two.record.matchOver).arg(decided[0]).arg(decided[1]));
        return;
    }
    if (results != decided[0] + twice.results || (keepsMatches && finishedMatches != decided[0] + twice.finished)) {
        fail(QStringLiteral("the site has %1 results and %2 decided matches for %3 matches decided")
                 .arg(results).arg(finishedMatches).arg(decided[0]));
        return;
    }
    QString fault = recordsDisagree();
    if (fault.isEmpty())
        fault = standsStill();
    if (fault.isEmpty())
        fault = watchersDisagree();
    if (!fault.isEmpty())
        fail(fault);
}

// Where the protocol lets the site hear of one match twice, each side
// reporting what it saw before it heard of what the other did:
// - resignations that crossed (each side resigned before it heard of the
//   other's): both resignations, each with its result and decided match;
// - a resignation that crossed the match's end: one side resigned before
//   it heard of the end its own last moves brought about at the other side
//   (a game won in the play or the show, the match with it), and the other
//   side had counted that end before the resignation reached it. Chair 1
//   reports a game's end that decides the match, and the winner its decided
//   match, beside the resigning side's reports. The other side's record
//   still shows the end it counted: a resignation stops the table, and no
//   deal clears the show.
// The players' games settle the match alike either way.
tst_MatchWalk::Twice tst_MatchWalk::reportedTwice() const
{
    Twice twice;
    if (!player(1) || !player(2))
        return twice;
    const bool resigned[2] = {!hostOf(kPlayers[0].id)->messagesWithId(MSG_RESIGNMATCH).isEmpty(),
                              !hostOf(kPlayers[1].id)->messagesWithId(MSG_RESIGNMATCH).isEmpty()};
    if (resigned[0] && resigned[1]) {
        twice.results = twice.finished = 1;
        return twice;
    }
    if (resigned[0] == resigned[1])
        return twice;
    const int stayer = resigned[0] ? 2 : 1;
    const GameStateRecord& r = player(stayer)->record;
    const QString end = QStringLiteral("AND the match");
    const bool stayerWon = lineList(r.showLinesA, r.showLineCountA).contains(end);
    const bool quitterWon = lineList(r.showLinesB, r.showLineCountB).contains(end);
    twice.results = stayer == 1 && (stayerWon || quitterWon) ? 1 : 0;
    twice.finished = stayerWon ? 1 : 0;
    return twice;
}

QList<int> tst_MatchWalk::resignedThisMatch() const
{
    QList<int> chairs;
    for (int chair : kChairs) {
        const QList<SentMessage>& sent = hostOf(kPlayers[chair - 1].id)->messages;
        for (int i = matchFrom[chair - 1]; i < sent.size(); ++i) {
            if (sent.at(i).msgId == MSG_RESIGNMATCH) {
                chairs << chair;
                break;
            }
        }
    }
    return chairs;
}

bool tst_MatchWalk::tookTimeOutWin(int chair) const
{
    const QList<SentMessage>& sent = hostOf(kPlayers[chair - 1].id)->messages;
    for (int i = matchFrom[chair - 1]; i < sent.size(); ++i) {
        if (sent.at(i).msgId == MSG_ACCEPT_TIMEOUT_RESIGN)
            return true;
    }
    return false;
}

// Whether a move of the other chair crossed the chair's resignation: the
// other sent it before the resignation reached it, and it reached the
// resigning chair after that chair had resigned, which takes no step of a
// decided match. The other side scored it; the resigning side never did.
// What moves no score (the options, the buttons, records for watchers, the
// cut, the deal, a resignation of its own) crosses harmlessly.
bool tst_MatchWalk::resignationCrossed(int chair) const
{
    const int resigner = kPlayers[chair - 1].id;
    const int other = kPlayers[2 - chair].id;
    const QList<Relay::Delivery>& all = relay->deliveries;
    const int reached = lastDelivery(other, resigner, MSG_RESIGNMATCH);
    if (reached < 0)
        return false;
    static const QSet<int> scoresNothing{MSG_BUTTONS,      MSG_SENDINGGS,      MSG_UPDATEVIEWCARDS,
                                         MSG_OPTIONS,      MSG_TIMER,          MSG_POINTS,
                                         MSG_MAXMATCH,     MSG_MATCHCANCEL,    MSG_RESIGNMATCH,
                                         MSG_DECKCOUNT,    MSG_SENDINGMYCARDS, MSG_DRAWED,
                                         MSG_NEWMATCH,     MSG_PLAYSOUND,      MSG_DOINGOPTIONS,
                                         MSG_DRAWCARD,     MSG_CARDDRAWN,      MSG_CARDDRAWNCONTINUE,
                                         MSG_DOINGCRIB,    MSG_SENDINGFIRSTDEAL, MSG_RESETCARDDRAWNCONTINUE,
                                         MSG_OFFER_TIMEOUT, MSG_REJECT_TIMEOUT_RESIGN};
    for (int i = all.at(reached).sentAfter; i < all.size(); ++i) {
        const Relay::Delivery& d = all.at(i);
        if (d.from == other && d.to == resigner && d.sentAfter <= reached && !scoresNothing.contains(d.msgId))
            return true;
    }
    return false;
}

QString tst_MatchWalk::recordsDisagree() const
{
    const ZANGame& a = *player(1);
    const ZANGame& b = *player(2);
    const auto differ = [&](const char* what, int slotA, int slotB) -> QString {
        if (a.getrealscore(slotA) == b.getrealscore(slotB))
            return QString();
        return QStringLiteral("%1: %2 at chair 1, %3 at chair 2").arg(QLatin1String(what)).arg(a.getrealscore(slotA))
            .arg(b.getrealscore(slotB));
    };
    // Every score slot, as both sides know it. After a resignation the
    // winner's game points are the points of a game on both; the others
    // differ only where a move of the other side crossed a resignation (the
    // side that scored it holds it, the side that had resigned never took
    // it), and where a side took the win of the other's time-out: its game
    // points and back peg moved on its own side only.
    bool crossed = false;
    bool resigned = false;
    if (a.record.matchOver && b.record.matchOver) {
        for (int chair : resignedThisMatch()) {
            resigned = true;
            crossed = crossed || resignationCrossed(chair);
        }
    }
    const int winner = a.getrealscore(SCORE_OWN_MATCH) >= a.getrealscore(SCORE_MATCH_TARGET) ? 1 : 2;
    bool known[2];
    bool backKnown[2];
    for (int chair : kChairs) {
        const bool alike = !crossed && !tookTimeOutWin(chair);
        known[chair - 1] = !resigned || winner == chair || alike;
        backKnown[chair - 1] = !resigned || alike;
    }
    QString f;
    if (known[0])
        f = differ("chair 1's score", SCORE_OWN, SCORE_OPPONENT);
    if (f.isEmpty() && known[1])
        f = differ("chair 2's score", SCORE_OPPONENT, SCORE_OWN);
    if (f.isEmpty() && backKnown[0])
        f = differ("chair 1's back peg", SCORE_OWN_BACK, SCORE_OPPONENT_BACK);
    if (f.isEmpty() && backKnown[1])
        f = differ("chair 2's back peg", SCORE_OPPONENT_BACK, SCORE_OWN_BACK);
    if (f.isEmpty())
        f = differ("chair 1's match points", SCORE_OWN_MATCH, SCORE_OPPONENT_MATCH);
    if (f.isEmpty())
        f = differ("chair 2's match points", SCORE_OPPONENT_MATCH, SCORE_OWN_MATCH);
    if (f.isEmpty())
        f = differ("the match's length", SCORE_MATCH_TARGET, SCORE_MATCH_TARGET);
    if (!f.isEmpty())
        return QStringLiteral("the records differ: ") + f;
    const bool dealing = inDeal(a.record.myPhase) && inDeal(b.record.myPhase);
    if (dealing && a.record.opponentIsDealer + b.record.opponentIsDealer != 1)
        return QStringLiteral("the records differ on who deals: %1 and %2").arg(a.record.opponentIsDealer)
            .arg(b.record.opponentIsDealer);
    if ((dealing || (a.record.matchOver && b.record.matchOver)) && a.record.pointsToWin != b.record.pointsToWin)
        return QStringLiteral("the records differ on the points of a game: %1 and %2").arg(a.record.pointsToWin)
            .arg(b.record.pointsToWin);
    return QString();
}

QString tst_MatchWalk::standsStill() const
{
    const ZANGame& one = *player(1);
    const ZANGame& two = *player(2);
    if (one.record.matchOver && two.record.matchOver)
        return QString();
    if (queryOut || restoreOut)
        return QString();
    QStringList shown;
    for (const ZANGame* g : {&one, &two}) {
        const GameStateRecord& r = g->record;
        const TestHost& host = *hostOf(g->ownUserId);
        // A member moves the match only by what his canvas shows him: the
        // option board, the cut, Send to Crib with the cards to give, a card
        // that fits in his turn, the next deal, the time-out question.
        const QList<controls::Control> controls = controls::shown(*g, host);
        if (controls::moveShown(*g, controls))
            return QString();
        QStringList names;
        for (const controls::Control& c : controls)
            names << controls::name(c.kind);
        shown << QStringLiteral("%1 shows %2").arg(nameOf(g->ownUserId),
                                                   names.isEmpty() ? QStringLiteral("nothing to press") : names.join(QStringLiteral(", ")));
        // A move timer that times the side out when it runs out.
        if (host.runningTimers.contains(TIMER_MOVE) && r.myPhase == PHS_PLAY && r.turnPending
            && (r.optionFlags & OPT_MOVETIMER) && !r.gameOver && !r.matchOver && !g->timeoutOffered)
            return QString();
        // A notice over the table goes with the repaint two seconds on.
        if (host.runningTimers.contains(TIMER_REDRAW))
            return QString();
    }
    return QStringLiteral("the table stands still: %1, match over %2 and %3; %4").arg(phasesOf(one, two))
        .arg(one.record.matchOver).arg(two.record.matchOver).arg(shown.join(QStringLiteral("; ")));
}

// Whether the watcher's last whole record from its player leaves out a
// move of the other player that the watcher took before it: the player sent
// the record before it took that move, its line being slower than the
// watcher's. The watcher replays the other's moves on the record it holds,
// and whole records win: the player's next one puts it right, and until
// then the watcher is only close.
int tst_MatchWalk::lastDelivery(int to, int from, int msgId) const
{
    const QList<Relay::Delivery>& all = relay->deliveries;
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).to == to && all.at(i).from == from && all.at(i).msgId == msgId)
            return i;
    }
    return -1;
}

bool tst_MatchWalk::behindItsRecord(int watcherId, int playerId, int otherId) const
{
    const QList<Relay::Delivery>& all = relay->deliveries;
    const int last = lastDelivery(watcherId, playerId, MSG_SENDINGGS);
    if (last < 0)
        return true;
    // A watcher follows none of the time-out's messages: a record sent
    // while its player stood in the interlude holds it there until the
    // next one.
    const QList<SentMessage> sent = relay->host(playerId).messagesWithId(MSG_SENDINGGS);
    for (int i = sent.size() - 1; i >= 0; --i) {
        if (sent.at(i).toUser != -1 && sent.at(i).toUser != watcherId)
            continue;
        const auto* r = reinterpret_cast<const GameStateRecord*>(sent.at(i).data.constData());
        if (sent.at(i).data.size() == kRecordSize && (r->myPhase == PHS_STOPPED || r->myPhase == PHS_TIMEOUTOFFER)
            && !r->matchOver)
            return true;
        break;
    }
    QHash<int, int> atPlayer;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).to == playerId)
            atPlayer.insert(all.at(i).sent, i);
    }
    for (int i = 0; i < last; ++i) {
        if (all.at(i).to != watcherId || all.at(i).from != otherId)
            continue;
        if (atPlayer.value(all.at(i).sent, all.size()) >= all.at(last).sentAfter)
            return true;
    }
    return false;
}

QString tst_MatchWalk::watchersDisagree()
{
    int checked = 0;
    int compared = 0;
    for (auto it = watching.cbegin(); it != watching.cend(); ++it) {
        const int id = it.key();
        ZANGame* p = player(it.value());
        if (!p)
            continue;
        const ZANGame& w = relay->game(id);
        // A decided match gets no later record: the watcher shows its
        // player's decision and scores as they stand, whatever it met on
        // the way.
        const bool decided = p->record.matchOver;
        ZANGame* other = player(3 - it.value());
        const bool behind = other && behindItsRecord(id, p->ownUserId, other->ownUserId);
        if (behind && !decided) {
            ++watchersBehind;
            continue;
        }
        QString f = standingFault(w, *p);
        if (f.isEmpty() && !behind)
            f = watcherFault(*relay, id, p->ownUserId, checked);
        if (f.isEmpty() && !behind)
            f = playFault(w, *p, compared);
        if (!f.isEmpty())
            return QStringLiteral("%1 behind chair %2: %3").arg(nameOf(id)).arg(it.value()).arg(f);
    }
    return QString();
}

int tst_MatchWalk::crossing() const
{
    const ZANGame* one = player(1);
    const ZANGame* two = player(2);
    if (!one || !two || one->record.matchOver == two->record.matchOver)
        return 0;
    return one->record.matchOver ? 1 : 2;
}

void tst_MatchWalk::noteSettling()
{
    const int decider = crossing();
    if (decider && player(3 - decider)->record.myPhase == PHS_OPTIONS) {
        settlingChair = decider;
        return;
    }
    if (!settlingChair)
        return;
    const int id = kPlayers[settlingChair - 1].id;
    const Relay::Member* m = relay->member(id);
    if (!m || !m->game || !m->game->record.matchOver || (!decider && relay->waitingFor(id) == 0 && !m->cut))
        settlingChair = 0;
}

bool tst_MatchWalk::fail(const QString& what)
{
    if (failure.isEmpty())
        failure = QStringLiteral("after step %1: %2").arg(taken).arg(what);
    return false;
}

QString tst_MatchWalk::countsText() const
{
    QStringList parts;
    for (int k = 0; k < KindCount; ++k)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(kindName(k))).arg(counts[k]);
    return parts.join(QStringLiteral(", "));
}

QString tst_MatchWalk::report() const
{
    QString text = seededwalk::failedWalk("ZAN_WALK", seed, stepLimit, failure, steps);
    text += QStringLiteral("the table then:\n");
    if (relay) {
        for (int id : relay->memberIds()) {
            const ZANGame& g = relay->game(id);
            const GameStateRecord& r = g.record;
            QStringList scores;
            for (int slot = 0; slot <= 6; ++slot)
                scores << QString::number(g.getrealscore(slot));
            text += QStringLiteral("  %1 (seat %2): phases %3/%4, game over %5, match over %6, scores %7, %8 points a game\n")
                        .arg(nameOf(id)).arg(g.ownSeat).arg(r.myPhase).arg(r.opponentPhase).arg(r.gameOver)
                        .arg(r.matchOver).arg(scores.join(QLatin1Char(' '))).arg(r.pointsToWin);
        }
    }
    return text;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_MatchWalk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matchwalk.moc"
