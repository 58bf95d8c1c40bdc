#pragma once

// What one side's view of a match holds, line by line, for comparing a
// view before a save with the view its restore gives.

#include "zangame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
