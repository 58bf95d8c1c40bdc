#pragma once

// What one side's view of a match holds, line by line, for comparing a
// view before a save with the view its restore gives; and what the two
// seated sides, and a watcher and its player, must agree on once every
// message has arrived.

#include "relay.h"
#include "testhost.h"
#include "zangame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

inline QByteArray bytes(const void* p, int n)
{
    return QByteArray(static_cast<const char*>(p), n);
}

// What one side's view holds of a deal, for comparing a view with its
// restore.
// The show hands and the own crib pair belong to the play and the show;
// before the play they hold a former deal's.
inline QStringList view(const ZANGame& g)
{
    const GameStateRecord& r = g.record;
    const bool played = r.myPhase >= PHS_PLAY;
    QStringList v;
    v << QStringLiteral("phases %1 %2").arg(r.myPhase).arg(r.opponentPhase);
    for (int slot = 0; slot <= 6; ++slot)
        v << QStringLiteral("score %1 = %2").arg(slot).arg(g.getrealscore(slot));
    v << QStringLiteral("hand ") + bytes(r.myHand, r.myCardCount).toHex();
    v << QStringLiteral("other hand ") + bytes(r.opponentHand, r.opponentCardCount).toHex();
    if (played)
        v << QStringLiteral("show hands ") + bytes(r.myShowHand, r.myShowCount).toHex() + ' '
                 + bytes(r.opponentShowHand, r.opponentShowCount).toHex();
    v << QStringLiteral("pile ") + bytes(r.peggingPile, 8).toHex() + ' ' + bytes(r.pileByOwn, 8).toHex() + ' '
             + bytes(r.pileByOpponent, 8).toHex();
    // The start card turned or to be turned: a side whose hand is down to
    // four turns it in its view (and in what it saves) at its next repaint,
    // so a save from that side carries it before the other side's view does.
    int start = r.starterCard;
    if (start == 0 && r.deckPosition >= 1 && r.deckPosition <= 52)
        start = r.deck[r.deckPosition - 1];
    // The count belongs to the play: in the show the side that took the
    // last card has cleared it and the other has not.
    const bool inShow = r.myPhase == PHS_SHOW || r.myPhase == PHS_SHOWDONE;
    v << QStringLiteral("count %1 start %2 run %3").arg(inShow ? 0 : r.peggingCount).arg(start).arg(r.peggingStart);
    v << QStringLiteral("crib ") + bytes(r.crib, 4).toHex() + QStringLiteral(" %1").arg(r.cribCount);
    if (played)
        v << QStringLiteral("own crib pair ") + bytes(r.myCribPair, 2).toHex();
    v << QStringLiteral("deck ") + bytes(r.deck, 52).toHex() + QStringLiteral(" %1 %2").arg(r.deckCount).arg(r.deckPosition);
    // The last card's seat is by chair and kept as the saver had it.
    v << QStringLiteral("dealer %1").arg(r.opponentIsDealer);
    v << QStringLiteral("goes %1 %2 next %3 %4").arg(r.myGo).arg(r.opponentGo).arg(r.myNextDealReady).arg(r.opponentNextDealReady);
    v << QStringLiteral("cut %1 %2").arg(r.myCutCard).arg(r.opponentCutCard);
    v << QStringLiteral("over %1 %2").arg(r.gameOver).arg(r.matchOver);
    v << QStringLiteral("options %1 %2 %3").arg(r.optionFlags).arg(r.pointsToWin).arg(r.moveTimerMinutes);
    auto lines = [](const char (*l)[kLineSize], int n) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QString::fromLatin1(l[i]);
        return out.join(QLatin1Char('|'));
    };
    v << QStringLiteral("pegs ") + lines(r.myPegLines, r.myPegLineCount) + QStringLiteral(" / ")
             + lines(r.opponentPegLines, r.opponentPegLineCount);
    v << QStringLiteral("show A ") + lines(r.showLinesA, r.showLineCountA);
    v << QStringLiteral("show B ") + lines(r.showLinesB, r.showLineCountB);
    v << QStringLiteral("show C ") + lines(r.showLinesC, r.showLineCountC);
    return v;
}


