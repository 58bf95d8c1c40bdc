#include "qtmessagedialog.h"

#include "qt_clientwindow.h"

#include <QGridLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>

namespace {

QWidget* spacer(int width, int height)
{
    auto* widget = new QWidget;
    widget->setFixedSize(width, height);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget;
}

} // namespace

QTMessageDialog::QTMessageDialog(QT_ClientWindow* owner, QString title, QString text, QTMessageType type)
    : QDialog(nullptr)
    , grid(new QGridLayout)
    , textEdit(new QPlainTextEdit)
    , owner(owner)
    , type(type)
{
    // The title is not shown: the box is recognised by its look.
    Q_UNUSED(title);
    if (type == QTMessageFlag)
        setStyleSheet(QStringLiteral("background-repeat:no-repeat;background-color:red;"));
    else
        setStyleSheet(QStringLiteral("background-image: url(:/messageBoxBackground.png);"
                                     "background-repeat:no-repeat;background-color:white;"));
    resize(395, 141);

    // No close button and no help button; Esc still closes it, so even the
    // modal error box can always be dismissed.
    setWindowFlags((windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint))
                   | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
    setLayout(grid);
    setWindowIcon(QIcon(QStringLiteral(":/TarrowFriends.ico")));

    QFont font = textEdit->font();
    font.setFamily(QStringLiteral("Helvetica"));
    textEdit->setFont(font);
    textEdit->setPlainText(text);
    textEdit->setReadOnly(true);

    if (type == QTMessageFlag)
        textEdit->setStyleSheet(QStringLiteral("border-width:0px;background-color:rgb(255,255,255);color:#000000;"));
    else if (type == QTMessageError)
        setStyleSheet(QStringLiteral("background-color:white;color:#000000"));
    else
        textEdit->setStyleSheet(QStringLiteral("border-width:0px;background-color:transparent;color:#000000;"));

    textEdit->setFrameShape(QFrame::NoFrame);
    textEdit->setAttribute(Qt::WA_TranslucentBackground);
    // Translucency also drops the box's own style-sheet background; the flag
    // is meant as a white box on the red dialog, so that one box keeps it.
    // (The others show the dialog's picture through the text.)
    if (type == QTMessageFlag)
        textEdit->setAttribute(Qt::WA_NoSystemBackground, false);
    font = textEdit->font();
    font.setPointSize(28);
    textEdit->setFont(font);

    if (type == QTMessageNormal) {
        side = spacer(200, 120);
        bottom1 = spacer(600, 50);
        bottom2 = spacer(680, 50);
    } else {
        side = spacer(100, 120);
        bottom1 = spacer(300, 50);
        bottom2 = spacer(340, 50);
    }
    setAttribute(Qt::WA_TranslucentBackground);

    grid->addWidget(side, 0, 0, 2, 1);
    grid->addWidget(textEdit, 0, 1, 2, 2);
    grid->addWidget(bottom1, 2, 0, 1, 2);
    grid->addWidget(bottom2, 3, 0, 1, 3);
}

QTMessageDialog::~QTMessageDialog() = default;

bool QTMessageDialog::close(bool keepConnection)
{
    if (!keepConnection && owner)
        owner->StopZANCommunications();
    return QDialog::close();
}

void QTMessageDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A translucent window gets no background from the toolkit: its style
    // sheet (red, white, the small picture) is drawn here, as a styled
    // widget draws itself.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    QString picture;
    if (type == QTMessageNormal)
        picture = QStringLiteral(":/messageBoxBackground_Large.png");
    else if (type == QTMessageError)
        picture = QStringLiteral(":/errorBoxBackground_Large.png");
    if (picture.isEmpty())
        return;
    painter.drawPixmap(0, 0, QPixmap(picture));
}
