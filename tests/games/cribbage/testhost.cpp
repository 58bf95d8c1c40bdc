/*
 * Stores what a game asks of its host in lists a test can read, and answers from values the test
 * has set. A drawing call goes first to the attached painter, then into the record, and with paint
 * set some are also drawn on the host's own canvas, in the colour, pen and font that earlier calls
 * left behind. Game messages pass on to the relay when there is one; match and report requests
 * become command texts handed to a callback. setGameSize must come before painting, since it makes
 * the canvas.
 */
#include "testhost.h"

#include <QPainter>

#include "relay.h"
#include "tarrowgame.h"

TestHost::TestHost()
{
    // A fixed linear congruential sequence: repeatable, and not a shuffle a
    // test could mistake for a scripted one.
    random = [state = quint32(12345)]() mutable {
        // Unsigned arithmetic wraps at 2^32, which is the modulus of the sequence. From 12345 the
        // first number is 87628868, the same for each new host.
        state = state * 1664525u + 1013904223u;
        return state;
    };
}

void TestHost::scriptRandom(const QList<quint32>& values)
{
    m_script = values;
    m_scriptPos = 0;
    // The source reads the script through this, so the host must stay where it is while the source
    // is in use. A script of 5 and 9 gives 5, 9, 0, 0 and so on.
    random = [this]() { return m_scriptPos < m_script.size() ? m_script.at(m_scriptPos++) : 0u; };
}

QList<SentMessage> TestHost::messagesWithId(int msgId) const
{
    QList<SentMessage> list;
    for (const SentMessage& m : messages) {
        if (m.msgId == msgId)
            list.append(m);
    }
    return list;
}

QStringList TestHost::commandsWith(const QString& prefix) const
{
    QStringList list;
    for (const QString& c : serverCommands) {
        if (c.startsWith(prefix))
            list.append(c);
    }
    return list;
}