// How a watcher's game differs from its player's: the phases, the end of
// game and match, the score slots, then the record byte for byte; empty
// when they are alike.
inline QString watcherDifference(const ZANGame& watcher, const ZANGame& player)
{
    const GameStateRecord& w = watcher.record;
    const GameStateRecord& p = player.record;
    const auto differs = [](const QString& what, const QString& x, const QString& y) {
        return QStringLiteral("%1: the watcher's %2, its player's %3").arg(what, x, y);
    };
    const auto pair = [](int x, int y) { return QStringLiteral("%1/%2").arg(x).arg(y); };
    if (w.myPhase != p.myPhase || w.opponentPhase != p.opponentPhase)
        return differs(QStringLiteral("phases"), pair(w.myPhase, w.opponentPhase), pair(p.myPhase, p.opponentPhase));
    if (w.gameOver != p.gameOver || w.matchOver != p.matchOver)
        return differs(QStringLiteral("game/match over"), pair(w.gameOver, w.matchOver), pair(p.gameOver, p.matchOver));
    for (int slot = 0; slot <= 6; ++slot) {
        if (watcher.getrealscore(slot) != player.getrealscore(slot))
            return differs(QStringLiteral("score slot %1").arg(slot), QString::number(watcher.getrealscore(slot)),
                           QString::number(player.getrealscore(slot)));
    }
    const QByteArray wb = bytes(&w, kRecordSize);
    const QByteArray pb = bytes(&p, kRecordSize);
    for (int i = 0; i < kRecordSize; ++i) {
        if (wb.at(i) != pb.at(i))
            return differs(QStringLiteral("record byte %1").arg(i), QString::number(uchar(wb.at(i))),
                           QString::number(uchar(pb.at(i))));
    }
    return QString();
}

// A list of text lines as its count says.
inline QStringList lineList(const char (*lines)[kLineSize], int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromUtf8(lines[i]);
    return list;
}

// The phase words of the two seated games, for a failure's message.
inline QString phasesOf(const ZANGame& one, const ZANGame& two)
{
    return QStringLiteral("phases %1/%2 and %3/%4")
        .arg(one.record.myPhase)
        .arg(one.record.opponentPhase)
        .arg(two.record.myPhase)
        .arg(two.record.opponentPhase);
}

// Every score slot as the two sides hold it, each from its own chair: each
// side's game points, back peg and match points, and the match's length;
// empty when they agree.
inline QString scoreDisagreement(const ZANGame& a, const ZANGame& b)
{
    auto differs = [](const char* what, qint64 x, qint64 y) {
        return QStringLiteral("%1: %2 vs %3").arg(QLatin1String(what)).arg(x).arg(y);
    };
    if (a.getrealscore(SCORE_OWN) != b.getrealscore(SCORE_OPPONENT))
        return differs("score of chair 1", a.getrealscore(SCORE_OWN), b.getrealscore(SCORE_OPPONENT));
    if (a.getrealscore(SCORE_OPPONENT) != b.getrealscore(SCORE_OWN))
        return differs("score of chair 2", a.getrealscore(SCORE_OPPONENT), b.getrealscore(SCORE_OWN));
    if (a.getrealscore(SCORE_OWN_BACK) != b.getrealscore(SCORE_OPPONENT_BACK))
        return differs("back peg of chair 1", a.getrealscore(SCORE_OWN_BACK), b.getrealscore(SCORE_OPPONENT_BACK));
    if (a.getrealscore(SCORE_OPPONENT_BACK) != b.getrealscore(SCORE_OWN_BACK))
        return differs("back peg of chair 2", a.getrealscore(SCORE_OPPONENT_BACK), b.getrealscore(SCORE_OWN_BACK));
    if (a.getrealscore(SCORE_OWN_MATCH) != b.getrealscore(SCORE_OPPONENT_MATCH))
        return differs("match points of chair 1", a.getrealscore(SCORE_OWN_MATCH), b.getrealscore(SCORE_OPPONENT_MATCH));
    if (a.getrealscore(SCORE_OPPONENT_MATCH) != b.getrealscore(SCORE_OWN_MATCH))
        return differs("match points of chair 2", a.getrealscore(SCORE_OPPONENT_MATCH), b.getrealscore(SCORE_OWN_MATCH));
    if (a.getrealscore(SCORE_MATCH_TARGET) != b.getrealscore(SCORE_MATCH_TARGET))
        return differs("match target", a.getrealscore(SCORE_MATCH_TARGET), b.getrealscore(SCORE_MATCH_TARGET));
    return QString();
}

