import QtQuick 2.15
import QtQuick.Controls 2.15

// The main window: one page stack (room listings, friends, lobby, a page per
// game table and per private chat, full-page dialogs) and a list of overlays
// drawn over the pages. The native side writes the root properties and calls
// the root functions below.
ApplicationWindow {
    id: appWindow

    visible: true
    width: 800
    height: tableModel.getScreenHeight() - 100
    title: lobbyNameTitle

    // Seat clicks of the lobby page; start-up connects it to the table model.
    signal qmlSignal(int tNum, int sNum, bool lNum)

    // Written by start-up and the native login handling.
    property string mobileGame: ""
    property string mobileID: ""
    property string qmlGameVersion: ""
    property string friendsUsername: qmlFriends.getUsername()
    property bool bannerVisible: true
    property string loginMessageText: "Logging In ..."
    property int loginMessagePointSize: 48
    property int loginBehaviorIndex: 0
    property bool sendUpdateMessage: false
    property string aboutMobileString: ""
    property string aboutMobileTitle: ""
    property bool staffOrVCM: false
    property int singleApp: 100
    property int displayMode: 0

    property string lobbyChatText: ""
    property string imageSource: "image://zanGameImage/red"
    property string broadcastMessageToSend: ""

    // Written by the friends window.
    property string onlineStatus: ""
    property bool systemShowOnlyOnline: false
    property bool systemSoundForNewChats: false
    property bool systemAnnounceFriendOnline: false
    property bool systemBlockAllBroadcasts: false
    property bool systemOnlineToFriendsOnly: false
    property bool systemBoldPlayerListFont: false

    // Follows the lobby name until the first page change; the title rule
    // (updateTitle) takes over from then on.
    property string lobbyNameTitle: mobileGame + " - " + tableModel.getLobbyName()

    // Shell state.
    property bool isSwiping: false
    property bool closingDown: false
    property bool lobbyOpened: false
    property bool lobbyModerated: false
    property bool chatsAvailable: false
    property int numTables: 0
    property int numChats: 0
    property int numDialogs: 0

    // Overlays (message boxes and pop-up dialogs), oldest first. Only the
    // first numAlertMessages entries are live; the list is kept compact.
    property var alertMessageObject: []
    property int numAlertMessages: 0

    // Values of the text-entry page.
    property string questionTitle: ""
    property string questionHint: ""
    property var questionMode: 0
    property bool groupQuestionVisible: false
    property string groupHint: ""
    property string defaultValue: ""
    property var defaultSource: 0

    // Shared font sizes of the pages.
    property string globalFontFamily: "Verdana"
    property int globalTitlePointSize: 24
    property int globalMessagePointSize: 20
    property int globalButtonPointSize: 28
    property int globalMenuPointSize: 28
    property int loginButtonPointSize: 36

    // The friends page's count lines, kept current by the roster model's
    // announcements: rows coming and going, and rows changing (a friend
    // coming online changes a row, not the number of rows).
    property string popListCount: ""
    property string onlineCount: ""

    function refreshFriendCounts() {
        if (typeof qmlFriendModel.getFriendsPlayerCount !== "function")
            return
        popListCount = "Friends " + qmlFriendModel.getFriendsPlayerCount() + ", Block "
                + qmlFriendModel.getBlockedFriendsCount() + ", Ignore " + qmlFriendModel.getIgnoredFriendsCount()
        onlineCount = "Online Friends: " + qmlFriendModel.getOnlineFriendsCount()
    }

    Connections {
        target: qmlFriendModel
        ignoreUnknownSignals: true
        function onRowsInserted() { appWindow.refreshFriendCounts() }
        function onRowsRemoved() { appWindow.refreshFriendCounts() }
        function onDataChanged() { appWindow.refreshFriendCounts() }
        function onModelReset() { appWindow.refreshFriendCounts() }
    }

    Component.onCompleted: refreshFriendCounts()

    // Open chats: chat1, chat2 and the other member's username.
    property alias chatList: chatListModel
    ListModel {
        id: chatListModel
    }

    SwipeView {
        id: stackView
        objectName: "stackView"
        anchors.fill: parent
        currentIndex: 0
        interactive: appWindow.isSwiping

        onCurrentItemChanged: appWindow.updateTitle()

        LobbyListings {
            id: listingsPage
        }
        FriendsMainList {
            id: friendsPage
        }
    }

    PageIndicator {
        count: stackView.count
        currentIndex: stackView.currentIndex
        visible: appWindow.isSwiping
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
    }

    onClosing: {
        closingDown = true
        tableModel.closeDownLobby()
        qmlFriends.logout()
        close.accepted = true
    }

    // ---- Page stack helpers -------------------------------------------------

    function pageAt(index) {
        return stackView.itemAt(index)
    }

    function findPage(type) {
        for (var i = 0; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === type)
                return i
        }
        return -1
    }

    function findTablePage(tblNumber) {
        for (var i = 2; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Table" && page.tableNum == tblNumber)
                return i
        }
        return -1
    }

    function findChatPage(chatID1, chatID2) {
        for (var i = 1; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Chat" && page.chatID1 == chatID1 && page.chatID2 == chatID2)
                return i
        }
        return -1
    }

    function showPage(index) {
        if (index >= 0 && index < stackView.count)
            stackView.currentIndex = index
    }

    // Creates a page (owned by the stack, which must outlive its pages) or an
    // overlay (on the window) from its file. A file that is missing or fails
    // to build gives null and changes nothing.
    function createFromFile(file, properties, owner) {
        var component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            console.warn("Cannot create " + file + ": " + component.errorString())
            return null
        }
        var object = component.createObject(owner, properties || {})
        if (object === null)
            console.warn("Cannot create " + file + ": " + component.errorString())
        return object
    }

    function appendPage(file, properties) {
        var page = createFromFile(file, properties, stackView)
        if (page === null)
            return null
        stackView.addItem(page)
        if (page.windowType === "Dialog")
            numDialogs++
        return page
    }

    // The two fixed pages (listings and friends) are never removed.
    function removePageAt(index) {
        if (index < 2 || index >= stackView.count)
            return
        var page = stackView.takeItem(index)
        if (!page)
            return
        if (page.windowType === "Dialog")
            numDialogs--
        page.destroy()
    }

    function removeLastPage() {
        removePageAt(stackView.count - 1)
    }

    // Calls a function of a page that a later page file provides; a page
    // without it is reported instead of breaking the caller half-way.
    function callPage(page, name, args) {
        if (page && typeof page[name] === "function")
            return page[name].apply(page, args)
        console.warn("Page " + (page ? page.pageType : "(none)") + " has no function " + name)
        return undefined
    }

    function updateTitle() {
        if (closingDown)
            return
        var page = stackView.currentItem
        if (!page)
            return
        var prefix = "Orvane Games " + mobileGame
        switch (page.windowType) {
        case "Lobby":
            lobbyNameTitle = prefix + " - " + tableModel.getLobbyName()
            break
        case "Listings":
            lobbyNameTitle = prefix
            break
        case "Table":
            lobbyNameTitle = prefix + " - " + tableModel.getLobbyName() + " - Table " + page.tableNum
            break
        case "Chat":
            lobbyNameTitle = prefix + " - " + tableModel.getLobbyName() + " - Chat " + page.chatScreenID
            break
        default:
            lobbyNameTitle = page.pageType
        }
    }

    // ---- Navigation ---------------------------------------------------------

    function moveToListings(mode) {
        showPage(findPage("Listings"))
    }

    function moveToFriends(mode) {
        var index = findPage("Friends")
        if (index < 0)
            return
        stackView.itemAt(index).welcomeText = qmlFriends.getUsername()
        showPage(index)
        qmlFriendModel.defaultGroupPopList()
    }

    function moveToLobby(mode) {
        showPage(findPage("Lobby"))
    }

    function moveToGame(tblNumber) {
        var tableIndex = findTablePage(tblNumber)
        if (tableIndex < 0) {
            moveToLobby(0)
            return
        }
        var dialogIndex = -1
        for (var i = stackView.count - 1; i >= 3; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog" && page.tableNum == tblNumber) {
                dialogIndex = i
                break
            }
        }
        showPage(tableIndex)
        if (dialogIndex >= 0)
            showPage(dialogIndex)
    }

    function loginToLobby(port, gameType, gameIP, roomParams) {
        siteModel.callGame(port, gameType, gameIP, roomParams)
        var answer = siteModel.requestBlockedInfo(parseInt(port, 10))
        if (answer === "") {
            // A room that refused, dropped or never took the member in has
            // said so already; there is no lobby to show.
            if (!tableModel.loginToLobby(roomParams))
                return
            createTournamentPage(mLobby.isLobbyModerated())
            moveToLobby(0)
            return
        }
        // The room list tells a refusal from a check that timed out or failed.
        var alert = siteModel.blockedAlert(answer)
        if (alert && alert.length >= 2)
            showAlertWindow(alert[0], alert[1])
        else
            showAlertWindow("You are blocked from this lobby", "System Alert")
    }

    // ---- Lobby and tables ---------------------------------------------------

    function createTournamentPage(test) {
        lobbyModerated = test
        if (appendPage("LobbyView.qml", {}) !== null)
            lobbyOpened = true
    }

    function removeTournamentPage() {
        moveToListings(0)
        for (var i = stackView.count - 1; i >= 2; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Lobby")
                removePageAt(i)
        }
        lobbyOpened = false
    }

    function addTextToLobby(newText) {
        var text = String(newText)
        if (text.charAt(0) === " ")
            lobbyChatText = text
        else
            lobbyChatText += text
    }

    function createTableObject(gameWidth, gameHeight, tableNumber) {
        var page = appendPage("GameScreen.qml", {
            "tableNum": tableNumber,
            "gameSizeWidth": gameWidth,
            "gameSizeHeight": gameHeight
        })
        if (page === null)
            return 0
        numTables++
        return stackView.count
    }

    function setGameSize(tblNumber, width, height) {
        var index = findTablePage(tblNumber)
        if (index < 0)
            return
        var page = stackView.itemAt(index)
        page.gameSizeWidth = width
        page.gameSizeHeight = height
    }

    function addTextToTable(tblNumber, newText) {
        var index = findTablePage(tblNumber)
        if (index >= 0)
            stackView.itemAt(index).bodyTextText += newText
    }

    function removeTableObject(tblNumber) {
        moveToLobby(0)
        var index = findTablePage(tblNumber)
        if (index < 0)
            return
        removePageAt(index)
        numTables--
    }

    function removeAllTableObjects() {
        moveToListings(0)
        for (var i = stackView.count - 1; i >= 2; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Table")
                removePageAt(i)
        }
        numTables = 0
    }

    // ---- Private chats ------------------------------------------------------

    // A chat page with both participants: the local user with cVals2 and the
    // other member with cVals (user id, status, sort order, icon, position).
    function newChatPage(playerName, chatID1, chatID2, cVals, cVals2, localName) {
        var page = createFromFile("chatScreen.qml", { "chatID1": chatID1, "chatID2": chatID2 }, stackView)
        if (page === null)
            return null
        callPage(page, "addChatUser", [localName, cVals2])
        callPage(page, "addChatUser", [playerName, cVals])
        return page
    }

    function hideOtherChats(keep) {
        for (var i = 1; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page !== keep && page.windowType === "Chat")
                page.visible = false
        }
    }

    function createChatObject(playerName, chatID1, chatID2, cVals, cVals2) {
        // A chat already on a page (a second grant for the same member) is
        // shown there, not given a second page that its lines never reach.
        if (findChatPage(chatID1, chatID2) >= 0) {
            moveToChat(chatID1, chatID2)
            return
        }
        friendsUsername = qmlFriends.getUsername()
        var page = newChatPage(playerName, chatID1, chatID2, cVals, cVals2, friendsUsername)
        if (page === null)
            return
        chatList.append({ "chat1": chatID1, "chat2": chatID2, "username": playerName })
        chatsAvailable = true
        stackView.addItem(page)
        if (numDialogs <= 0 && numChats <= 0) {
            page.visible = true
            hideOtherChats(page)
            showPage(stackView.count - 1)
        } else {
            page.visible = false
        }
        numChats++
    }

    function addUserToChat(playerName, chatID1, chatID2, cVals) {
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0)
            callPage(stackView.itemAt(index), "addChatUser", [playerName, cVals])
    }

    function addChat(playerName, chatID1, chatID2, cVals, cVals2, cChat) {
        var mayShow = numAlertMessages <= 0 && numChats <= 0
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0) {
            // A line joins its page; the page shown stays the one shown.
            callPage(stackView.itemAt(index), "addChatLine", [cChat])
            return false
        }
        var page = newChatPage(playerName, chatID1, chatID2, cVals, cVals2, friendsUsername)
        if (page === null)
            return false
        callPage(page, "addChatLine", [cChat])
        stackView.addItem(page)
        if (mayShow) {
            page.visible = true
            showPage(stackView.count - 1)
        } else {
            page.visible = false
        }
        chatList.append({ "chat1": chatID1, "chat2": chatID2, "username": playerName })
        chatsAvailable = true
        numChats++
        return true
    }

    // A member left a conference: his page loses him and says so; a page
    // that is not open is not opened for it.
    function userLeftChat(playerName, chatID1, chatID2, userid, cChat) {
        var index = findChatPage(chatID1, chatID2)
        if (index < 0)
            return
        var page = stackView.itemAt(index)
        callPage(page, "removePlayer", [userid])
        callPage(page, "addChatLine", [cChat])
    }

    function changeChatType(chatID1, chatID2, newChat1, newChat2, chat2Convo) {
        var index = findChatPage(chatID1, chatID2)
        if (index < 0)
            return true
        var page = stackView.itemAt(index)
        page.chatID1 = newChat1
        page.chatID2 = newChat2
        for (var i = 0; i < chatList.count; ++i) {
            var entry = chatList.get(i)
            if (entry.chat1 == chatID1 && entry.chat2 == chatID2) {
                chatList.setProperty(i, "chat1", newChat1)
                chatList.setProperty(i, "chat2", newChat2)
                break
            }
        }
        return false
    }

    function closeChat(chatID1, chatID2) {
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0) {
            removePageAt(index)
            numChats--
        }
        for (var i = 0; i < chatList.count; ++i) {
            var entry = chatList.get(i)
            if (entry.chat1 == chatID1 && entry.chat2 == chatID2) {
                chatList.remove(i)
                break
            }
        }
        chatsAvailable = findPage("Chat") >= 0
        showPage(findPage("Friends"))
    }

    function moveToChat(chatID1, chatID2) {
        var index = findChatPage(chatID1, chatID2)
        if (index < 0)
            return
        var page = stackView.itemAt(index)
        page.visible = true
        hideOtherChats(page)
        showPage(index)
    }

    function findAndMoveToChat(playerName) {
        for (var i = 0; i < chatList.count; ++i) {
            var entry = chatList.get(i)
            if (entry.username === playerName) {
                moveToChat(entry.chat1, entry.chat2)
                return true
            }
        }
        return false
    }

    function updatePlayerStatus(userid, statusState) {
        for (var i = 1; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Chat")
                callPage(page, "updatePlayerStatus", [userid, statusState])
        }
    }

    // ---- Overlays -----------------------------------------------------------

    function showAlertWindow(messageLine, titleLine) {
        var title = titleLine === undefined || titleLine === null ? "" : String(titleLine)
        var message = messageLine === undefined || messageLine === null ? "" : String(messageLine)
        if (title === "")
            return
        var i, box
        if (title === "From Dovrane") {
            for (i = 0; i < numAlertMessages; ++i) {
                box = alertMessageObject[i]
                if (box && box.alertTitle === title) {
                    box.alertMessage += "\n\n" + message
                    return
                }
            }
        } else if (title.substring(0, 14) === "Broadcast from") {
            for (i = 0; i < numAlertMessages; ++i) {
                box = alertMessageObject[i]
                if (box && box.alertTitle === title) {
                    box.alertMessage += "\n" + message
                    return
                }
            }
        }
        box = createFromFile("showMessageBox.qml", {
            "alertTitle": title,
            "alertMessage": message,
            "visible": true
        }, appWindow.contentItem)
        if (box === null)
            return
        addOverlay(box)
    }

    // Adds an overlay over the pages and everything shown before it.
    function addOverlay(overlay) {
        overlay.z = 1000 + numAlertMessages
        alertMessageObject.length = numAlertMessages
        alertMessageObject.push(overlay)
        numAlertMessages = alertMessageObject.length
    }

    function closeOverlayAt(index) {
        var overlay = alertMessageObject[index]
        alertMessageObject.splice(index, 1)
        numAlertMessages--
        if (overlay)
            overlay.destroy()
    }

    function removeAlertMessageObject(loading) {
        if (numAlertMessages <= 0)
            return
        if (loading === undefined) {
            closeOverlayAt(numAlertMessages - 1)
            return
        }
        for (var i = numAlertMessages - 1; i >= 0; --i) {
            var overlay = alertMessageObject[i]
            if (overlay && overlay.alertTitle === "Loading Window") {
                closeOverlayAt(i)
                return
            }
        }
    }

    // Closes the given overlay, wherever it is in the list. A message box's
    // buttons use this: an older box can be pressed while a newer overlay is
    // open, and must not close that one instead of itself.
    function removeAlertMessageBox(overlay) {
        for (var i = 0; i < numAlertMessages; ++i) {
            if (alertMessageObject[i] === overlay) {
                closeOverlayAt(i)
                return
            }
        }
    }

    function bootUser(title, message) {
        moveToListings(0)
        displayMode = 1
        bannerVisible = true
        loginMessageText = title + "\n\n" + message
        listingsPage.refreshLoginPage()
        showAlertWindow(message, title)
    }

    // ---- Dialog pages -------------------------------------------------------

    function createFlagPage(flagtitle, flagmessage) {
        if (appendPage("showFlagMessage.qml", { "flagTitle": flagtitle, "flagMessage": flagmessage }) !== null)
            showPage(stackView.count - 1)
    }

    function removeFlagMessage(tableNumber) {
        var tableIndex = tableNumber > 0 ? findTablePage(tableNumber) : -1
        if (tableIndex >= 0)
            showPage(tableIndex)
        else
            showPage(stackView.count - 2)
        removeLastPage()
    }

    function moveToEnter(title, questionTextVal, questionModeVal, groupTextVisible, groupText, defVal, defSource, extraClose) {
        if (extraClose !== undefined)
            removeAlertMessageObject()
        questionTitle = title
        questionHint = "Tap To Enter " + questionTextVal
        questionMode = questionModeVal
        groupQuestionVisible = groupTextVisible ? true : false
        groupHint = "Tap To Enter " + groupText
        if (defVal !== undefined && defVal !== null && String(defVal) !== "") {
            defaultValue = defVal
            questionHint = ""
        } else {
            defaultValue = ""
        }
        defaultSource = defSource !== undefined ? defSource : 0
        if (appendPage("EnterText.qml", {}) !== null)
            showPage(stackView.count - 1)
    }

    function removeEntryObject(tableNumber, sourceType) {
        if (sourceType !== undefined) {
            if (sourceType == 1)
                showPage(findPage("Friends"))
            else
                moveToLobby(0)
        } else if (tableNumber > 0 && findTablePage(tableNumber) >= 0) {
            showPage(findTablePage(tableNumber))
        } else {
            moveToLobby(0)
        }
        removeLastPage()
    }

    function removeDialogObject(tableNumber) {
        for (var i = stackView.count - 1; i >= 1; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog" && page.tableNum == tableNumber) {
                removePageAt(i)
                return
            }
        }
    }

    // The emoticon picker over the pages, for the lobby (table 0), a private
    // chat (table -1 with the chat's ids) or the page of a table.
    function showImageGrid(tableNum, chatID1, chatID2) {
        var table = tableNum === undefined ? 0 : Number(tableNum)
        var picker = createFromFile("imageView.qml", {
            "tableNum": table,
            "chatID1": chatID1 === undefined ? 0 : chatID1,
            "chatID2": chatID2 === undefined ? 0 : chatID2,
            "parentName": table === 0 ? "Lobby" : (table === -1 ? "Chat" : "Game"),
            "alertTitle": "Choose Icons",
            "alertMessage": "Click on Icon to add",
            "visible": true
        }, appWindow.contentItem)
        if (picker !== null)
            addOverlay(picker)
    }

    function moveToChatOptions(tableNumber) {
        if (appendPage("ChatOptions.qml", { "tableNum": tableNumber }) !== null)
            showPage(stackView.count - 1)
    }

    function moveToAboutMobile(tableNumber) {
        aboutMobileTitle = "About Mobile " + mobileGame + "<br /> Version " + qmlGameVersion
        var page = appendPage("aboutMobile.qml", {
            "tableNum": tableNumber,
            "mobileVersion": tableModel.getMobileVersion(tableNumber)
        })
        if (page !== null)
            showPage(stackView.count - 1)
    }
}
