/*
 * Drives one connection from the Qt event loop and turns its reports into events the window
 * handles later. setClientComm takes ownership of the protocol object, then
 * InitializeZANCommunications logs in and starts the timer. timerEvent polls the object, its
 * callbacks arrive in the Msg_ methods, and event() answers what those post with dialogs, a close
 * or a reply. m_comm, pollingComm and retiredComm together decide when a protocol object may be
 * deleted, since a stop can arrive while its own poll is on the stack. The free functions at the
 * end build pictures and tree icons and use no window state.
 */
#include "qt_clientwindow.h"

#include "modaldialogs.h"

#include "zan_clientcomm.h"
#include "zan_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTextStream>
#include <QTimerEvent>

#include <cerrno>
#include <ctime>

// A const at namespace scope is private to its source file unless it was declared extern first.
// The header's declarations make these four tables visible elsewhere, so the include above must
// stay.
const QList<int> global_FontSizes{8, 9, 10, 11, 12, 14, 18};
const QStringList global_FontNames{
    "Arial",   "Book Antigua",         "Bookman Old Style", "Comic Sans MS",   "Georgia",
    "Microsoft Sans Serif", "Palatino", "Palatino Linotype", "Tempus Sans ITC",
};
const QStringList global_FontNames2{
    "Times New Roman", "Verdana",      "Jokerman",    "Lucida Calligraphy",
    "Lucida Handwriting", "Script MT Bold", "Trebuchet MS", "Courier New",
};
const QStringList global_FontStyles{"Regular", "Italic", "Bold", "Bold Italic"};

namespace {

// The serial text folded into the 32-bit number the login carries: byte i,
// read as a signed byte, lands at bit 8 * (i mod 4). Unsigned arithmetic
// keeps the wrap defined.
uint32_t machineIdFold(const char* serial)
{
    uint32_t fold = 0;
    if (!serial)
        return 0;
    // "ABCDE" gives 0x44434241 from the first four bytes, then 'E' (0x45) lands on bit 0 again:
    // 0x44434286. A byte of 0x80 or more is sign-extended, so it also changes the bits above its
    // own place.
    for (uint32_t i = 0; serial[i]; ++i)
        fold += uint32_t(int32_t(int8_t(serial[i]))) << ((8 * i) % 32);
    return fold;
}

} // namespace

QT_ClientWindow::QT_ClientWindow(QWidget* parent)
    : QMainWindow(parent)
{
    chatTracker.setBaseParent(this);
}

QT_ClientWindow::~QT_ClientWindow()
{
    // A protocol object still owned here (the derived window did not stop
    // communications) or retired during a poll goes with the window.
    if (pollingComm)
        (void)retiredComm.release(); // still on the stack of a poll that never returned
    // A QPointer reads as null once its dialog has been freed, so boxes the user closed earlier
    // are not deleted twice.
    delete connectingDialog.data();
    for (const QPointer<QTMessageDialog>& dialog : qAsConst(shownDialogs))
        delete dialog.data();
}

// ---- connection

void QT_ClientWindow::setClientComm(std::unique_ptr<ZAN_ClientComm> comm)
{
    // A second start must never leave the first connection running beside it.
    if (m_comm || pollTimerId)
        StopZANCommunications();
    // If the old object was stopped inside its own poll, StopZANCommunications has moved it to
    // retiredComm, so this assignment does not delete an object still in use.
    m_comm = std::move(comm);
}

// Needs setClientComm first; without an object it answers false and starts nothing. Otherwise the
// poll timer starts whatever InitComm answered, so after a failed InitComm it runs until
// StopZANCommunications.
bool QT_ClientWindow::InitializeZANCommunications(const char* nick, const char* password, uint32_t engineId,
                                                  const char* host, uint16_t port, const char* machineIdText,
                                                  const char* serialText)
{
    ZAN_ClientComm* comm = m_comm.get();
    if (!comm)
        return false;
    const uint32_t fold = machineIdFold(serialText);
    // The engine keeps the id in a buffer of this size: a longer text is cut
    // here, never written past the end.
    char machineId[ZAN_Comm_Api::kMachineIdSize];
    // qstrncpy ends the text with a NUL even when it cuts, so at most kMachineIdSize - 1
    // characters are kept.
    qstrncpy(machineId, machineIdText ? machineIdText : "000111", sizeof machineId);

    initCommResult = 0;
    initCommResult = comm->InitComm(nick, password, engineId, host, port, machineId, fold);

    // A second start must not leave the first timer running beside the new one.
    if (pollTimerId)
        killTimer(pollTimerId);
    pollTimerId = startTimer(200, Qt::CoarseTimer);
    return initCommResult == 0;
}