// What both sides must agree on once every message has arrived; empty when
// they do.
inline QString disagreement(const ZANGame& a, const ZANGame& b)
{
    const GameStateRecord& ra = a.record;
    const GameStateRecord& rb = b.record;
    auto differs = [](const char* what, qint64 x, qint64 y) {
        return QStringLiteral("%1: %2 vs %3").arg(QLatin1String(what)).arg(x).arg(y);
    };
    const QString scores = scoreDisagreement(a, b);
    if (!scores.isEmpty())
        return scores;
    if (bytes(ra.deck, 52) != bytes(rb.deck, 52))
        return QStringLiteral("deck");
    if (bytes(ra.peggingPile, 8) != bytes(rb.peggingPile, 8))
        return QStringLiteral("pile");
    if (bytes(ra.pileByOwn, 8) != bytes(rb.pileByOpponent, 8) || bytes(ra.pileByOpponent, 8) != bytes(rb.pileByOwn, 8))
        return QStringLiteral("who laid the pile");
    const bool inPlay = (ra.myPhase == PHS_PLAY || ra.myPhase == PHS_PLAYWAIT) && !ra.gameOver;
    if (inPlay && ra.peggingCount != rb.peggingCount)
        return differs("count", ra.peggingCount, rb.peggingCount);
    if (bytes(ra.crib, 4) != bytes(rb.crib, 4) || ra.cribCount != rb.cribCount)
        return QStringLiteral("crib");
    // A side whose hand is down to four shows the start card before the
    // other has discarded; the other then turns the same card.
    const auto turned = [](const GameStateRecord& r) -> int {
        return r.deckPosition >= 1 && r.deckPosition <= 52 ? r.deck[r.deckPosition - 1] : -1;
    };
    if (ra.starterCard && rb.starterCard && ra.starterCard != rb.starterCard)
        return differs("start card", ra.starterCard, rb.starterCard);
    if (ra.starterCard && !rb.starterCard && ra.starterCard != turned(rb))
        return differs("start card to come", ra.starterCard, turned(rb));
    if (rb.starterCard && !ra.starterCard && rb.starterCard != turned(ra))
        return differs("start card to come", turned(ra), rb.starterCard);
    if (ra.myCardCount != rb.opponentCardCount || rb.myCardCount != ra.opponentCardCount)
        return QStringLiteral("card counts");
    if (bytes(ra.myHand, ra.myCardCount) != bytes(rb.opponentHand, ra.myCardCount)
        || bytes(rb.myHand, rb.myCardCount) != bytes(ra.opponentHand, rb.myCardCount))
        return QStringLiteral("hands");
    if (ra.gameOver != rb.gameOver || ra.matchOver != rb.matchOver)
        return QStringLiteral("game or match over");
    if (ra.pointsToWin != rb.pointsToWin)
        return differs("points to win", ra.pointsToWin, rb.pointsToWin);
    const bool inMatch = ra.myPhase >= PHS_CUT && rb.myPhase >= PHS_CUT;
    if (inMatch && ra.optionFlags != rb.optionFlags)
        return differs("options", ra.optionFlags, rb.optionFlags);
    if (inMatch && ra.myCutCard != 0 && rb.myCutCard != 0 && ra.opponentIsDealer + rb.opponentIsDealer != 1)
        return QStringLiteral("dealer");
    // Phases mirror each other, except where only one side has moved on:
    // a next-deal click in the show is not tracked by the other side.
    if (inMatch && ra.myPhase != PHS_SHOWDONE && rb.myPhase != PHS_SHOWDONE) {
        if (ra.myPhase != rb.opponentPhase || ra.opponentPhase != rb.myPhase)
            return QStringLiteral("phases %1/%2 vs %3/%4").arg(ra.myPhase).arg(ra.opponentPhase).arg(rb.myPhase).arg(rb.opponentPhase);
    }
    const QStringList notes[2][2] = {{lineList(ra.myPegLines, ra.myPegLineCount), lineList(rb.opponentPegLines, rb.opponentPegLineCount)},
                                     {lineList(ra.opponentPegLines, ra.opponentPegLineCount), lineList(rb.myPegLines, rb.myPegLineCount)}};
    for (int chair = 0; chair < 2; ++chair) {
        if (notes[chair][0] != notes[chair][1])
            return QStringLiteral("pegging notes of chair %1: [%2] vs [%3]")
                .arg(chair + 1)
                .arg(notes[chair][0].join(QLatin1Char('|')), notes[chair][1].join(QLatin1Char('|')));
    }
    if (inPlay && (ra.myGo != rb.opponentGo || ra.opponentGo != rb.myGo))
        return QStringLiteral("goes %1 %2 vs %3 %4").arg(ra.myGo).arg(ra.opponentGo).arg(rb.myGo).arg(rb.opponentGo);
    return QString();
}

