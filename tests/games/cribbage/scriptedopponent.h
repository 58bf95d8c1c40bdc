#pragma once

// A scripted cribbage opponent for the chair-2 seat, written apart from the
// module: it knows the game messages only by their wire numbers and the
// record only by the byte offsets the dealer's record has, and it keeps
// its own account of the deal (its cards, the count, the goes, the scores of
// both sides) by the rules of the game. It answers every message as the
// other client of a match does: it cuts, continues, discards, lays cards
// (any that fits), says go, ends runs and the hand, scores the show, asks
// for the next deal and deals when its turn comes. Where the other client
// decides for both (who leads the next run), it checks the decision by its
// own account and reports a difference in lastProblem. It also takes up a
// match it saved in the play, as the server hands the record back.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <random>

class ScriptedOpponent
{
public:
    struct Message
    {
        int msgId;
        int value;
        QByteArray data;
    };

    explicit ScriptedOpponent(quint32 seed);

    // Every message the opponent sends to the table, in order.
    std::function<void(const Message&)> send;

    // Chooses the card to give to the crib or to lay among those it may;
    // unset, the choice is random.
    std::function<int(const QList<int>& cards)> choose;

    // A message from the module's player.
    void receive(int msgId, int value, const QByteArray& data);

    // Takes up a saved match from the record this side saved right after
    // laying a card in the play (the whole record, as the server hands it
    // back): its account of the deal from the record's fields, and it waits
    // for the other side's answer. Any other record is a problem.
    void takeUp(const QByteArray& record);

    // Its account, seen from its own side.
    int ownScore = 0;
    int otherScore = 0;
    int ownMatchPoints = 0;
    int otherMatchPoints = 0;
    int matchTarget = 1;
    int pointsToWin = 121;
    int count = 0;
    int starter = 0;
    bool gameOver = false;
    bool matchOver = false;
    int deals = 0;
    int gamesEnded = 0;
    QString lastProblem; // a message that came when the script did not expect it

private:
    enum class Step
    {
        Options,
        Cut,
        Discard,
        Play,
        Show,
        Idle,
    };
    Step step = Step::Options;
    std::mt19937 rng;

    QList<int> hand;         // cards still in hand
    QList<int> keptHand;     // the four kept for the show
    QList<int> otherKept;    // the other side's four (from its card messages)
    QList<int> otherHand;    // the other side's cards still in hand
    QList<int> crib;
    QList<int> run;          // cards of the current run of the play
    bool iDeal = false;
    int myCut = 0;
    int otherCut = 0;
    bool myContinue = false;
    bool otherContinue = false;
    bool discarded = false;
    bool otherDiscarded = false;
    bool myGo = false;
    bool otherGo = false;
    bool lastWasMine = false;
    bool askedNextDeal = false;
    bool otherAskedNextDeal = false;
    int flags = 0;
    QByteArray deck; // 52 card bytes in dealing order
    int deckPosition = 0;

    void out(int msgId, int value, const QByteArray& data = QByteArray());
    int pick(const QList<int>& cards);
    void cut();
    void tryStartDiscard();
    void discard();
    void startPlay();
    void layCard();
    void afterOtherMove();
    void endRun(bool handOver);
    void score(bool mine, int points);
    void pegCard(bool mine, int card);
    void show();
    void requestNextDeal();
    void nextDeal();
    void deal();
    QByteArray handBytes() const;
};
