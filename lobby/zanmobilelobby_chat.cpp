// The lobby window's chat: room and table lines from the server turned into
// display text and handed to the chat models and the QML pages, the
// moderated-room question, and the member's chat option words.

#include "zanmobilelobby.h"

#include "tarrowgame.h"
#include "zan_lobbycomm.h"
#include "zantableindex.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QTextCodec>
#include <QVariant>

namespace {

// The size a size index past the table stands for.
constexpr int kDefaultPointSize = 9;

// Both bounds are tested because the index can come from outside: the server's option word reaches
// this through Rcv_SetChatOptions and the pages through getFontSizeByIndex. A negative index, or
// one equal to the table's size, gives 9.
int pointSizeAt(int index)
{
    return index >= 0 && index < global_FontSizes.size() ? global_FontSizes.at(index) : kDefaultPointSize;
}

// One counted seat with IgnoreChat is enough to silence the watchers for the whole table, since
// the loop returns at the first match.
bool watcherChatIgnored(const Table& table)
{
    // The smaller of the two counts bounds the loop, so seats beyond numSeats are not asked and
    // at() stays inside the list when fewer seats are stored than announced.
    const int seats = qMin(table.numSeats, table.seats.size());
    for (int s = 0; s < seats; ++s) {
        if (table.seats.at(s).options & ZAN_SeatOption::IgnoreChat)
            return true;
    }
    return false;
}

} // namespace

// ---- the chat text pass

QString ZANMobileLobby::chatDisplayText(const QString& text) const
{
    // With emoticons off the text is still escaped, because the result goes on to the models and
    // pages as display text.
    if (!(chatOptions & ZAN_ChatOption::Emoticons))
        return chatTextEscaped(text);
    // The codes must be in place before the pass starts, since the lambda below searches
    // m_emoticons for each match. Setting them on every call picks up a changed iconMacroList.
    m_emoticons.setCodes(iconMacroList);
    return chatTextWithEmoticons(text, [this](const QString& line, int from, int* position, int* length) {
        return m_emoticons.find(line, from, position, length);
    });
}

// ---- room chat

void ZANMobileLobby::Rcv_AddNewChat(uint32_t id, char* nick, char* text, uint32_t fontKey, uint16_t icon,
                                    long date)
{
    QString line = ZAN_Text::fromLatin1(text);
    // The sender's 8-bit bullet.
    line.replace(QChar(0x95), QChar(0x2022));
    // Ignored senders are dropped before the line reaches the model, so nothing of theirs is
    // stored. Without lobbyTables the test is skipped, and addtoLobbyChatList then drops the line
    // itself.
    if (lobbyTables && lobbyTables->population().inIgnoreList(id))
        return;
    // Trimming serves this test alone; a line with real text keeps its leading and trailing
    // spaces.
    if (line.trimmed().isEmpty())
        return;
    addtoLobbyChatList(id, nick, chatDisplayText(line), fontKey, static_cast<short>(icon), date, false);
}

void ZANMobileLobby::addtoLobbyChatList(unsigned long id, const char* nick, QString text, unsigned int fontKey,
                                        short icon, long date, bool notice)
{
    if (!lobbyTables)
        return;
    // The model both stores the line and returns the finished string for the page, so this call
    // has to come before the lobbyInitialized test.
    const QString line = lobbyTables->addtoLobbyChatList(id, nick, text, fontKey, icon, date, notice);
    // Before the room is initialised the line is only kept: it reaches the
    // page with all the others then.
    if (lobbyInitialized)
        callRoot("addTextToLobby", {line});
}

bool ZANMobileLobby::isAskingOrModerating(unsigned long userId) const
{
    return lobbyTables && lobbyTables->population().isAskingOrModerating(userId);
}

bool ZANMobileLobby::IsMyModeratedChatAllowed()
{
    // Type 0 is handled like a moderated room: both go on to the population's answer for the local
    // user. Any other type without the Moderated bit allows chat at once.
    const unsigned int type = GetLobbyType();
    if (type != 0 && !(type & ZAN_LobbyType::Moderated))
        return true;
    return isAskingOrModerating(localUserId());
}

// ---- table chat and sounds