// The move timer runs only while its side is on move in the play.
inline QString timerFault(const ZANGame& g, const TestHost& host)
{
    if (!host.runningTimers.contains(TIMER_MOVE))
        return QString();
    if (g.record.myPhase == PHS_PLAY && g.record.turnPending == 1 && !g.record.gameOver)
        return QString();
    return QStringLiteral("move timer running in phase %1 (turn %2, game over %3)")
        .arg(g.record.myPhase)
        .arg(g.record.turnPending)
        .arg(g.record.gameOver);
}

// The record a watcher holds once it has taken `sent` whole and drawn it:
// the same bytes, but for the headers ("...'s Plays") its own drawing writes,
// by its own option to show the points of the play, into a play list the
// record leaves empty. Such a header fills the list's first line (the text,
// then zeros) and counts it; the player's line holds what its last deal
// left there, as the deal clears only a line's first byte.
inline QByteArray asDrawnByWatcher(const GameStateRecord& sent, const GameStateRecord& watcher)
{
    GameStateRecord c = sent;
    const auto header = [](char (*lines)[kLineSize], uint8_t& count, const char (*drawn)[kLineSize], uint8_t drawnCount) {
        const QByteArray text(drawn[0], int(qstrnlen(drawn[0], kLineSize)));
        if (count != 0 || drawnCount != 1 || !text.endsWith("'s Plays"))
            return;
        std::memset(lines[0], 0, kLineSize);
        std::memcpy(lines[0], text.constData(), size_t(text.size()));
        count = 1;
    };
    header(c.myPegLines, c.myPegLineCount, watcher.myPegLines, watcher.myPegLineCount);
    header(c.opponentPegLines, c.opponentPegLineCount, watcher.opponentPegLines, watcher.opponentPegLineCount);
    return bytes(&c, kRecordSize);
}