// Can be called repeatedly: each step checks whether its part is still there. Afterwards
// clientComm() is null, even when the object itself lives on in retiredComm until its poll
// returns.
void QT_ClientWindow::StopZANCommunications()
{
    if (pollTimerId) {
        killTimer(pollTimerId);
        pollTimerId = 0;
    }
    // The box says a connection is being made: it goes with the connection,
    // however the connection ends (given up, refused, dropped or replaced).
    if (connectingDialog)
        RemoveConnectingDialog();
    if (!m_comm)
        return;
    if (m_comm.get() == pollingComm) {
        // Stopped from inside its own poll (a callback, or an event handled
        // in a loop a modal box runs): the poll is still using the object.
        retiredComm = std::move(m_comm);
    } else {
        // Also reached when a connection begun during an older object's poll is stopped before
        // that poll returns: the new object is not the one on the stack, so it can go at once.
        m_comm.reset();
    }
}

void QT_ClientWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != pollTimerId || !m_comm)
        return;
    // A modal box opened from inside the poll runs the event loop, and with
    // it this timer: the connection is in the middle of a poll already.
    if (pollingComm)
        return;
    // A plain pointer is kept because m_comm may be emptied or replaced by a callback before
    // PollComm returns.
    pollingComm = m_comm.get();
    pollingComm->PollComm();
    // Cleared before the retired object is deleted, so isPolling() is already false while its
    // destructor runs. When nothing was stopped during the poll, the reset does nothing.
    pollingComm = nullptr;
    retiredComm.reset();
}

void QT_ClientWindow::stopandclose()
{
    StopZANCommunications();
    close();
}

void QT_ClientWindow::saveChatOptions()
{
    // Without a connection nothing is sent, but both words keep their local values.
    if (ZAN_ClientComm* comm = clientComm())
        comm->Snd_SetChatOptions(chatTextColor, chatOptions);
}

void QT_ClientWindow::handleChatOptions()
{
    QFontDialog dialog(QFont(QStringLiteral("Helvetica [Cronyx]"), 10), this);
    runModal(dialog);
}

void QT_ClientWindow::resizeEvent(QResizeEvent* event)
{
    // resizeWindow is virtual, so the derived window lays itself out here. The event is not passed
    // on to QMainWindow.
    resizeWindow();
    event->accept();
}

void QT_ClientWindow::moveEvent(QMoveEvent* event)
{
    event->accept();
}

void QT_ClientWindow::returnToMain() {}

void QT_ClientWindow::Send_Convo2Chat(int, int) {}

void QT_ClientWindow::RemoveConnectingDialog()
{
    if (connectingDialog)
        connectingDialog->close(true);
    // Cleared at once instead of waiting for the closed box to be freed, so ShowConnectingDialog
    // can open a new one straight away.
    connectingDialog = nullptr;
}

void QT_ClientWindow::ShowConnectingDialog()
{
    if (!connectingDialog)
        showMessageToUser(QTMessageConnecting, QStringLiteral("Loading Window"), QStringLiteral("Connecting---"));
}

void QT_ClientWindow::Set_WindowText(const char* text)
{
    setWindowTitle(ZAN_Text::fromLatin1(text));
}

void QT_ClientWindow::Rcv_SystemOptions(uint32_t mask, uint32_t values)
{
    // Only bits set in mask change. With options 1100, mask 0110 and values 0011, the kept part is
    // 1000 and the new part 0010, giving 1010.
    systemOptions = (systemOptions & ~mask) | (values & mask);
}

void QT_ClientWindow::Rcv_SetChatOptions(uint32_t color, uint16_t options)
{
    // Stores the words only. Unlike changeChatStyle, this sends nothing back to the server.
    chatTextColor = color;
    chatOptions = options;
}

