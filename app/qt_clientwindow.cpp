#include "qt_clientwindow.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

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

QT_ClientWindow::QT_ClientWindow(QWidget* parent)
    : QMainWindow(parent)
{
    chatTracker.setBaseParent(this);
}

QT_ClientWindow::~QT_ClientWindow() = default;

void QT_ClientWindow::returnToMain() {}

void QT_ClientWindow::Send_Convo2Chat(int, int) {}

void QT_ClientWindow::Set_WindowText(const char* text)
{
    setWindowTitle(text ? QString::fromLatin1(text) : QString());
}

void QT_ClientWindow::Rcv_SystemOptions(uint32_t mask, uint32_t values)
{
    systemOptions = (systemOptions & ~mask) | (values & mask);
}

void QT_ClientWindow::Rcv_SetChatOptions(uint32_t color, uint16_t options)
{
    chatTextColor = color;
    chatOptions = options;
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

QFont QT_ClientWindow::getSampleFont() const
{
    return sampleLabel.font();
}

uint32_t QT_ClientWindow::localUserId() const
{
    // Read from the protocol object once it exists; until then nobody is "us".
    return 0;
}

// ---- pictures ----

QImage keyOutMagenta(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == ZAN_KEY_COLOUR)
                line[x] = ZAN_KEYED_OUT;
        }
    }
    return image;
}

namespace {

QImage pictureAt19(const QString& path)
{
    const QPixmap picture = QIcon(path).pixmap(19, 19, QIcon::Normal, QIcon::Off);
    return picture.isNull() ? QImage() : picture.toImage();
}

QImage onTransparent(const QImage& picture)
{
    QImage canvas(picture.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    painter.end();
    return canvas;
}

} // namespace

QImage getIconImage(int n, bool keyed)
{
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
    default:
        return pictureAt19(QStringLiteral(":/Ico__Overlay_Offline.png"));
    }
}

QIcon getTreeIcon(ConnectionStates s, int n)
{
    const QImage status = getStatusImage(s);
    const QImage player = getIconImage(n, false);
    if (status.isNull() && player.isNull())
        return QIcon();
    QImage canvas(status.width() + player.width(), status.isNull() ? player.height() : status.height(),
                  QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, status);
    painter.drawImage(status.width(), 0, player);
    painter.end();
    return QIcon(QPixmap::fromImage(keyOutMagenta(canvas)));
}