void ZANMobileLobby::Rcv_Add_New_Table_Chat(uint16_t table, uint32_t id, char* nick, char* text, uint32_t fontKey,
                                            uint16_t icon, long date)
{
    // A line for a table without a running game here is dropped whole, since both the game and the
    // table's chat list need it.
    if (!zanGame.game(table) || !lobbyTables)
        return;
    if (lobbyTables->population().inIgnoreList(id))
        return;
    // A null text becomes an empty array and leaves at the blank test below.
    const QByteArray raw(text ? text : "");
    if (ZAN_Text::fromUtf8(raw).trimmed().isEmpty())
        return;
    // The watcher rule needs the table's seats, so it is skipped when the table is not found. It
    // stands before deliver, which keeps a silenced watcher's line from the game as well as from
    // the page.
    if (const Table* t = lobbyTables->table(table)) {
        if (t->isKibberIDAtTable(id) && watcherChatIgnored(*t))
            return;
    }
    // The game sees the line as it came, in turn with the room's other
    // reports for it.
    QByteArray forGame = raw;
    // The lambda owns its copy of the bytes, so it does not depend on this call's buffers whenever
    // it runs. It is mutable because NewChat is handed the writable data() of that copy, which
    // leaves raw untouched.
    zanGame.deliver(table, [forGame](TarrowGame& game) mutable { game.NewChat(forGame.data()); });
    // The display text is decoded by the locale's codec, not as UTF-8 like the first test, so
    // blankness is tested again on this result. The game has been handed the line by then either
    // way.
    const QString line = QTextCodec::codecForLocale()->toUnicode(raw);
    if (line.trimmed().isEmpty())
        return;
    addToTableChat(table, id, ZAN_Text::fromUtf8(nick ? nick : ""), chatDisplayText(line), fontKey, icon, date,
                   false);
}

void ZANMobileLobby::addToTableChat(int table, unsigned long id, QString nick, QString text, unsigned int fontKey,
                                   unsigned short icon, long date, bool notice)
{
    if (!lobbyTables)
        return;
    // Unlike room chat, the page is told at once, without waiting for lobbyInitialized.
    const QString line = lobbyTables->addtoTableChatList(table, id, nick, text, fontKey, icon, date, notice);
    callRoot("addTextToTable", {table, line});
}

// ---- chat options

void ZANMobileLobby::Rcv_SetChatOptions(uint32_t fontKey, uint16_t options)
{
    // The base class takes the words first; the size below is worked out from the options
    // parameter. An index past the table gives 20 * 9 = 180.
    QT_ClientWindow::Rcv_SetChatOptions(fontKey, options);
    // A size index past the table reads as the default size, never past it.
    m_chatFontSize = 20 * pointSizeAt(options & ZAN_ChatOption::SizeIndex);
}

int ZANMobileLobby::getFontSizeByIndex(int index) const
{
    return pointSizeAt(index);
}

QString ZANMobileLobby::getFontNamebyIndex(int index) const
{
    return index >= 0 && index < global_FontNames.size() ? global_FontNames.at(index) : QStringLiteral("Helvetica");
}

QString ZANMobileLobby::getFontStylebyIndex(int index) const
{
    return index >= 0 && index < global_FontStyles.size() ? global_FontStyles.at(index) : QStringLiteral("Regular");
}

int ZANMobileLobby::getCurrentFontSize() const
{
    return pointSizeAt(chatOptions & ZAN_ChatOption::SizeIndex);
}