// A watcher whose last message is a whole record from its player holds the
// record the player sent it (the player's own at that moment, but for the
// play lists' headers its own drawing wrote), with the score slots it
// carries; `checked` counts the records compared.
inline QString watcherFault(Relay& relay, int watcherId, int playerId, int& checked)
{
    const QList<Relay::Delivery>& all = relay.deliveries;
    for (int i = all.size() - 1; i >= 0; --i) {
        if (all.at(i).to != watcherId)
            continue;
        if (all.at(i).msgId != MSG_SENDINGGS || all.at(i).from != playerId)
            return QString();
        break;
    }
    // The last record the player sent to the table or to this watcher.
    const QList<SentMessage> sent = relay.host(playerId).messagesWithId(MSG_SENDINGGS);
    const SentMessage* last = nullptr;
    for (const SentMessage& m : sent) {
        if (m.toUser == -1 || m.toUser == watcherId)
            last = &m;
    }
    if (!last)
        return QString();
    const ZANGame& w = relay.game(watcherId);
    if (last->data.size() != kRecordSize)
        return QStringLiteral("the player sent a record of %1 bytes").arg(last->data.size());
    const auto* r = reinterpret_cast<const GameStateRecord*>(last->data.constData());
    const QByteArray held = bytes(&w.record, kRecordSize);
    const QByteArray sentDrawn = asDrawnByWatcher(*r, w.record);
    for (int i = 0; i < kRecordSize; ++i) {
        if (held.at(i) != sentDrawn.at(i))
            return QStringLiteral("the watcher's record is not the one its player sent: byte %1 is %2, its player's %3")
                .arg(i)
                .arg(uchar(held.at(i)))
                .arg(uchar(sentDrawn.at(i)));
    }
    const int expected[7] = {r->scoreBytes[1], r->scoreBytes[3], r->scoreBytes[0], r->scoreBytes[2],
                             r->scoreBytes[5], r->scoreBytes[4], r->matchTargetByte};
    for (int slot = 0; slot <= 6; ++slot) {
        if (w.getrealscore(slot) != expected[slot])
            return QStringLiteral("the watcher's score slot %1 differs").arg(slot);
    }
    ++checked;
    return QString();
}

// A watcher shows its player's standing as the player holds it now: the
// decision, both sides' game points and back pegs and both match points;
// once the match is decided, the match's length and the points of a game
// too (before that a watcher learns them only with its player's next
// record, as it follows none of the option board's messages).
inline QString standingFault(const ZANGame& w, const ZANGame& p)
{
    if (w.record.matchOver != p.record.matchOver)
        return QStringLiteral("the watcher's match over %1, its player's %2").arg(w.record.matchOver).arg(p.record.matchOver);
    static const char* const names[7] = {"the other side's game points", "the other side's back peg",
                                         "the own game points",          "the own back peg",
                                         "the other side's match points", "the own match points",
                                         "the match's length"};
    const int last = p.record.matchOver ? SCORE_MATCH_TARGET : SCORE_OWN_MATCH;
    for (int slot = SCORE_OPPONENT; slot <= last; ++slot) {
        if (w.getrealscore(slot) != p.getrealscore(slot))
            return QStringLiteral("the watcher's %1 %2, its player's %3")
                .arg(QLatin1String(names[slot]))
                .arg(w.getrealscore(slot))
                .arg(p.getrealscore(slot));
    }
    if (p.record.matchOver && w.record.pointsToWin != p.record.pointsToWin)
        return QStringLiteral("the watcher's points of a game %1, its player's %2").arg(w.record.pointsToWin)
            .arg(p.record.pointsToWin);
    return QString();
}

