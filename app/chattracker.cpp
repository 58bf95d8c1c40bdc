/*
 * Keeps the private chats of one client window and draws their lines into the single chat box they
 * share. A line enters at addChat, which opens the chat if needed and hands over to
 * writeRegularChat; that adds plain text to the transcript and, if the chat is on show, draws the
 * line piece by piece at the end of the box. Items, tree rows and transcripts are separate tables
 * under the same key, so a chat that changes its key must move in all of them. setBaseParent has
 * to come first, since opening and drawing do nothing without a window. buildChatLine is a path of
 * its own that returns rich text and touches no chat.
 */
#include "chattracker.h"

#include "qt_clientwindow.h"
#include "zan_wirewords.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimeZone>

#include <algorithm>

QString chatTextEscaped(const QString& text)
{
    return QString(text).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// pos marks the end of what is already written. In "hi :) you" a hit at 3 with length 2 appends
// "hi " and the picture, moves pos to 5, and the tail " you" follows after the loop.
QString chatTextWithEmoticons(const QString& text, const EmoticonSearch& find)
{
    QString result;
    int pos = 0;
    for (;;) {
        int position = 0;
        int length = 0;
        const int icon = find(text, pos, &position, &length);
        // Never go back and never stand still, whatever the table holds.
        if (icon < 0 || length <= 0 || position < pos || position + length > text.size())
            break;
        if (position > pos)
            result += chatTextEscaped(text.mid(pos, position - pos));
        pos = position + length;
        result += icon > 0 ? QStringLiteral("<img src=\"qrc:/%1.png\" width=\"24\" />").arg(icon)
                           : QStringLiteral("<img src=\"qrc:/empty.png\" width=\"24\" />");
    }
    if (pos < text.size())
        result += chatTextEscaped(text.mid(pos));
    return result;
}

namespace {

const char kZone[] = "America/Los_Angeles";
const char kDelimiter[] = ":/ico_Nick_Delimiter.png";

// Draws the file onto a transparent canvas first, so keyOutMagenta gets an image with an alpha
// channel whatever format the file has. A picture that cannot be loaded gives a null image.
QImage keyedPicture(const QString& path)
{
    const QImage picture(path);
    if (picture.isNull())
        return QImage();
    QImage canvas(picture.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return keyOutMagenta(canvas);
}

// Lower case one code unit at a time: positions found in the lowered text
// must be positions in the original, and full case mapping can change the
// length (U+0130 lowers to two units).
QString lowerSameLength(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered)
        c = c.toLower();
    return lowered;
}

} // namespace

// ---- ChatWindowItem ----

ChatWindowItem::ChatWindowItem(const QString& name, const PlayerItem& first, ChatIndexType key)
    : name(name)
    , key(key)
{
    // The item keeps its own copy, under the id cast to int. Ids from 2147483648 up become
    // negative keys, so lookups need the same cast.
    participants.insert(int(first.userId), new PlayerItem(first));
}

ChatWindowItem::~ChatWindowItem()
{
    qDeleteAll(participants);
}

QList<PlayerItem*> ChatWindowItem::orderedParticipants() const
{
    QList<int> ids = participants.keys();
    // Comparing as unsigned undoes the cast of the keys: id 4294967295 is stored as -1 and must
    // come after 5, not before it.
    std::sort(ids.begin(), ids.end(), [](int a, int b) { return uint32_t(a) < uint32_t(b); });
    QList<PlayerItem*> ordered;
    for (int id : qAsConst(ids))
        ordered.append(participants.value(id));
    return ordered;
}

// ---- ChatTracker ----

ChatTracker::ChatTracker() = default;

ChatTracker::~ChatTracker()
{
    // Rows belong to the tree; the items and their records are ours.
    qDeleteAll(chats);
}

// Looks only for a one-to-one chat (kind 0); a conversation the player takes part in is not found.
// The answer for "none" is the (0, 0) key.
ChatIndexType ChatTracker::openChatExists(PlayerItem* player) const
{
    if (!player)
        return ChatIndexType();
    const ChatIndexType key(player->userId, 0);
    return chats.contains(key) ? key : ChatIndexType();
}

// If the key is already open, the chat is only brought to the front and the player's record is
// ignored.
void ChatTracker::openNewChatWindow(PlayerItem player, ChatIndexType key)
{
    // (0, 0) stands for "no chat" everywhere; a chat under it could never be
    // told apart from none.
    if (!window || key.isNone())
        return;
    if (!chats.contains(key)) {
        // The item must be in the table before showChat runs, which would otherwise take the key
        // for unknown and disable the input line.
        chats.insert(key, new ChatWindowItem(player.name, player, key));
        addOnlineChatItem(key, player);
    }
    showChat(key);
    window->friendsTree.hide();
    window->chatInputLine.setFocus();
}

void ChatTracker::addOnlineChatItem(ChatIndexType key, PlayerItem player)
{
    if (!window)
        return;
    // One row per chat: a row already standing for the key goes first.
    if (QTTreeWidgetItem* old = treeRows.take(key))
        window->chatTree.removeFromChatTree(old);
    QTTreeWidgetItem* row = window->chatTree.addOnlineChatItem(&player);
    // If the tree was emptied behind our back, a new row can reuse a freed
    // row's address; the stale entry must not end up removing it.
    for (auto it = treeRows.begin(); it != treeRows.end();) {
        if (it.value() == row)
            it = treeRows.erase(it);
        else
            ++it;
    }
    treeRows.insert(key, row);
}

// Makes the key the current chat and brings the box, title and input line in step with it. A key
// without an open chat blanks the view and stops typing; endChat relies on this.
void ChatTracker::showChat(ChatIndexType key)
{
    if (!window)
        return;
    ZANChatBoxEdit& box = window->chatBox;
    ChatWindowItem* item = chats.value(key);
    if (!item) {
        currentChat = key;
        window->chatTitleLabel.setText(QString(""), window->chatTitleLabel.font().pointSize());
        window->chatInputLine.Disable();
        box.clear();
        box.setEnabled(false);
        return;
    }
    // The box is reloaded only on a change of chat. Transcripts are plain, so a chat returned to
    // shows no stamps, pictures or colours, while a call for the chat already on show keeps its
    // drawn lines and refreshes the title.
    if (key != currentChat) {
        currentChat = key;
        // Read before the title is rebuilt below, so a newly opened chat gives the name it was
        // created with.
        currentChatName = item->name;
        box.clear();
        // Transcripts hold what members typed: inserted as text, never parsed.
        QTextCursor cursor = endCursor();
        cursor.insertText(transcripts.value(key));
    }
    // Each name brings its own leading space: one participant gives "Chat: Ann", two give
    // "Conversation: Ann, Bob".
    QString title = item->participants.size() < 2 ? QStringLiteral("Chat:") : QStringLiteral("Conversation:");
    QStringList names;
    for (const PlayerItem* participant : item->orderedParticipants())
        names.append(QLatin1Char(' ') + participant->name);
    title += names.join(QLatin1Char(','));
    // The title replaces the stored name, so a name set through updateChatName lasts until the
    // chat is next shown.
    item->name = title;
    window->chatTitleLabel.setText(title, window->chatTitleLabel.font().pointSize());
    window->chatInputLine.Enable();
    box.setEnabled(true);
}

// Closes the chat of the key, or the current one for (0, 0). The transcript stays, so a chat
// opened later under the same key begins with the old text. The view is blanked even if another
// chat was on show.
void ChatTracker::endChat(ChatIndexType key)
{
    if (!window)
        return;
    if (key.isNone())
        key = currentChat;
    if (ChatWindowItem* item = chats.take(key)) {
        window->chatTree.removeFromChatTree(treeRows.take(key));
        delete item;
    }
    showChat(ChatIndexType());
    window->friendsTree.show();
    window->chatTree.hide();
}

void ChatTracker::clearChats()
{
    // Works on a copy of the keys, because endChat removes entries from the table during the loop.
    const QList<ChatIndexType> keys = chats.keys();
    for (const ChatIndexType& key : keys)
        endChat(key);
}

// Returns true only when the line opened a chat, which then is also the one on show. False covers
// both a line for a chat already open and a line dropped for want of a window or a current chat.
bool ChatTracker::addChat(ChatIndexType key, int userId, QString name, QString message, unsigned int color,
                          unsigned short iconNumber, long time)
{
    if (!window)
        return false;
    if (key.isNone()) {
        if (currentChat.isNone())
            return false;
        key = currentChat;
    }
    bool opened = false;
    if (!chats.contains(key)) {
        // A record from the friends list is preferred; otherwise one is made from the name and
        // icon that came with the line.
        const PlayerItem* known = window->friendsTree.FindPlayerId(userId);
        if (known && known->userId != 0) {
            openNewChatWindow(*known, key);
        } else {
            PlayerItem stranger(uint32_t(userId), "", "", 0, 0, 0, iconNumber, 0);
            // The name is already text; a detour through the local 8-bit
            // encoding would make it depend on the machine's locale.
            stranger.name = name;
            openNewChatWindow(stranger, key);
        }
        showChat(key);
        opened = true;
    }
    // The chat must be open by now, because writeRegularChat drops lines for keys it does not
    // find. Opening has already loaded the old transcript, so the new line is not shown twice.
    writeRegularChat(key, userId, name, message, color, iconNumber, time);
    return opened;
}

// Blank lines inside the text survive, those at either end do not: "\n a \n\n b \n" becomes
// "a\n\nb".
QString ChatTracker::cleanMessage(const QString& message)
{
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString ChatTracker::generateChatLine(QString name, QString text)
{
    return name + QLatin1Char('>') + text;
}

// The box gets the message as received and the transcript the cleaned form, so spacing can change
// when a chat is reloaded.
void ChatTracker::writeRegularChat(ChatIndexType key, int, QString name, QString message, unsigned int color,
                                   unsigned short iconNumber, long time)
{
    if (!window)
        return;
    const QFont sample = window->getSampleFont();
    font = sample;
    // A font sized in pixels reports -1 points and counts as 12. Lines are drawn at twice the
    // size: 9 gives 18, -1 gives 24. The result stays in the member that getFont returns.
    const int sampleSize = sample.pointSize() > 0 ? sample.pointSize() : 12;
    font.setPointSize(2 * sampleSize);
    ZANChatBoxEdit& box = window->chatBox;
    box.setFontFamily(font.family());
    box.setFontPointSize(font.pointSize());
    // Red is the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    const QColor colour(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    box.setTextColor(colour);

    if (key.isNone())
        key = currentChat;
    if (!chats.contains(key))
        return;
    // Appended before the test for the current chat, so a line for a chat in the background is
    // kept and appears when showChat loads it.
    transcripts[key] += generateChatLine(name, cleanMessage(message)) + QLatin1Char('\n');
    if (key != currentChat)
        return;
    window->chatInputLine.Enable();
    box.setEnabled(true);
    // Each call appends at the end of the document, so their order is the order on the line.
    // writeUserMessage must be last, as it writes the line break.
    writeChatDelimeter(key);
    writeTimeStamp(key, QString(), font, time);
    writePlayerIcon(key, iconNumber, font.pointSize());
    writeUserName(key, name, font.pointSize());
    writeUserMessage(key, message, font, colour);
}

QTextCursor ChatTracker::endCursor() const
{
    // Always the end of the text: the member may have moved the box's own
    // cursor by selecting, and a line must never land inside older ones.
    QTextCursor cursor(window->chatBox.document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

void ChatTracker::insertPicture(QTextCursor& cursor, const QImage& image, const QString& name) const
{
    QTextDocument* document = window->chatBox.document();
    // Registered under the same name the format carries, which is how the document finds the image
    // when it draws.
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor.insertImage(format);
}

void ChatTracker::writeChatDelimeter(ChatIndexType)
{
    if (!window)
        return;
    const QImage delimiter = generateStartingChatImage();
    if (delimiter.isNull())
        return;
    QTextCursor cursor = endCursor();
    insertPicture(cursor, delimiter, QString::fromLatin1(kDelimiter));
}

void ChatTracker::writeTimeStamp(ChatIndexType, QString, QFont font, long time)
{
    if (!window)
        return;
    const QString stamp = formatDateTime(time, window->chatOptions);
    if (stamp.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamily(font.family());
    format.setFontPointSize(font.pointSize());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.setForeground(Qt::black);
    QTextCursor cursor = endCursor();
    cursor.insertText(stamp, format);
}

// Both spaces go in even without a picture, so the name still stands apart from what comes before
// it.
void ChatTracker::writePlayerIcon(ChatIndexType, int iconNumber, int)
{
    if (!window)
        return;
    QTextCursor cursor = endCursor();
    cursor.insertText(QStringLiteral(" "));
    const QImage picture = getIconImage(iconNumber, true);
    if (!picture.isNull())
        insertPicture(cursor, picture, QStringLiteral(":/%1.png").arg(iconNumber));
    cursor.insertText(QStringLiteral(" "));
}

// An empty name shows as "Dovrane" in the box but stays empty in the transcript, as with the entry
// line from addToConvo.
void ChatTracker::writeUserName(ChatIndexType, QString name, int pointSize)
{
    if (!window)
        return;
    QTextCharFormat format;
    format.setFontFamily(window->getSampleFont().family());
    format.setFontPointSize(pointSize > 0 ? pointSize : 1);
    format.setForeground(Qt::black);
    format.setFontItalic(false);
    format.setFontWeight(50);
    QTextCursor cursor = endCursor();
    cursor.insertText(name.isEmpty() ? QStringLiteral("Dovrane") : name, format);
    cursor.insertText(QStringLiteral(">"), format);
}

// p marks the end of what is already inserted. In "a :) b" the code is found at 2 with length 2:
// "a " goes in as text, then the picture, p becomes 4 and " b" follows after the loop. With the
// option off, p stays 0 and the text goes in whole.
void ChatTracker::writeUserMessage(ChatIndexType, QString text, QFont font, QColor colour)
{
    if (!window)
        return;
    QTextCharFormat format;
    format.setFontFamily(font.family());
    format.setFontPointSize(font.pointSize() > 0 ? font.pointSize() : 1);
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    format.setForeground(colour);
    QTextCursor cursor = endCursor();
    // Only pictures of the emoticon walk become objects in the text; every
    // character the member typed is inserted as text.
    int p = 0;
    if (window->chatOptions & ZAN_ChatOption::Emoticons) {
        for (;;) {
            int position = 0;
            int length = 0;
            const int icon = FindNextEmot(text, p, &position, &length, window);
            // Never go back and never stand still, whatever the table holds.
            if (icon < 0 || length <= 0 || position < p || position + length > text.size())
                break;
            if (position > p)
                cursor.insertText(text.mid(p, position - p), format);
            const QImage picture = getIconImage(icon, true);
            if (picture.isNull())
                cursor.insertText(text.mid(position, length), format); // no picture: keep the code
            else
                insertPicture(cursor, picture, QStringLiteral(":/%1.png").arg(icon));
            p = position + length;
        }
    }
    if (p < text.size())
        cursor.insertText(text.mid(p), format);
    // A message that ends in a line feed of its own therefore leaves an empty line below it.
    cursor.insertText(QStringLiteral("\n"), format);
}

QImage ChatTracker::generateStartingChatImage() const
{
    return keyedPicture(QString::fromLatin1(kDelimiter));
}

QImage ChatTracker::generatePlayerImage(int iconNumber) const
{
    return keyedPicture(QStringLiteral(":/%1.png").arg(iconNumber));
}

// Name and text are appended instead of going through arg(), so a "%1" typed in them stays as
// typed.
QString ChatTracker::buildChatLine(const ChatLineParts& parts, unsigned short options, uint32_t ownKey)
{
    // Senders' styles show only when the member asks for them; otherwise his
    // own style stands for everyone's.
    const uint32_t styleKey = (options & ZAN_ChatOption::SenderFonts) ? parts.senderKey : ownKey;
    // Colour and style are chosen separately: with SenderColours set and SenderFonts clear, a line
    // has the sender's colour but the member's own italic and bold.
    const uint32_t colourKey = (options & ZAN_ChatOption::SenderColours) ? parts.senderKey : ownKey;

    const int sizeIndex = options & ZAN_ChatOption::SizeIndex;
    // An index past the table counts as 9. Sizes are doubled here too: an entry of 8 gives 16pt.
    const int pointSize = 2 * (sizeIndex < global_FontSizes.size() ? global_FontSizes.at(sizeIndex) : 9);

    // The own key's font bits are never used: without senders' fonts every
    // line is in the first family.
    const int fontIndex = (options & ZAN_ChatOption::SenderFonts) ? int((parts.senderKey >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows) : 0;
    QString family = QStringLiteral("Arial");
    // The two tables count as one list: with 10 names in the first, index 12 is row 2 of the
    // second. An index past both leaves Arial.
    if (fontIndex < global_FontNames.size())
        family = global_FontNames.at(fontIndex);
    else if (fontIndex - global_FontNames.size() < global_FontNames2.size())
        family = global_FontNames2.at(fontIndex - global_FontNames.size());

    const auto hex = [](uint32_t value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')); };
    // The lowest byte is red and has to come first: 0x00FF8040 becomes #4080ff.
    const QString textColour = QLatin1Char('#') + hex(colourKey) + hex(colourKey >> 8) + hex(colourKey >> 16);
    const QString nameColour = parts.blueName ? QStringLiteral("#0000ff") : QStringLiteral("#000000");

    QString line;
    line.reserve(parts.text.size() + parts.nameMarkup.size() + 320);
    line += QStringLiteral("<span style='font-family:Arial;font-size:%1pt;color:%2;'>").arg(pointSize).arg(nameColour);
    line += QStringLiteral("<img src=\"qrc:/ico_Nick_Delimiter.png\" >");
    line += formatDateTime(long(parts.time), options);
    if (parts.picture >= 0)
        line += QStringLiteral("<img src=\"qrc:/%1.png\" width=\"24\">").arg(parts.picture);
    line += parts.nameMarkup;
    // A notice leaves the name's span open, while a message closes it and opens its own. One span
    // is open at the end either way, so the single closing tag below fits both.
    if (parts.notice) {
        line += QLatin1Char(' ');
    } else {
        line += QStringLiteral("></span> ");
        line += QStringLiteral("<span style='font-family:%1;font-size:%2pt;color:%3;font-style:%4;font-weight:%5;'>")
                    .arg(family)
                    .arg(pointSize)
                    .arg(textColour, (styleKey & ZAN_FontKey::Italic) ? QStringLiteral("italic") : QStringLiteral("normal"),
                         (styleKey & ZAN_FontKey::Bold) ? QStringLiteral("bold") : QStringLiteral("normal"));
    }
    line += parts.text;
    line += QStringLiteral("</span><br />\n");
    return line;
}

// The date option wins when both are set; with neither the stamp is empty. Time 0 with the date
// gives "[1969-12-31 04:00:00 PM PST]".
QString ChatTracker::formatDateTime(long time, unsigned short options)
{
    QString pattern;
    if (options & ZAN_ChatOption::DateAndTime)
        pattern = QStringLiteral("[yyyy-MM-dd hh:mm:ss AP ");
    else if (options & ZAN_ChatOption::TimeOnly)
        pattern = QStringLiteral("[hh:mm:ss AP ");
    else
        return QString("");

    QTimeZone zone(kZone);
    QString label;
    QDateTime moment;
    if (zone.isValid()) {
        // The stamp counts unsigned 32-bit seconds, as the servers send them.
        moment = QDateTime::fromSecsSinceEpoch(qint64(uint32_t(time)), zone);
        QDateTime zoneOnly;
        zoneOnly.setTimeZone(zone);
        // zoneOnly has no date, so its abbreviation need not fit the moment of the stamp. Only its
        // capital letters are used, and standard or daylight time is then set from the moment
        // itself.
        QString abbreviation = zoneOnly.timeZoneAbbreviation();
        if (abbreviation.isEmpty())
            abbreviation = zone.abbreviation(moment);
        for (const QChar c : qAsConst(abbreviation)) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                label += c;
        }
        // An abbreviation given as an offset is handled too: "GMT-8" is cut to "GMT", becomes
        // "PDT", and for a winter moment "PST".
        label.replace(QStringLiteral("GMT"), QStringLiteral("PDT"));
        if (zone.hasDaylightTime()) {
            if (!zone.isDaylightTime(moment))
                label.replace(QStringLiteral("DT"), QStringLiteral("ST"));
            else
                label.replace(QStringLiteral("ST"), QStringLiteral("DT"));
        }
    } else {
        // Without the zone data, standard time is the least wrong answer.
        moment = QDateTime::fromSecsSinceEpoch(qint64(uint32_t(time)), Qt::OffsetFromUTC, -8 * 3600);
        label = QStringLiteral("PST");
    }
    // The C locale: the same digits and "AM"/"PM" whatever the user's locale.
    return QLocale::c().toString(moment, pattern) + label + QLatin1Char(']');
}

// Finds the code that begins earliest at or after start; of several beginning at the same place
// the longest wins, so ":))" is not cut short to ":)". With no hit the result is negative, the
// position 401 and the length 0. Both pointers may be null.
int ChatTracker::FindNextEmot(QString text, int start, int* position, int* length, QT_ClientWindow* window) const
{
    // Codes beginning after this position are not looked for.
    int bestPosition = 401;
    int bestLength = 0;
    int result = -1;
    QT_ClientWindow* source = window ? window : this->window;
    // A negative start would search from the end of the text.
    const int from = qMax(0, start);
    if (source && from <= text.size()) {
        // Only the text is lowered, so the table's keys must be in lower case to match: ":D" is
        // found through the key ":d".
        const QString lowered = lowerSameLength(text);
        for (auto it = source->iconMacroList.constBegin(); it != source->iconMacroList.constEnd(); ++it) {
            const QString& code = it.key();
            if (code.isEmpty())
                continue;
            const int at = lowered.indexOf(code, from, Qt::CaseSensitive);
            if (at < 0)
                continue;
            // A code at 401 still passes, since the tie test compares its length with 0; one at
            // 402 fails both tests.
            if (at < bestPosition || (at == bestPosition && code.size() > bestLength)) {
                bestPosition = at;
                bestLength = code.size();
                result = it.value();
            }
        }
    }
    if (result < 0) {
        bestPosition = 401;
        bestLength = 0;
    }
    if (position)
        *position = bestPosition;
    if (length)
        *length = bestLength;
    return result;
}

// Text that reads as a decimal number is returned as that number, "12" as 12, without a look at
// the table. An unknown code gives 0.
int ChatTracker::returnEmotIndex(QString code) const
{
    bool isNumber = false;
    const int number = code.toInt(&isNumber, 10);
    if (isNumber)
        return number;
    return window ? window->iconMacroList.value(code.toLower(), 0) : 0;
}

void ChatTracker::updatePlayerInChat(int userId, ConnectionStates status)
{
    // Works on a copy of the keys, because removeFromChat can move a chat to another key during
    // the loop.
    const QList<ChatIndexType> keys = chats.keys();
    for (const ChatIndexType& key : keys) {
        ChatWindowItem* item = chats.value(key);
        PlayerItem* participant = item ? item->participants.value(userId) : nullptr;
        if (!participant)
            continue;
        // Set before the removal, which may delete this record. A sole participant is not removed
        // and keeps the new status.
        participant->onlineStatus = uint16_t(status);
        if (status == Status_Offline || status == Status_DoNotDisturb || status == Status_AppearOffline)
            removeFromChat(key, uint32_t(userId), 0, false);
    }
}

// A sole participant stays, so a chat is never emptied here. A conversation of two turns into a
// one-to-one chat with the member who remains: when 45 leaves conversation (7, 1) of 30 and 45, it
// moves to key (30, 0).
void ChatTracker::removeFromChat(ChatIndexType key, unsigned int userId, long, bool)
{
    ChatWindowItem* item = chats.value(key);
    const int before = item ? item->participants.size() : 0;
    if (item && before > 0 && before != 1 && item->participants.contains(int(userId)))
        delete item->participants.take(int(userId));

    if (item && before == 2 && window) {
        // The local user cannot be his own chat partner. If only he remains, other stays null and
        // the conversation keeps its key.
        const uint32_t self = window->localUserId();
        PlayerItem* other = nullptr;
        for (PlayerItem* participant : item->orderedParticipants()) {
            if (participant->userId != self) {
                other = participant;
                break;
            }
        }
        const ChatIndexType newKey(other ? other->userId : 0, 0);
        // A chat already open with that member keeps its own row and item;
        // folding the conversation into it would orphan one of the two.
        if (other && newKey != key && !newKey.isNone() && !chats.contains(newKey)) {
            window->Send_Convo2Chat(int(key.id), int(other->userId));
            if (treeRows.contains(key))
                treeRows.insert(newKey, treeRows.take(key));
            // Added to what was kept from an earlier chat with that member, so the old text stays
            // in front.
            if (transcripts.contains(key))
                transcripts[newKey] += transcripts.take(key);
            item->key = newKey;
            chats.remove(key);
            chats.insert(newKey, item);
            // With currentChat moved along, showChat below sees no change of chat: it keeps the
            // drawn lines and only rebuilds the title.
            if (currentChat == key)
                currentChat = newKey;
            key = newKey;
        }
    }
    if (key == currentChat && window)
        showChat(key);
}

// A member already in the conversation is not added again and causes no second entry line.
void ChatTracker::addToConvo(PlayerItem player, ChatIndexType key, long time)
{
    ChatWindowItem* item = chats.value(key);
    if (!item || item->participants.contains(int(player.userId)))
        return;
    item->participants.insert(int(player.userId), new PlayerItem(player));
    addChat(key, 0, QString(""), player.name + QStringLiteral(" Entered chat\n"), 0, 296, time);
    // Puts the new name in the title. If another chat was on show, this switches to the
    // conversation, and the entry line comes from the transcript, where addChat has just put it.
    showChat(key);
}

// Unlike addToConvo this is silent: no entry line, and the title stays as it is until showChat
// next runs.
void ChatTracker::reAddToChat(PlayerItem player, ChatIndexType key, long)
{
    ChatWindowItem* item = chats.value(key);
    if (item && !item->participants.contains(int(player.userId)))
        item->participants.insert(int(player.userId), new PlayerItem(player));
}

void ChatTracker::updateChatName(ChatIndexType key, QString name)
{
    if (ChatWindowItem* item = chats.value(key))
        item->name = name;
}

// For (0, 0) this is the remembered name, which outlasts the end of its chat because blanking the
// view does not reset it.
QString ChatTracker::getChatname(ChatIndexType key) const
{
    if (key.isNone())
        return currentChatName;
    const ChatWindowItem* item = chats.value(key);
    return item ? item->name : QString("");
}

// The name is remembered even when no chat is open. The arrow goes into the label only, and the
// next showChat puts the built title back.
void ChatTracker::setCurrentChatName(QString name)
{
    currentChatName = name;
    ChatWindowItem* item = chats.value(currentChat);
    if (!item || !window)
        return;
    item->name = name;
    window->chatTitleLabel.setText(QStringLiteral("<--    ") + name, window->chatTitleLabel.font().pointSize());
}