void TestHost::setGameSize(TarrowGame& g, int width, int height)
{
    if (painter)
        painter->setGameSize(g, width, height);
    gameSizes.append(qMakePair(width, height));
    // Made whether or not paint is set, so painting can be switched on later. A further call
    // discards what was painted and puts colour, pen and font back to these starting values.
    canvas = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    foreground = Qt::red;
    penWidth = 3;
    font = QFont(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
}

void TestHost::note(const char* op, QVector<int> args, const QString& text, const QPixmap* picture)
{
    // Counted before the recording test, so drawCalls grows even when nothing is recorded.
    ++drawCalls;
    if (!recordDraws)
        return;
    // The background starts a repaint of the whole canvas.
    if (lastRepaintOnly && qstrcmp(op, "background") == 0)
        draws.clear();
    // Copies of a pixmap share its cache key until one is changed, so a test can tell which
    // picture was drawn by comparing keys; 0 stands for a call without a picture.
    draws.append(DrawCall{QString::fromLatin1(op), std::move(args), text, picture ? picture->cacheKey() : 0,
                          picture ? picture->size() : QSize()});
}

void TestHost::command(const QString& text, const QByteArray& saved)
{
    // Listed before the callback runs, so the callback already finds the command at the end of the
    // list.
    serverCommands.append(text);
    if (onServerCommand)
        onServerCommand(text, saved);
}

namespace {
// Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor fromBgr(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
} // namespace

void TestHost::setBackgroundColor(TarrowGame& g, int colour)
{
    if (painter)
        painter->setBackgroundColor(g, colour);
    note("background", {colour});
}

void TestHost::setForegroundColor(TarrowGame& g, int colour)
{
    if (painter)
        painter->setForegroundColor(g, colour);
    note("foreground", {colour});
    foreground = fromBgr(colour);
}

void TestHost::setPenSize(TarrowGame& g, int width)
{
    if (painter)
        painter->setPenSize(g, width);
    note("pen", {width});
    penWidth = width;
}

void TestHost::setFont(TarrowGame& g, const QString& family, int pixelSize, bool bold, bool italic, bool underline)
{
    if (painter)
        painter->setFont(g, family, pixelSize, bold, italic, underline);
    note("font", {pixelSize, bold, italic, underline}, family);
    font = QFont(family);
    font.setPixelSize(pixelSize);
    // On the weight scale of 0 to 99, 75 is QFont's bold and 50 its normal.
    font.setWeight(bold ? 75 : 50);
    font.setItalic(italic);
    font.setUnderline(underline);
}

void TestHost::drawLine(TarrowGame& g, int x1, int y1, int x2, int y2)
{
    if (painter)
        painter->drawLine(g, x1, y1, x2, y2);
    note("line", {x1, y1, x2, y2});
}

void TestHost::drawRectangle(TarrowGame& g, int x, int y, int width, int height)
{
    if (painter)
        painter->drawRectangle(g, x, y, width, height);
    note("rect", {x, y, width, height});
    // The call has been noted by now, so the record is complete without painting. The canvas is
    // null until setGameSize has run.
    if (!paint || canvas.isNull())
        return;
    QPainter p(&canvas);
    p.setPen(QPen(foreground, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // QRect's corners are inclusive, hence the -1. The pen straddles the outline: a width of 10
    // with a pen of 3 marks 13 points across.
    p.drawRect(QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1)));
}

void TestHost::fillRectangle(TarrowGame& g, int x, int y, int width, int height)
{
    if (painter)
        painter->fillRectangle(g, x, y, width, height);
    note("fill", {x, y, width, height});
    if (!paint || canvas.isNull())
        return;
    QPainter p(&canvas);
    // The pen outlines the filled area too, so the fill reaches past the given rectangle by the
    // pen's share.
    p.setPen(QPen(foreground, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(foreground);
    p.drawRect(QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1)));
}

void TestHost::drawString(TarrowGame& g, const QString& text, int x, int y, int width)
{
    if (painter)
        painter->drawString(g, text, x, y, width);
    note("text", {x, y, width}, text);
    if (!paint || canvas.isNull())
        return;
    QPainter p(&canvas);
    p.setPen(foreground);
    p.setFont(font);
    // drawText takes the baseline here, not the top of the letters: y = 20 puts the baseline at
    // 30.
    p.drawText(x, y + 10, text);
}

void TestHost::drawStringCentered(TarrowGame& g, const QString& text, int x, int y, int width)
{
    if (painter)
        painter->drawStringCentered(g, text, x, y, width);
    note("centred", {x, y, width}, text);
    if (!paint || canvas.isNull())
        return;
    QPainter p(&canvas);
    p.setPen(foreground);
    p.setFont(font);
    // The text is centred both ways in a box 50 rows high around the given y: for y = 100 the box
    // runs from row 68 to row 117.
    p.drawText(QRect(QPoint(x, y - 32), QPoint(x + width - 1, y + 17)), Qt::AlignCenter, text);
}

void TestHost::drawPic(TarrowGame& g, const QPixmap& picture, int x, int y)
{
    if (painter)
        painter->drawPic(g, picture, x, y);
    note("pic", {x, y}, QString(), &picture);
    if (!paint || canvas.isNull() || picture.isNull())
        return;
    QPainter p(&canvas);
    p.drawPixmap(x, y, picture);
}

void TestHost::startTimer(TarrowGame&, unsigned int timerId, unsigned int interval)
{
    timerCalls.append(qMakePair(timerId, interval));
    // An interval of 0 stops the timer. Starting a running one replaces its interval, while
    // timerCalls keeps both calls and the stops.
    if (interval == 0)
        runningTimers.remove(timerId);
    else
        runningTimers.insert(timerId, interval);
}

void TestHost::addChat(TarrowGame&, const QString& sender, const QString& text)
{
    chatLines.append(sender + QStringLiteral(": ") + text);
}

void TestHost::sendGameMsg(TarrowGame&, int msgId, int value, const QByteArray& data)
{
    // Recorded before it is posted, so the list already holds the message if delivery leads to
    // further ones. Without a relay it is only recorded.
    messages.append(SentMessage{-1, msgId, value, data});
    if (relay)
        relay->post(userId, -1, msgId, value, data);
}

void TestHost::sendGameMsg2(TarrowGame&, int toUser, int msgId, int value, const QByteArray& data)
{
    messages.append(SentMessage{toUser, msgId, value, data});
    if (relay)
        relay->post(userId, toUser, msgId, value, data);
}

bool TestHost::msgBox(TarrowGame&, const QString& informative, const QString& text, int kind)
{
    // The message count is taken as the box opens, so a test can tell which messages went out
    // before the question and which followed it.
    boxes.append(BoxShown{informative, text, kind, int(messages.size())});
    if (answerBox) {
        // A copy: boxes opened meanwhile may move the list.
        const BoxShown shown = boxes.last();
        return answerBox(shown);
    }
    // Reached only without answerBox, which leaves the queued answers untouched.
    return boxAnswers.isEmpty() ? false : boxAnswers.dequeue();
}

namespace {
// Joins without spaces, so that a list stays one word of the command: 12 and 7 become "12,7", and
// an empty list an empty text.
QString idText(const QVector<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

QString placeText(const QVector<short>& places)
{
    QStringList parts;
    for (short p : places)
        parts.append(QString::number(p));
    return parts.join(QLatin1Char(','));
}
} // namespace

void TestHost::matchQuery(TarrowGame&, int value)
{
    command(QStringLiteral("MatchQuery %1").arg(value));
}

void TestHost::matchStart(TarrowGame&, const QVector<int>& ids, short value)
{
    command(QStringLiteral("MatchStart %1 %2").arg(idText(ids)).arg(value));
}

void TestHost::matchSave(TarrowGame&, const QVector<int>& ids, short value, const QByteArray& data)
{
    // Both records are stored before command runs, so its callback can read them. The command text
    // carries only the record's size; the bytes travel as the second argument.
    lastSaved = data;
    saves.append(data);
    command(QStringLiteral("MatchSave %1 %2 %3").arg(idText(ids)).arg(value).arg(data.size()), data);
}

void TestHost::matchRestore(TarrowGame&, const QVector<int>& ids)
{
    command(QStringLiteral("MatchRestore %1").arg(idText(ids)));
}

void TestHost::matchCancel(TarrowGame&, const QVector<int>& ids)
{
    command(QStringLiteral("MatchCancel %1").arg(idText(ids)));
}

void TestHost::matchComplete(TarrowGame&, const QVector<int>& ids, const QVector<short>& places)
{
    command(QStringLiteral("MatchComplete %1 %2").arg(idText(ids), placeText(places)));
}

void TestHost::matchFinished(TarrowGame&, const QVector<int>& ids, const QVector<short>& places, short value)
{
    // The two-text arg fills %1 and %2 together, and the chained one then takes the marker left,
    // %3. Ids 12 and 7 with places 1 and 2 and value 3 give "MatchFinished 12,7 1,2 3".
    command(QStringLiteral("MatchFinished %1 %2 %3").arg(idText(ids), placeText(places)).arg(value));
}

void TestHost::reportScore(TarrowGame&, const QByteArray& text)
{
    // The server reads the report's text as the wire's Latin-1.
    command(QStringLiteral("ReportScore ") + QString::fromLatin1(text));
}

void TestHost::reportResult(TarrowGame&, const QByteArray& text)
{
    command(QStringLiteral("ReportResult ") + QString::fromLatin1(text));
}

QByteArray TestHost::playerNick(TarrowGame&, int id)
{
    // Names are known only through the relay; a host without one answers with an empty name.
    return relay ? relay->nickOf(id) : QByteArray();
}

TarrowGame* TestHost::gameForTable(int)
{
    // The table number is ignored: the one game the test has set, or null, answers for any table.
    return game;
}

QByteArray TestHost::fetchUrl(TarrowGame&, const QString& url)
{
    fetched.append(url);
    if (duringFetch)
        duringFetch();
    // Read after duringFetch has run, so a body the callback sets is the one this fetch returns.
    return urlBody;
}
