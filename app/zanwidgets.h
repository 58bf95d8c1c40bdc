/*
 * Each widget is built bare and gets its window, text or size from a later setParent(), setLabel()
 * or setUpButton() call. The setParent() functions hide QWidget's and leave the Qt parent alone.
 * No setSize() here changes a widget's geometry; they deal with the font. Until a window is set,
 * presses on the label and the chat box do nothing.
 */
#pragma once

// The styled widgets of the widget-based windows: menu buttons, option rows
// grouped for exclusive choice, the chat labels, the chat input line and the
// chat box with its close mark and expand/contract corner.

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QTextEdit>

class QT_ClientWindow;
class ZANOptionsButton;

// Option buttons by group number; a button is listed from its set-up until it
// is destroyed.
extern QHash<short, QList<ZANOptionsButton*>> buttonList;

class ZANPushButton : public QPushButton
{
    Q_OBJECT

public:
    ZANPushButton();
    explicit ZANPushButton(int size);

    int normalizePointSize(int size);
    void setParent(QString text, QT_ClientWindow* owner, int size);
    void setLabel(QString text, QT_ClientWindow* owner, int size);
    void setSelected(bool selected, int size);
    void setSize(QRect, QRect, int size);

    QT_ClientWindow* ownerWindow() const { return owner; }

private:
    void applyStyle(int size);

    QT_ClientWindow* owner = nullptr;
};

class ZANOptionsButton : public QPushButton
{
    Q_OBJECT

public:
    ZANOptionsButton();
    ~ZANOptionsButton() override;

    void setUpButton(bool exclusive, QString text, short group, int value, QT_ClientWindow* owner, int size);
    void setSelected(bool selected, int size);
    short groupNumber() const { return group; }
    // The number given to setUpButton(), kept for callers; the button bases nothing on it.
    int savedValue() const { return value; }
    bool isSelected() const { return selected; }
    void setSize(QRect, QRect, int size);

public slots:
    void handleReleased();

private:
    void leaveGroup();

    // When true, selecting this button clears all others listed under its group number.
    bool exclusive = false;
    short group = 0;
    int value = 0;
    bool selected = false;
    // True while buttonList holds this button under `group`; the three must change together, or
    // leaveGroup() would miss the entry.
    bool listed = false;
};

// Without Q_OBJECT it can declare no signals of its own, so it calls its window directly.
class ZANLabel : public QLabel
{
public:
    ZANLabel();

    void setParent(QT_ClientWindow* owner, int size);
    void setSize(QSize, QRect, int size);
    void Enable();
    void Disable();
    void setText(QString text, int size);
    void setFontSize(int size);
    void returnToNormal();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Not owned and never deleted here; a press calls through it, so the window must outlive the
    // label's use.
    QT_ClientWindow* owner = nullptr;
};

class ZANLineEdit : public QLineEdit
{
public:
    ZANLineEdit();

    void setParent(QT_ClientWindow* owner);
    void setSize(QRect, QRect, int);
    void Enable();
    void Disable();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QT_ClientWindow* owner = nullptr;
};

class ZANChatBoxEdit : public QTextEdit
{
public:
    ZANChatBoxEdit();
    ~ZANChatBoxEdit() override;

    void setParent(QT_ClientWindow* owner);
    void setSize(QRect, QRect, int size);

    // True while this chat box holds the application's override cursor.
    bool showsHandCursor() const { return handCursorShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool chatting() const;
    QPoint closeMarkTopLeft() const;
    void setHandCursor(bool shown);

    QT_ClientWindow* owner = nullptr;
    // Stands for this box's one entry on the cursor stack; only setHandCursor() may change it,
    // together with the push or pop.
    bool handCursorShown = false;
};