// In the play a watcher shows what its player shows: the phase, the count,
// the pile, the scores of both sides, the play's notes and the goes, after
// every settled exchange.
inline QString playFault(const ZANGame& w, const ZANGame& p, int& compared)
{
    const GameStateRecord& rp = p.record;
    if (rp.myPhase != PHS_PLAY && rp.myPhase != PHS_PLAYWAIT)
        return QString();
    ++compared;
    const GameStateRecord& rw = w.record;
    if (rw.myPhase != rp.myPhase)
        return QStringLiteral("the watcher's phase %1, its player's %2").arg(rw.myPhase).arg(rp.myPhase);
    if (rw.peggingCount != rp.peggingCount)
        return QStringLiteral("the watcher's count %1, its player's %2").arg(rw.peggingCount).arg(rp.peggingCount);
    if (bytes(rw.peggingPile, 8) != bytes(rp.peggingPile, 8) || rw.peggingStart != rp.peggingStart)
        return QStringLiteral("the watcher's pile differs from its player's");
    for (int slot = SCORE_OPPONENT; slot <= SCORE_OWN_BACK; ++slot) {
        if (w.getrealscore(slot) != p.getrealscore(slot))
            return QStringLiteral("the watcher's score slot %1 is %2, its player's %3")
                .arg(slot)
                .arg(w.getrealscore(slot))
                .arg(p.getrealscore(slot));
    }
    // The header of a list ("...'s Plays") is written by a client that
    // shows the points of the play, by its own option: only the notes are
    // alike.
    const auto notesOf = [](const char (*lines)[kLineSize], int count) {
        QStringList list = lineList(lines, count);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const QString& line) { return line.endsWith(QLatin1String("'s Plays")); }),
                   list.end());
        return list;
    };
    const QStringList notes[2][2] = {{notesOf(rw.myPegLines, rw.myPegLineCount), notesOf(rp.myPegLines, rp.myPegLineCount)},
                                     {notesOf(rw.opponentPegLines, rw.opponentPegLineCount),
                                      notesOf(rp.opponentPegLines, rp.opponentPegLineCount)}};
    for (int side = 0; side < 2; ++side) {
        if (notes[side][0] != notes[side][1])
            return QStringLiteral("the watcher's %1 notes [%2], its player's [%3]")
                .arg(QLatin1String(side == 0 ? "own" : "other side's"))
                .arg(notes[side][0].join(QLatin1Char('|')))
                .arg(notes[side][1].join(QLatin1Char('|')));
    }
    if (rw.myGo != rp.myGo || rw.opponentGo != rp.opponentGo)
        return QStringLiteral("the watcher's goes %1 %2, its player's %3 %4")
            .arg(rw.myGo)
            .arg(rw.opponentGo)
            .arg(rp.myGo)
            .arg(rp.opponentGo);
    return QString();
}

// Whether a saved block is the dealer's save of a deal it has just dealt:
// a whole record saved under the dealer's nick, as the dealer, in the
// discard, with six cards in each side's hand. Empty when it is, else what
// it holds instead. Should the other side's line go before its hand
// comes, this is what the store gives back.
inline QString dealtByDealer(const QByteArray& save, const QByteArray& dealerNick)
{
    if (save.size() != kRecordSize)
        return QStringLiteral("a save of %1 bytes, not a record").arg(save.size());
    GameStateRecord r;
    std::memcpy(&r, save.constData(), kRecordSize);
    const QByteArray saver(r.saverNick, int(qstrnlen(r.saverNick, sizeof r.saverNick)));
    if (saver != dealerNick)
        return QStringLiteral("saved by %1, not the dealer %2").arg(QLatin1String(saver), QLatin1String(dealerNick));
    if (r.opponentIsDealer != 0)
        return QStringLiteral("saved by %1 as the side that does not deal").arg(QLatin1String(saver));
    if (r.myPhase != PHS_DISCARD)
        return QStringLiteral("saved in phase %1, not the discard").arg(r.myPhase);
    const QByteArray own = bytes(r.myHand, 6);
    const QByteArray other = bytes(r.opponentHand, 6);
    if (r.myCardCount != 6 || r.opponentCardCount != 6 || own.contains(char(kNoCard)) || other.contains(char(kNoCard)))
        return QStringLiteral("hands of %1 and %2 cards: %3 and %4")
            .arg(r.myCardCount)
            .arg(r.opponentCardCount)
            .arg(QLatin1String(bytes(r.myHand, std::min<int>(r.myCardCount, kHandSlots)).toHex()),
                 QLatin1String(bytes(r.opponentHand, std::min<int>(r.opponentCardCount, kHandSlots)).toHex()));
    return QString();
}
