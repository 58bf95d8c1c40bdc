// The debug dump: the game's state as one block, asked of the other side and
// written to a file the member can send in with a problem report.

#include "zangame.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>

namespace {

// The block's parts, in order.
constexpr int kMsgLogBytes = ZANGame::kMsgLogSize * 4;
constexpr int kHandBytes = ZANGame::kSavedHands * 6;
static_assert(2 * kRecordSize + kMsgLogBytes + 4 + 4 + kHandBytes == ZANGame::kDebugBlockSize,
              "the debug block is 11,356 bytes");

void putInt(QByteArray& out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
    out.append(b, 4);
}

QByteArray fileHeader()
{
    QByteArray h("Cribbage Game Debug Information File.\r\n");
    h += "Please send this file with a description of the problem to ";
    h += ZANGame::SupportAddress;
    h += ".\r\n";
    h += char(0x1A);
    return h;
}

} // namespace

QByteArray ZANGame::debugBlock() const
{
    QByteArray block;
    block.reserve(kDebugBlockSize);
    block.append(reinterpret_cast<const char*>(&debugRecordCopy), kRecordSize);
    block.append(reinterpret_cast<const char*>(&restoredRecord), kRecordSize);
    for (int i = 0; i < kMsgLogSize; ++i)
        putInt(block, msgLog[i]);
    putInt(block, msgLogIndex);
    putInt(block, savedHandCount);
    block.append(reinterpret_cast<const char*>(savedHands), kHandBytes);
    return block;
}

QString ZANGame::debugFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Debug");
}

bool ZANGame::SaveDebugFile(const char* block, int length, int position)
{
    // A block of another size is cut or padded to the block's size: the
    // file's layout is fixed, whatever arrived.
    QByteArray body(kDebugBlockSize, '\0');
    if (block && length > 0)
        std::memcpy(body.data(), block, size_t(qMin(length, kDebugBlockSize)));

    // The name carries nothing a member typed: the table, the time and whose
    // block it is, by chair.
    QString whose = QStringLiteral("own");
    if (position == 0 || position == 1) {
        const int chair = position == 0 ? ownChair() : 3 - ownChair();
        whose = QStringLiteral("chair%1").arg(chair);
    }
    const QString folder = debugFolder();
    const QString stem = QStringLiteral("cribbage-table%1-%2-%3")
                             .arg(tableNumber)
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                             .arg(whose);
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".dbg");
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1.dbg").arg(n);

    // Every write and the final close are checked; a file that did not
    // reach the disk whole is not left behind and is not reported saved.
    bool written = QDir().mkpath(folder) && !QFileInfo::exists(path);
    if (written) {
        // Unbuffered: a write that fails fails at once, not in a flush
        // whose error the commit would not see.
        QSaveFile file(path);
        const QByteArray header = fileHeader();
        written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(header) == header.size()
                  && file.write(body) == body.size() && file.flush();
        if (written)
            written = file.commit();
        else
            file.cancelWriting();
    }
    if (!written) {
        MsgBox(QStringLiteral("Unable to save Debug File"), QStringLiteral("Debug File NOT Saved"), 0);
        return false;
    }
    lastDebugFile = path;
    const QString text = QStringLiteral("Debug File Saved as ") + QDir::toNativeSeparators(path)
                         + QStringLiteral("\nPlease send this file to ") + QLatin1String(SupportAddress)
                         + QStringLiteral(" with a description of the issue.");
    MsgBox(text, QStringLiteral("Debug File Saved"), 0);
    AddChat(QLatin1String(CribbageServer), text, QString(), 0, false, false, false);
    return true;
}

void ZANGame::OnInvokeDebugger()
{
    SendPlayerState(0, 0, 1);
}

void ZANGame::SendPlayerState(int, int, int saveDebug)
{
    auto ask = [this](int userId) {
        if (userId == 0 || userId == ownUserId)
            return;
        debugRequestsPending.insert(userId);
        Do_SendGameMsg2(userId, MSG_DEBUGREQUEST, 0, nullptr, 0);
    };
    if (ownSeat >= 0) {
        refreshScoreBytes();
        debugRecordCopy = record;
        if (saveDebug) {
            const QByteArray block = debugBlock();
            SaveDebugFile(block.constData(), block.size(), -1);
        }
        ask(playerIds[1]);
    } else {
        ask(playerIds[0]);
        ask(playerIds[1]);
    }
}

void ZANGame::answerDebugRequest(int fromUser)
{
    if (ownSeat <= 0 || fromUser == 0)
        return;
    refreshScoreBytes();
    debugRecordCopy = record;
    const QByteArray block = debugBlock();
    Do_SendGameMsg2(fromUser, MSG_SENDINGDEBUG, 0, block.constData(), block.size());
}

void ZANGame::takeDebugBlock(int fromUser, const char* data, int len)
{
    // Only an answer to our own request is written: nobody else can make
    // this client write files.
    if (!debugRequestsPending.remove(fromUser))
        return;
    const int position = fromUser == playerIds[1] ? 1 : 0;
    SaveDebugFile(data, data ? len : 0, position);
}