int ZANMobileLobby::getCurrentFontNameIndex() const
{
    // The shift brings the name's bits down to bit 0 and the mask then drops the style bits or
    // others above them.
    return int((chatTextColor >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows);
}

int ZANMobileLobby::getCurrentFontStyleIndex() const
{
    // Bit 0 is italic and bit 1 is bold, so 0 is plain, 1 italic, 2 bold and 3 both.
    // setCurrentFont reads its styleIndex the same way, and the two must stay in step.
    return (getCurrentFontBold() ? 2 : 0) + (getCurrentFontItalic() ? 1 : 0);
}

bool ZANMobileLobby::getCurrentFontBold() const
{
    return (chatTextColor & ZAN_FontKey::Bold) != 0;
}

bool ZANMobileLobby::getCurrentFontItalic() const
{
    return (chatTextColor & ZAN_FontKey::Italic) != 0;
}

QString ZANMobileLobby::getCurrentFontColor() const
{
    // The colour word keeps red in its lowest byte, the reverse of the #rrggbb order. 0x336699
    // therefore gives "#996633". Each part is padded to two digits, so a red of 5 reads "05".
    return QStringLiteral("#%1%2%3")
        .arg(chatTextColor & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((chatTextColor >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((chatTextColor >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

int ZANMobileLobby::getTimeStampOption() const
{
    // DateAndTime is asked first and wins if a received word has both bits set.
    if (chatOptions & ZAN_ChatOption::DateAndTime)
        return 2;
    return (chatOptions & ZAN_ChatOption::TimeOnly) ? 1 : 0;
}

bool ZANMobileLobby::getShowEmoticons() const
{
    return chatOptions & ZAN_ChatOption::Emoticons;
}

bool ZANMobileLobby::getShockClickableURLS() const
{
    return chatOptions & ZAN_ChatOption::ClickableLinks;
}

bool ZANMobileLobby::getExitEntries() const
{
    return chatOptions & ZAN_ChatOption::ExitEntries;
}

bool ZANMobileLobby::getTableExitEntries() const
{
    return chatOptions & ZAN_ChatOption::TableExitEntries;
}

bool ZANMobileLobby::getShowPlayerFonts() const
{
    return chatOptions & ZAN_ChatOption::SenderFonts;
}

bool ZANMobileLobby::getShowPlayerColors() const
{
    return chatOptions & ZAN_ChatOption::SenderColours;
}

void ZANMobileLobby::setCurrentFont(int sizeIndex, int nameIndex, int styleIndex, QString colour)
{
    // Just the size bits are replaced and the other options stay. An index too large for the mask
    // loses its high bits instead of spilling into them.
    chatOptions = uint16_t((chatOptions & ~ZAN_ChatOption::SizeIndex) | (uint16_t(sizeIndex) & ZAN_ChatOption::SizeIndex));
    // Starting from the colour alone drops the old name, bold and italic bits, so the new ones can
    // simply be added.
    uint32_t key = chatTextColor & ZAN_FontKey::Colour;
    // The name index is cut to six bits before the shift: 63 is the largest that fits, and 64
    // would wrap to 0.
    key |= (uint32_t(nameIndex) & 63u) << 24;
    if (styleIndex & 1)
        key |= ZAN_FontKey::Italic;
    if (styleIndex & 2)
        key |= ZAN_FontKey::Bold;
    bool read = false;
    // The leading # must go before the hex parse. The colour was passed by value, so the caller's
    // string is unchanged.
    const uint32_t rgb = colour.remove(QLatin1Char('#')).toUInt(&read, 16);
    // Text that does not parse becomes 0, which is black, and digits above the low 24 bits are
    // dropped.
    const uint32_t value = read ? (rgb & 0xFFFFFFu) : 0u;
    const uint32_t red = (value >> 16) & 0xFF;
    const uint32_t green = (value >> 8) & 0xFF;
    const uint32_t blue = value & 0xFF;
    // Red and blue change places on the way in, the inverse of getCurrentFontColor: "#996633" is
    // stored as 0x336699.
    key = (key & ~ZAN_FontKey::Colour) | red | (green << 8) | (blue << 16);
    chatTextColor = key;
    sendChatOptionPair();
}

void ZANMobileLobby::setTimeStamp(int option)
{
    // Both bits are cleared first, so at most one is set afterwards. An option other than 1 or 2
    // leaves the time stamp off.
    chatOptions &= uint16_t(~(ZAN_ChatOption::DateAndTime | ZAN_ChatOption::TimeOnly));
    if (option == 2)
        chatOptions |= ZAN_ChatOption::DateAndTime;
    else if (option == 1)
        chatOptions |= ZAN_ChatOption::TimeOnly;
    sendChatOptionPair();
}

void ZANMobileLobby::setChatOptions(bool emoticons, bool clickableURLs, bool exitEntries, bool tableExitEntries)
{
    // Clearing these four bits first lets a false argument switch its option off, while the size,
    // time stamp and sender bits keep their values.
    chatOptions &= uint16_t(~(ZAN_ChatOption::Emoticons | ZAN_ChatOption::ExitEntries | ZAN_ChatOption::ClickableLinks | ZAN_ChatOption::TableExitEntries));
    if (emoticons)
        chatOptions |= ZAN_ChatOption::Emoticons;
    if (clickableURLs)
        chatOptions |= ZAN_ChatOption::ClickableLinks;
    if (exitEntries)
        chatOptions |= ZAN_ChatOption::ExitEntries;
    if (tableExitEntries)
        chatOptions |= ZAN_ChatOption::TableExitEntries;
    sendChatOptionPair();
}

void ZANMobileLobby::setCustomPlayers(bool colours, bool fonts)
{
    chatOptions &= uint16_t(~(ZAN_ChatOption::SenderColours | ZAN_ChatOption::SenderFonts));
    if (colours)
        chatOptions |= ZAN_ChatOption::SenderColours;
    if (fonts)
        chatOptions |= ZAN_ChatOption::SenderFonts;
    sendChatOptionPair();
}

// The setters change chatOptions and chatTextColor first and then come here, as the words are read
// from the members. Both travel together, so a change to one also repeats the current value of the
// other.
void ZANMobileLobby::sendChatOptionPair()
{
    // Without a room connection the words change here only; the server sends
    // its own at the next login.
    ZAN_LobbyComm* room = lobbyComm();
    if (!room)
        return;
    room->Snd_SetChatOptions(chatTextColor, chatOptions);
    room->Snd_SetChatOptions(chatTextColor, chatOptions);
}