ZAN_TransferFileDlgCallback* QT_ClientWindow::VerifyTransferFileDlg(ZAN_TransferFileDlgCallback* dialog)
{
    return dialog;
}

// ---- messages and queued events

void QT_ClientWindow::showMessageToUser(QTMessageType type, QString title, QString text)
{
    // The connecting box is held in connectingDialog, not in shownDialogs, so that
    // RemoveConnectingDialog can close it alone. A second request while it is open is dropped.
    if (type == QTMessageConnecting) {
        if (connectingDialog)
            return;
        auto* box = new QTMessageDialog(this, title, text, QTMessageNormal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connectingDialog = box;
        box->show();
        return;
    }
    if (type == QTMessageError) {
        // This box lives on the stack, so the call must not return before the user has answered.
        // Events, including the poll timer's, are handled meanwhile.
        QTMessageDialog box(this, title, text, type);
        box.setModal(true);
        runModal(box);
        return;
    }
    auto* box = new QTMessageDialog(this, title, text, type);
    // Freed when closed: nothing in the window refers to it again.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closed dialogs leave null entries behind; dropping them here keeps the list from growing
    // with each message.
    shownDialogs.removeAll(nullptr);
    shownDialogs.append(box);
    box->show();
}

void QT_ClientWindow::Msg_ShowMessageBox(const char* text, const char* title)
{
    // Posting lets the callback return before event() handles the message, so a dialog does not
    // open in the middle of the callback. Qt deletes a posted event after delivery, which is why
    // it is created with new and not freed here.
    QCoreApplication::postEvent(this, new ZANShowMessageBoxEvent(text, title), Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_ReInitialize()
{
    // Sent, not posted: event() runs before this call returns, so the event can live on the stack,
    // and the work happens inside the poll when the callback came from there.
    ZANReInitializeEvent event;
    QCoreApplication::sendEvent(this, &event);
}

void QT_ClientWindow::Msg_Disconnect(const char* text, const char* title)
{
    QCoreApplication::postEvent(this, new ZANDisconnectEvent(text, title), Qt::NormalEventPriority);
    // The box goes now; the stop and close wait until the posted event is delivered.
    RemoveConnectingDialog();
}

void QT_ClientWindow::Msg_NormalCloseWindow()
{
    QCoreApplication::postEvent(this, new ZANCloseProgramEvent, Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_ForceCloseWindow()
{
    QCoreApplication::postEvent(this, new ZANForceCloseProgramEvent, Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_StartLobby()
{
    QCoreApplication::postEvent(this, new ZANStartLobbyEvent, Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_LobbyInitialized()
{
    QCoreApplication::postEvent(this, new ZANLobbyInitializedEvent, Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_ShowFlagMessageBox(const char* text, const char* title)
{
    QCoreApplication::postEvent(this, new ZANFlagMessageEvent(text, title), Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_ShowWhiteMessageBox(const char* text, const char* title)
{
    QCoreApplication::postEvent(this, new ZANShowWhiteMessageEvent(text, title), Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_FileTransferError(uint32_t code, const char* text)
{
    // Request id 5 with bit 31 set is 0x80000005, which becomes -2147483643; event() puts that
    // number in the dialog title.
    QCoreApplication::postEvent(this, new ZANFileTransferErrorEvent(int(code), text), Qt::NormalEventPriority);
}

void QT_ClientWindow::Msg_FileTransferComplete(uint32_t id, const char* name)
{
    QCoreApplication::postEvent(this, new ZANFileTransferCompleteEvent(id, name), Qt::NormalEventPriority);
}

void QT_ClientWindow::closeDialogs()
{
    RemoveConnectingDialog();
    // qAsConst keeps the loop from detaching, and so copying, the shared list. Modal error boxes
    // are not in it, since they belong to the call that opened them.
    for (const QPointer<QTMessageDialog>& dialog : qAsConst(shownDialogs)) {
        if (dialog)
            dialog->close(true);
    }
    shownDialogs.clear();
}

void QT_ClientWindow::showFlagMessage(QString title, QString text)
{
    showMessageToUser(QTMessageFlag, title, text);
}

void QT_ClientWindow::GotDisconnectMsg(QString, QString)
{
    // The base drops both texts and just ends the connection and the window; an override that
    // wants them shown must do so itself.
    StopZANCommunications();
    close();
}

bool QT_ClientWindow::event(QEvent* event)
{
    // Each case casts to the event class posted under that type, so type and class must be changed
    // together. Returning true ends the handling.
    switch (uint16_t(event->type())) {
    case ZANEvent_CloseProgram:
    case ZANEvent_ForceCloseProgram:
        StopZANCommunications();
        close();
        return true;
    case ZANEvent_Disconnect: {
        auto* disconnect = static_cast<ZANDisconnectEvent*>(event);
        GotDisconnectMsg(disconnect->text, disconnect->title);
        return true;
    }
    case ZANEvent_LobbyInitialized:
        // The event was queued, so the connection may have been stopped before it arrived.
        if (m_comm)
            m_comm->Snd_AmNowInLobby();
        return true;
    case ZANEvent_ReInitialize:
        ReInitializeLobby();
        return true;
    // The server's messages, shown the one way both windows show them.
    case ZANEvent_ShowMessageBox: {
        auto* box = static_cast<ZANShowMessageBoxEvent*>(event);
        showMessageToUser(QTMessageNormal, box->title, box->text);
        return true;
    }
    case ZANEvent_ShowWhiteMessage: {
        auto* box = static_cast<ZANShowWhiteMessageEvent*>(event);
        showMessageToUser(QTMessageNormal, box->title, box->text);
        return true;
    }
    case ZANEvent_FlagMessage: {
        auto* flag = static_cast<ZANFlagMessageEvent*>(event);
        showFlagMessage(flag->title, flag->text);
        return true;
    }
    case ZANEvent_FileTransferError: {
        auto* error = static_cast<ZANFileTransferErrorEvent*>(event);
        showMessageToUser(QTMessageNormal, QStringLiteral("Error at Table %1").arg(error->code),
                          QStringLiteral("Error with file: %1").arg(error->text));
        return true;
    }
    case ZANEvent_FileTransferComplete: {
        auto* complete = static_cast<ZANFileTransferCompleteEvent*>(event);
        showMessageToUser(QTMessageNormal, QStringLiteral("File Transfer Complete"),
                          QStringLiteral("File transfer complete for : %1").arg(complete->name));
        return true;
    }
    // Consumed without any action; a derived window that needs it must handle it before calling
    // this method.
    case ZANEvent_StartLobby:
        return true;
    default:
        // Timer, resize and move events reach their handlers through this call, so dropping it
        // would stop the polling.
        return QMainWindow::event(event);
    }
}

bool QT_ClientWindow::currentlyChatting()
{
    return true;
}

void QT_ClientWindow::endChat(ChatIndexType) {}

ChatIndexType QT_ClientWindow::getCurrentChatWindowIndex()
{
    return ChatIndexType();
}

void QT_ClientWindow::loadIconMacroList()
{
    QFile file(QStringLiteral(":/text/iconInfo.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QStringList parts = stream.readLine().split(QLatin1Char(','), Qt::KeepEmptyParts);
        // A line without a comma names no code.
        if (parts.size() < 2)
            continue;
        // The line "12,:)" stores 12 under ":)". Fields after the second are ignored, a number
        // that does not parse is stored as 0, and a repeated code replaces the earlier entry.
        iconMacroList.insert(parts.at(1), parts.at(0).toInt(nullptr, 10));
    }
    file.close();
}

QFont QT_ClientWindow::getSampleFont() const
{
    return sampleLabel.font();
}

QString QT_ClientWindow::getSampleTextColor() const
{
    // The word holds red in its low byte, while the text wants red first, so the outer bytes swap:
    // 0x0000A0FF gives "FFA000". The top byte is left out.
    const uint32_t red = chatTextColor & 0xFF;
    const uint32_t green = (chatTextColor >> 8) & 0xFF;
    const uint32_t blue = (chatTextColor >> 16) & 0xFF;
    QString text = QString::number((red << 16) | (green << 8) | blue, 16).toUpper();
    // Leading zeros are lost in the number: pure green comes out as "FF00" and is padded to
    // "00FF00".
    while (text.size() < 6)
        text.prepend(QLatin1Char('0'));
    return text;
}

bool QT_ClientWindow::AmIBeingBlockedBy(uint32_t userId) const
{
    if (!m_comm)
        return false;
    const uint32_t* blockers = m_comm->Get_Blockers();
    if (!blockers)
        return false;
    const uint32_t count = m_comm->Get_NumBlockers();
    for (uint32_t i = 0; i < count; ++i) {
        if (blockers[i] == userId)
            return true;
    }
    return false;
}

void QT_ClientWindow::MainRequestFile(char*, uint32_t, uint32_t, char*, char*, ZAN_Conn*, QWidget*, uint32_t) {}

void QT_ClientWindow::AddTransferFileDlg(QT_TransferFileDlg*) {}

void QT_ClientWindow::RemoveTransferFileDlg(QT_TransferFileDlg*) {}

int QT_ClientWindow::GetMacID(char* buffer)
{
    qstrcpy(buffer, "000111");
    return 1;
}

int QT_ClientWindow::GetDriveSerialNumber()
{
    return 0;
}

void QT_ClientWindow::qSleep(int ms)
{
    if (ms <= 0)
        return;
    // 1500 ms becomes 1 s and 500000000 ns; the split keeps the nanosecond part below one second,
    // as nanosleep requires.
    timespec wait{ms / 1000, long(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left into wait, so the loop sleeps only the
    // remainder. The calling thread is blocked throughout, with no events handled on it.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

uint32_t QT_ClientWindow::localUserId() const
{
    // Without a protocol object nobody is "us".
    return m_comm ? m_comm->m_nMyId : 0;
}

// ---- pictures ----

QImage keyOutMagenta(const QImage& source)
{
    // Gives four bytes per pixel, which the QRgb cast below relies on. The source keeps its pixels
    // because scanLine detaches the copy, and a null image passes through since its height is 0.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact and includes alpha, so a shade one step off, or a
            // half-transparent key colour, stays visible.
            if (line[x] == ZAN_KEY_COLOUR)
                line[x] = ZAN_KEYED_OUT;
        }
    }
    return image;
}

namespace {

QImage pictureAt19(const QString& path)
{
    // QIcon shrinks a larger picture but does not enlarge a smaller one, so callers must use the
    // size the image really has.
    const QPixmap picture = QIcon(path).pixmap(19, 19, QIcon::Normal, QIcon::Off);
    return picture.isNull() ? QImage() : picture.toImage();
}

QImage onTransparent(const QImage& picture)
{
    QImage canvas(picture.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory; without the fill, leftovers would show wherever the
    // picture is transparent.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return canvas;
}

} // namespace

QImage getIconImage(int n, bool keyed)
{
    // 7 loads ":/7.png"; 0 and negative numbers load the empty picture.
    const QImage picture = pictureAt19(n < 1 ? QStringLiteral(":/empty.png") : QStringLiteral(":/%1.png").arg(n));
    if (picture.isNull() || !keyed)
        return picture;
    return keyOutMagenta(onTransparent(picture));
}

QImage getStatusImage(ConnectionStates s)
{
    switch (s) {
    case Status_Online:
        return pictureAt19(QStringLiteral(":/Ico__Overlay_Online.png"));
    case Status_Busy:
        return pictureAt19(QStringLiteral(":/Ico__Overlay_Busy.png"));
    case Status_DoNotDisturb:
        return pictureAt19(QStringLiteral(":/Ico__Overlay_DND.png"));
    // Any state not named above shows as offline.
    default:
        return pictureAt19(QStringLiteral(":/Ico__Overlay_Offline.png"));
    }
}

QIcon getTreeIcon(ConnectionStates s, int n)
{
    const QImage status = getStatusImage(s);
    // Taken unkeyed because the joined canvas is keyed once at the end, covering the status
    // picture too.
    const QImage player = getIconImage(n, false);
    if (status.isNull() && player.isNull())
        return QIcon();
    // Two 19 x 19 pictures give a 38 x 19 canvas with the player starting at x = 19. A missing
    // picture counts as width 0, so without a status picture the player starts at 0 and sets the
    // height.
    QImage canvas(status.width() + player.width(), status.isNull() ? player.height() : status.height(),
                  QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, status);
    painter.drawImage(status.width(), 0, player);
    painter.end();
    return QIcon(QPixmap::fromImage(keyOutMagenta(canvas)));
}
