#pragma once

// A client window as the lobby and friends windows make one: chat state comes
// from the chat tracker, and the calls the widgets make on their owner are
// counted so a test can see them.

#include "qt_clientwindow.h"

#include <QList>
#include <QPair>

class TestClientWindow : public QT_ClientWindow
{
    Q_OBJECT

public:
    TestClientWindow()
    {
        // Laid out as a window lays them out: children of the central widget, shown.
        auto* central = new QWidget;
        setCentralWidget(central);
        friendsTree.QWidget::setParent(central);
        chatTree.QWidget::setParent(central);
        chatBox.QWidget::setParent(central);
        chatTitleLabel.QWidget::setParent(central);
        chatInputLine.QWidget::setParent(central);
        resize(900, 600);
        friendsTree.setGeometry(0, 0, 200, 600);
        chatTree.setGeometry(200, 0, 200, 600);
        chatTitleLabel.setGeometry(400, 0, 300, 30);
        chatBox.setGeometry(400, 30, 300, 200);
        chatInputLine.setGeometry(400, 240, 300, 30);
        show();

        chatTitleLabel.setParent(this, 12);
        chatInputLine.setParent(this);
        chatBox.setParent(this);
        friendsTree.setParent(this);
        chatTree.setParent(this);
    }

    bool currentlyChatting() override { return chatTracker.currentlyChatting(); }
    ChatIndexType getCurrentChatWindowIndex() override { return chatTracker.getCurrentChatWindowIndex(); }
    void endChat(ChatIndexType key) override
    {
        endedChats.append(key);
        chatTracker.endChat(key);
    }
    void returnToMain() override { ++returnsToMain; }
    void Send_Convo2Chat(int conversationId, int userId) override
    {
        convertedChats.append(qMakePair(conversationId, userId));
    }

    QList<ChatIndexType> endedChats;
    QList<QPair<int, int>> convertedChats;
    int returnsToMain = 0;
    int slotStatusCalls = 0;

public slots:
    void handleSlotStatus() { ++slotStatusCalls; }
};
