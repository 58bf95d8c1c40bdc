import QtQuick 2.15
import QtQuick.Controls 2.15
import "Markup.js" as Markup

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
    // The site's web address, for the pages' help entries; set by start-up.
    property string siteWebAddress: ""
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
    // ---- Game dialogs: what their pages show and keep from one to the next.
    property var optionValues: [false, true, false, true, false, false, false]
    property var optionStrings: ["Sound", "Count Off", "AutoBear", "AutoDone", "AutoRoll", "HighLight", "Save MatchLog"]
    property var playerList: []
    property var optionsList: []
    property string myPlayerName: ""
    property string player1Text: ""
    property string player2Text: ""
    property string player3Text: ""
    property string player4Text: ""
    property bool dialogBusy: false
    property string dialogVal1: ""
    property string dialogVal2: ""
    property string dialogVal3: ""
    property string dialogVal4: ""
    property var bidFormatList: []
    property var bidFormatDescription: []
    property bool bhidebidformat: false
    property int bidFormatIndex: 0
    property string currentBidFormatDescription: ""
    property bool bhideplayformat: false
    property var bidPlayFormat: []
    property var bidPlayDescription: []
    property int m_GS_iPlayFormat: 0
    property string currentPlayFormatDescription: ""
    property var winningScores: []
    property int m_GS_iWinningScore: 0
    property bool bhidewinning: false
    property int winningScoreIndex: 0
    property var losingScores: []
    property int m_GS_iLosingScore: 0
    property bool bhidelosing: false
    property int losingScoreIndex: 0
    property var bagCountPenalties: []
    property int m_GS_iBagCountLimit: 0
    property int m_GS_iBagCountPenalty: 0
    property int bagCountIndex: 0
    property bool bhidebags: false
    property var handLimits: []
    property bool bhidemaxhands: false
    property int m_GS_iHandLimit: 0
    property int handLimitIndex: 0
    property int m_GS_iHandInc: 0
    property var handLimitIncs: []
    property int handLimitIncIndex: 0
    property bool m_GS_bAllowNil: false
    property bool m_GS_bAllowBlindNil: false
    property bool m_GS_bDisableBots: false
    property bool m_GS_AllowTram: false
    property bool m_HideTram: false
    property bool m_GS_AllowCutthroat: false
    property bool m_HideCutthroat: false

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
    // What the prompt page hands on.
    property string actionPlayer: ""
    property string actionGroup: ""

    // The lobby page's state kept on the window.
    property string lobbyPopListCount: ""
    property var userPermits: 0
    property string menu1Name: ""
    property string menu2Name: ""
    property string menuModerate: "Set Moderate On"
    property string invisibleOption: "Go Invisible"
    property bool gameOnly: false
    property int tableNumber: 0
    property int seatNumber: 0

    // Shared font sizes of the pages.
    property string globalFontFamily: "Verdana"
    property int globalTitlePointSize: 24
    property int globalMessagePointSize: 20
    property int globalButtonPointSize: 28
    property int globalMenuPointSize: 28
    property int loginButtonPointSize: 36
    // Sizes of the friends page.
    property int globalTableTextPointSize: 18
    property int globalMacTableTextPointSize: 18
    property int globalHeaderPointSize: 28
    property int globalPopTextPointSize: 24

    // The friends page's count lines, kept current by the roster model's
    // announcements: rows coming and going, rows changing (a friend coming
    // online changes a row, not the number of rows), and every change of
    // the rosters (a friend hidden by the online-only option changes no row).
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
        function onRostersChanged() { appWindow.refreshFriendCounts() }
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

        // A page shown takes the window at once, and the pages out of sight
        // are not kept half-made beside it. Slid in, on a machine that draws
        // few frames, a page added or taken out while the stack slid left it
        // standing short of the window, and a page slid in from beside the
        // window could stay undrawn: the member saw a blank window whose
        // clicks reached nothing.
        Component.onCompleted: {
            contentItem.highlightMoveDuration = 0
            contentItem.cacheBuffer = 0
        }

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

    // Where each page after the two fixed ones came from: the page shown
    // when it was added (its opener) and that page's kind, and whether it
    // is a table's game's own page. A list of {page, origin}, searched: the
    // stack holds a few pages, and the engine's Map reads past its storage
    // when an entry is deleted from a full one.
    property var pageOrigins: []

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

    function indexOfPage(page) {
        if (!page)
            return -1
        for (var i = 0; i < stackView.count; ++i) {
            if (stackView.itemAt(i) === page)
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

    function originIndex(page) {
        for (var i = 0; i < pageOrigins.length; ++i) {
            if (pageOrigins[i].page === page)
                return i
        }
        return -1
    }

    function storedOrigin(page) {
        var i = originIndex(page)
        return i >= 0 ? pageOrigins[i].origin : null
    }

    function forgetOrigin(page) {
        var i = originIndex(page)
        if (i >= 0)
            pageOrigins.splice(i, 1)
    }

    function originOf(page) {
        var origin = storedOrigin(page)
        return origin ? origin : { "opener": null, "openerType": "", "game": false }
    }

    // A dialog page of a table: its game's own pages, wherever they were
    // shown, and the pages its game page opened. A chat page hands the
    // pages it opens table 1 too, but they are the chat's.
    function belongsToTable(page, tblNumber) {
        if (!page || page.windowType !== "Dialog" || page.tableNum <= 0
                || (tblNumber !== undefined && page.tableNum != tblNumber))
            return false
        var origin = originOf(page)
        return origin.game || origin.openerType !== "Chat"
    }

    // A page that goes with its table: the game page, and the pages the
    // table's game opened, which serve a game that is gone. An about or
    // chat options page opened from the game page is the member's own: it
    // stays until he closes it.
    function goesWithTable(page, tblNumber) {
        if (page && page.windowType === "Table")
            return tblNumber === undefined || page.tableNum == tblNumber
        return belongsToTable(page, tblNumber) && originOf(page).game
    }

    // Shows a page of the stack. The page shown is always visible: a chat
    // page added hidden is shown, and the other chats hidden. A picker is
    // shown only over the page that opened it, and a menu only over its own
    // page: whatever takes the window from that page closes them, so an
    // icon picked lands in the line of the page the member sees and no
    // entry acts on a page he no longer sees.
    function showPage(index) {
        if (index < 0 || index >= stackView.count)
            return
        var page = stackView.itemAt(index)
        closeOverlaysWhere(function (overlay) {
            return overlay.pageType === "imageView" && imageGridPage(overlay) !== page
        })
        if (stackView.currentItem !== page)
            closeMenusOf(stackView.currentItem)
        if (page && page.windowType === "Chat")
            hideOtherChats(page)
        if (page && !page.visible)
            page.visible = true
        stackView.currentIndex = index
        standOnCurrentPage()
        focusPageShown()
    }

    // The member types where he looks. The page shown takes the keys in its
    // chat line, the cursor at the line's end, whenever it is shown and
    // whenever a page, box or picker over it closes; a page without a line
    // takes them itself (a prompt in its first field), so that none reach
    // a line out of sight. A box over the page that holds the keys (its own
    // controls), or a menu open over it, keeps them while it is open.
    function focusPageShown() {
        var page = stackView.currentItem
        if (!page || keysHeldOver())
            return
        var line = page.entryLine
        if (line && line.visible) {
            line.forceActiveFocus()
            line.cursorPosition = line.length
        } else if (!holds(page, appWindow.activeFocusItem)) {
            page.forceActiveFocus()
        }
    }

    function holds(ancestor, item) {
        for (var p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    function keysHeldOver() {
        var item = appWindow.activeFocusItem
        if (holds(appWindow.overlay, item))
            return true
        for (var i = 0; i < numAlertMessages; ++i) {
            if (holds(alertMessageObject[i], item))
                return true
        }
        return false
    }

    // The stack's view stands on its current page at once. Left to follow
    // its current index by itself, the view lags a step behind when the
    // page it left was its last one, and a page taken out meanwhile can
    // leave it standing between pages or on the first one: the member saw
    // another page than the one shown, its clicks reaching nothing.
    function standOnCurrentPage() {
        if (stackView.currentIndex >= 0)
            stackView.contentItem.positionViewAtIndex(stackView.currentIndex, ListView.Beginning)
    }

    // A page's menus are its own popups, declared on the page (an entry's
    // submenu too): any of them open closes.
    function closeMenusOf(page) {
        var objects = page ? page.data : []
        for (var i = 0; i < objects.length; ++i) {
            var popup = objects[i]
            if (popup && popup.opened !== undefined && typeof popup.close === "function" && popup.visible)
                popup.close()
        }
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

    // Pages join the stack only through addPage and leave it only through
    // removePages, which read the counters, the chat list's entries and
    // lobbyOpened off the stack after each change. A page added may be a
    // table's game's own (gamePage).
    function addPage(page, gamePage) {
        var opener = stackView.currentItem
        pageOrigins.push({
            "page": page,
            "origin": {
                "opener": opener,
                "openerType": opener ? opener.windowType : "",
                "game": gamePage === true
            }
        })
        stackView.addItem(page)
        syncStackState()
    }

    function appendPage(file, properties, gamePage) {
        var page = createFromFile(file, properties, stackView)
        if (page === null)
            return null
        addPage(page, gamePage)
        return page
    }

    // Adds a page and shows it.
    function openDialogPage(file, properties, gamePage) {
        var page = appendPage(file, properties, gamePage)
        if (page !== null)
            showPage(stackView.count - 1)
        return page
    }

    // A page a table's game opens: shown over whatever is shown, and gone
    // with the table.
    function openGamePage(file, properties) {
        return openDialogPage(file, properties, true)
    }


    function syncStackState() {
        var chats = 0, dialogs = 0, tables = 0, lobby = false
        for (var i = 0; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (!page)
                continue
            switch (page.windowType) {
            case "Chat": ++chats; break
            case "Dialog": ++dialogs; break
            case "Table": ++tables; break
            case "Lobby": lobby = true; break
            }
        }
        numChats = chats
        numDialogs = dialogs
        numTables = tables
        chatsAvailable = chats > 0
        lobbyOpened = lobby
    }

    // ---- The page shown ----------------------------------------------------
    //
    // What the member does on the page shown (a menu entry, a button, a chat
    // chosen under Chats) shows the page he asked for. What arrives (a room
    // that takes him in, a game that starts, a chat granted or begun, a
    // boot, a table or the room that goes) takes the window only while he
    // is not on a dialog page (a prompt, a flag, an about or options page):
    // he finishes that first, and what arrived waits, listed where he finds
    // it (the Chats menu, the table's row, the lobby's button). A chat waits
    // beside another chat too: only the first takes the window. A flag and
    // a game's dialog page are shown over anything: they are opened over
    // the page shown and return to it. So every dialog page on the stack is
    // the page shown or one the page shown returns to.

    function isDialog(page) {
        return page !== null && page !== undefined && page.windowType === "Dialog"
    }

    function mayTakeWindow() {
        return !isDialog(stackView.currentItem)
    }

    function showArrived(index) {
        if (index >= 0 && mayTakeWindow())
            showPage(index)
    }

    // The first page on the chain of openers from this page that stays.
    function survivingOpener(page, doomed) {
        var opener = originOf(page).opener
        for (var steps = 0; opener && steps <= stackView.count; ++steps) {
            if (doomed.indexOf(opener) < 0 && indexOfPage(opener) >= 0)
                return opener
            opener = originOf(opener).opener
        }
        return null
    }

    // The one place pages leave the stack; the two fixed pages never do. A
    // member on a page that goes goes back along the chain of pages he came
    // from, skipping those that go with it: to a dialog page found there,
    // which he has yet to finish; otherwise to the page the caller names
    // when it stays, else the page found, else the friends page. A page
    // opened from one that goes is from then on opened from its opener.
    function removePages(pages, named) {
        var doomed = []
        for (var i = 0; i < pages.length; ++i) {
            if (indexOfPage(pages[i]) >= 2 && doomed.indexOf(pages[i]) < 0)
                doomed.push(pages[i])
        }
        if (doomed.length === 0)
            return
        if (doomed.indexOf(stackView.currentItem) >= 0) {
            var back = survivingOpener(stackView.currentItem, doomed)
            var namedStays = named && doomed.indexOf(named) < 0 && indexOfPage(named) >= 0
            showOrFriends(isDialog(back) || !namedStays ? back : named)
        }
        for (var j = 0; j < stackView.count; ++j) {
            var page = stackView.itemAt(j)
            var origin = storedOrigin(page)
            if (origin && doomed.indexOf(page) < 0 && doomed.indexOf(origin.opener) >= 0)
                origin.opener = survivingOpener(page, doomed)
        }
        for (var k = 0; k < doomed.length; ++k) {
            var gone = stackView.takeItem(indexOfPage(doomed[k]))
            if (!gone)
                continue
            if (gone.windowType === "Chat")
                removeChatListEntry(gone.chatID1, gone.chatID2)
            forgetOrigin(gone)
            gone.destroy()
        }
        standOnCurrentPage()
        syncStackState()
    }

    // The pages after the two fixed ones that pass the test.
    function pagesWhere(test) {
        var found = []
        for (var i = stackView.count - 1; i >= 2; --i) {
            var page = stackView.itemAt(i)
            if (page && test(page))
                found.push(page)
        }
        return found
    }

    function showOrFriends(page) {
        if (!page || page.windowType === "Friends")
            moveToFriends(0)
        else
            showPage(indexOfPage(page))
    }

    // The newest dialog page: what a caller that does not say which page
    // closes means.
    function newestDialogPage() {
        for (var i = stackView.count - 1; i >= 2; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog")
                return page
        }
        return null
    }

    // The page a table's closing dialog hands the member to: the table's
    // newest other dialog page, else its game page.
    function tableTarget(tblNumber, closing) {
        var tableIndex = findTablePage(tblNumber)
        if (tableIndex < 0)
            return -1
        for (var i = stackView.count - 1; i > tableIndex; --i) {
            var page = stackView.itemAt(i)
            if (page !== closing && belongsToTable(page, tblNumber))
                return i
        }
        return tableIndex
    }

    // Closes a dialog page by itself. One opened on the friends page or on
    // a chat returns there, whatever closed it (the friends page's prompts
    // name the lobby for some keys or requests, a chat's pages table 1).
    // Any other goes to the page its caller names ("friends", "lobby", the
    // table's newest page "table", its game page "tablePage", or none) when
    // that is there, unless it was shown over a dialog page the member has
    // yet to finish; else to the page it was opened from. One opened on a
    // game page stays that table's when the game page went: a new game at
    // the table is what it returns to, not the page the old game page had
    // been opened over.
    function closeDialogPage(page, named, tblNumber) {
        if (indexOfPage(page) < 2)
            return
        var opener = survivingOpener(page, [page])
        var target = -1
        if (originOf(page).openerType === "Table" || !opener
                || (opener.windowType !== "Friends" && opener.windowType !== "Chat")) {
            if (named === "friends")
                target = findPage("Friends")
            else if (named === "lobby")
                target = findPage("Lobby")
            else if (named === "table")
                target = tableTarget(tblNumber, page)
            else if (named === "tablePage")
                target = findTablePage(tblNumber)
        }
        removePages([page], target >= 0 ? stackView.itemAt(target) : null)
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
        // A member on a prompt, a flag or an options page finishes it first:
        // a game that starts meanwhile waits in the lobby's list, where his
        // click brings it, and the page he is on is not left out of reach.
        // A page of the table's own comes after its game page: one left by
        // a game page of that number that went is his to finish too.
        var current = stackView.currentItem
        var tableIndex = findTablePage(tblNumber)
        if (isDialog(current)
                && !(tableIndex >= 0 && belongsToTable(current, tblNumber) && indexOfPage(current) > tableIndex))
            return
        if (tableIndex < 0) {
            moveToLobby(0)
            return
        }
        showPage(tableTarget(tblNumber, null))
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
            // The member may have gone on while the room answered: a dialog
            // page he opened meanwhile is his to finish, and the lobby then
            // waits under the lobby's button.
            showArrived(findPage("Lobby"))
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
        appendPage("LobbyView.qml", {})
    }

    // The lobby's test call of the root (nothing in the program makes it):
    // the answer is what was given.
    function myQmlFunction(value) {
        return value
    }

    // The room goes with its lobby page and that page's picker; the member
    // is shown the room listings. A flag or a prompt stays until he closes
    // it: its request, with no room to go over, is not sent.
    function removeTournamentPage() {
        closeImageGrid(0)
        showThenRemove(listingsPage, pagesWhere(function (page) { return page.windowType === "Lobby" }))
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
            callPage(stackView.itemAt(index), "addText", [newText])
    }

    // A table goes with its game page, its game's own pages and its
    // overlays (its picker, options and game dialogs); the member is shown
    // the lobby.
    function removeTableObject(tblNumber) {
        if (findTablePage(tblNumber) < 0)
            return
        closeOverlaysWhere(function (overlay) { return overlay.tableNum == tblNumber })
        showThenRemove(pageAt(findPage("Lobby")), pagesWhere(function (page) { return goesWithTable(page, tblNumber) }))
    }

    // Every table goes as the table above does; the member is shown the
    // room listings.
    function removeAllTableObjects() {
        closeOverlaysWhere(function (overlay) { return overlay.tableNum > 0 })
        showThenRemove(listingsPage, pagesWhere(function (page) { return goesWithTable(page) }))
    }

    // A table or the room that goes shows the member the page named from
    // any page but a dialog page, which stays shown until he closes it; the
    // pages go after. A member on a dialog page that goes (a game's own)
    // goes back the way he came.
    function showThenRemove(named, pages) {
        if (named && pages.indexOf(named) < 0 && !isDialog(stackView.currentItem))
            showPage(indexOfPage(named))
        removePages(pages, named)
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

    // A new chat page joins the stack and the chat list. It is shown when
    // nothing else wants the member first (no other chat, no dialog page:
    // he finishes a prompt, a flag or an options page before a chat takes
    // the window); otherwise it waits, hidden, under Chats.
    function addChatPage(page, name, mayShow) {
        page.visible = mayShow
        chatList.append({ "chat1": page.chatID1, "chat2": page.chatID2, "username": name })
        addPage(page)
        if (mayShow)
            showPage(stackView.count - 1)
    }

    function removeChatListEntry(chatID1, chatID2) {
        for (var i = 0; i < chatList.count; ++i) {
            var entry = chatList.get(i)
            if (entry.chat1 == chatID1 && entry.chat2 == chatID2) {
                chatList.remove(i)
                return
            }
        }
    }

    // A chat granted to the member, or a conference the server reports,
    // gets its page; it shows when nothing wants the member first (no other
    // chat, no dialog page), and otherwise waits under Chats. A chat already
    // on a page (a second grant) is not given a second page that its lines
    // never reach, and as a second page would, it waits where it is.
    function createChatObject(playerName, chatID1, chatID2, cVals, cVals2) {
        if (findChatPage(chatID1, chatID2) >= 0)
            return
        friendsUsername = qmlFriends.getUsername()
        var page = newChatPage(playerName, chatID1, chatID2, cVals, cVals2, friendsUsername)
        if (page === null)
            return
        addChatPage(page, playerName, numDialogs <= 0 && numChats <= 0)
    }

    function addUserToChat(playerName, chatID1, chatID2, cVals) {
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0)
            callPage(stackView.itemAt(index), "addChatUser", [playerName, cVals])
    }

    // A member's name without the bold markup a chat line gives it.
    function plainChatName(playerName) {
        var name = String(playerName)
        if (name.length >= 7 && name.substring(0, 3) === "<b>" && name.substring(name.length - 4) === "</b>")
            return name.substring(3, name.length - 4)
        return name
    }

    function addChat(playerName, chatID1, chatID2, cVals, cVals2, cChat) {
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0) {
            // A line joins its page; the page shown stays the one shown.
            callPage(stackView.itemAt(index), "addChatLine", [cChat])
            return false
        }
        // The friends window names the sender as its line shows him, in
        // bold; his chat is listed, and found again, by his plain name.
        var name = plainChatName(playerName)
        var page = newChatPage(name, chatID1, chatID2, cVals, cVals2, friendsUsername)
        if (page === null)
            return false
        callPage(page, "addChatLine", [cChat])
        addChatPage(page, name, numAlertMessages <= 0 && numDialogs <= 0 && numChats <= 0)
        return true
    }

    // A member left a conference: his page no longer lists him, and writes
    // no line of it; a page that is not open is not opened for it.
    function userLeftChat(playerName, chatID1, chatID2, userid) {
        var index = findChatPage(chatID1, chatID2)
        if (index < 0)
            return
        callPage(stackView.itemAt(index), "removePlayer", [userid])
    }

    // The page, its chat list entry and a picker it opened take the new key.
    function changeChatType(chatID1, chatID2, newChat1, newChat2, chat2Convo) {
        var index = findChatPage(chatID1, chatID2)
        if (index < 0)
            return true
        var picker = imageGridIndex(-1, chatID1, chatID2)
        if (picker >= 0) {
            alertMessageObject[picker].chatID1 = newChat1
            alertMessageObject[picker].chatID2 = newChat2
        }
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

    // The chat's page goes with its picker; the member on it is shown the
    // friends page.
    function closeChat(chatID1, chatID2) {
        closeImageGrid(-1, chatID1, chatID2)
        var index = findChatPage(chatID1, chatID2)
        if (index < 0) {
            removeChatListEntry(chatID1, chatID2)
            return
        }
        removePages([stackView.itemAt(index)], friendsPage)
    }

    function moveToChat(chatID1, chatID2) {
        showPage(findChatPage(chatID1, chatID2))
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
        focusPageShown()
    }

    function closeOverlaysWhere(test) {
        for (var i = numAlertMessages - 1; i >= 0; --i) {
            var overlay = alertMessageObject[i]
            if (overlay && test(overlay))
                closeOverlayAt(i)
        }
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

    // Closes the game results overlay, if one is open.
    function closeCanastaResults() {
        for (var i = numAlertMessages - 1; i >= 0; --i) {
            var overlay = alertMessageObject[i]
            if (overlay && overlay.windowType === "Dialog" && overlay.pageType === "Game Results") {
                closeOverlayAt(i)
                return
            }
        }
    }

    // A table's own overlays (its picker, its options and game dialogs);
    // the boxes of the room and of the friends service belong to no table.
    function closeTableOverlays(tblNumber) {
        closeOverlaysWhere(function (overlay) { return overlay.tableNum == tblNumber })
    }

    // The friends server's words go into the banner and the box's message,
    // which read markup: escaped, they show as written.
    function bootUser(title, message) {
        showArrived(findPage("Listings"))
        displayMode = 1
        bannerVisible = true
        loginMessageText = Markup.escaped(title) + "\n\n" + Markup.escaped(message)
        listingsPage.refreshLoginPage()
        showAlertWindow(Markup.escaped(message), title)
    }

    // ---- Dialog pages -------------------------------------------------------

    // A flag stays until its Okay, whatever goes meanwhile: a warning is
    // read before it goes.
    function createFlagPage(flagtitle, flagmessage) {
        openDialogPage("showFlagMessage.qml", { "flagMessageTitle": flagtitle, "flagMessageBody": flagmessage })
    }

    // The flag page closes itself, named as a second argument (a caller
    // that names none closes the newest dialog page), and returns to the
    // table's page, or where it was opened from. The native side's call
    // keeps its one argument.
    function removeFlagMessage(tableNumber) {
        var page = arguments.length > 1 && arguments[1] ? arguments[1] : newestDialogPage()
        closeDialogPage(page, tableNumber > 0 ? "tablePage" : "", tableNumber)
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
        openDialogPage("EnterText.qml", {})
    }

    // A page closes itself, named as a third argument (a caller that names
    // none closes the newest dialog page). With a source it returns to the
    // friends page (1) or the lobby; without one to the table's page (a
    // number above 0) or the lobby; where that page is not there, to the
    // page it was opened from. The native side's call keeps its two
    // arguments.
    function removeEntryObject(tableNumber, sourceType) {
        var page = arguments.length > 2 && arguments[2] ? arguments[2] : newestDialogPage()
        var named
        if (sourceType !== undefined && sourceType !== null)
            named = sourceType == 1 ? "friends" : "lobby"
        else
            named = tableNumber > 0 ? "table" : "lobby"
        closeDialogPage(page, named, tableNumber)
    }

    function removeDialogObject(tableNumber) {
        for (var i = stackView.count - 1; i >= 2; --i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog" && page.tableNum == tableNumber) {
                closeDialogPage(page, "table", tableNumber)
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

    // The picker a page opened (the lobby with table 0, a chat with -1 and
    // its two ids, a table with its number), found on the overlay list
    // however it came to close: its "Close", a page's Send, the page's end.
    function imageGridIndex(tableNum, chatID1, chatID2) {
        for (var i = 0; i < numAlertMessages; ++i) {
            var overlay = alertMessageObject[i]
            if (overlay && overlay.pageType === "imageView" && overlay.tableNum == tableNum
                    && (tableNum != -1 || (overlay.chatID1 == chatID1 && overlay.chatID2 == chatID2)))
                return i
        }
        return -1
    }

    // The page a picker adds its codes to: the lobby's, its chat's or its
    // table's; null once that page has gone.
    function imageGridPage(picker) {
        var index
        if (picker.tableNum == 0)
            index = findPage("Lobby")
        else if (picker.tableNum == -1)
            index = findChatPage(picker.chatID1, picker.chatID2)
        else
            index = findTablePage(picker.tableNum)
        return index >= 0 ? stackView.itemAt(index) : null
    }

    function isImageGridOpen(tableNum, chatID1, chatID2) {
        return imageGridIndex(tableNum, chatID1, chatID2) >= 0
    }

    function closeImageGrid(tableNum, chatID1, chatID2) {
        var index = imageGridIndex(tableNum, chatID1, chatID2)
        if (index >= 0)
            closeOverlayAt(index)
    }

    // A page's "Icons": closes the page's picker when it is open, wherever
    // it stands among the overlays; opens one otherwise.
    function toggleImageGrid(tableNum, chatID1, chatID2) {
        var index = imageGridIndex(tableNum, chatID1, chatID2)
        if (index < 0) {
            showImageGrid(tableNum, chatID1, chatID2)
            return
        }
        Qt.inputMethod.hide()
        closeOverlayAt(index)
    }

    // The emoticon picker's code added to the end of the entry line of the
    // page that opened it, where the member goes on typing. The page may
    // have gone while the picker stayed open (its table left, its chat
    // closed): then nothing is added.
    function addMacroToPage(index, macro) {
        if (index < 0)
            return
        stackView.itemAt(index).entryText += macro
        if (index === stackView.currentIndex)
            focusPageShown()
    }

    function addMacroToLobbyEntry(macro) {
        addMacroToPage(findPage("Lobby"), macro)
    }

    function addMacroToChatEntry(macro, chatID1, chatID2) {
        addMacroToPage(findChatPage(chatID1, chatID2), macro)
    }

    function addMacroToTableEntry(macro, tableNum) {
        addMacroToPage(findTablePage(tableNum), macro)
    }

    function moveToChatOptions(tableNumber) {
        openDialogPage("ChatOptions.qml", { "tableNum": tableNumber })
    }

    function moveToAboutMobile(tableNumber) {
        aboutMobileTitle = "About Mobile " + mobileGame + "<br /> Version " + qmlGameVersion
        openDialogPage("aboutMobile.qml", {
            "tableNum": tableNumber,
            "mobileVersion": tableModel.getMobileVersion(tableNumber)
        })
    }

    // ---- Game dialogs -------------------------------------------------------

    // Entry i of a list the native side sent, or the fallback past its end.
    function entryAt(list, i, fallback) {
        return list !== undefined && list !== null && i < list.length ? list[i] : fallback
    }

    function findDialogPage(type) {
        for (var i = 0; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog" && page.pageType === type)
                return i
        }
        return -1
    }

    function findDialogOverlay(type) {
        for (var i = 0; i < numAlertMessages; ++i) {
            var overlay = alertMessageObject[i]
            if (overlay && overlay.windowType === "Dialog" && overlay.pageType === type)
                return i
        }
        return -1
    }

    function openDialogOverlay(file, properties) {
        var overlay = createFromFile(file, properties, appWindow.contentItem)
        if (overlay !== null)
            addOverlay(overlay)
        return overlay
    }

    // Closes the newest dialog page when it is the dialog named; an overlay
    // or another dialog is left alone. A chat page added after it (hidden,
    // while the dialog was shown) does not keep it from closing.
    function closeLastDialog(type, tblNumber) {
        var page = newestDialogPage()
        if (page && page.pageType === type)
            closeDialogPage(page, "table", tblNumber)
    }

    function setGameOptions(labs) {
        var labels = optionStrings.slice()
        for (var i = 0; i < 6; ++i)
            labels[i] = String(entryAt(labs, i, labels[i]))
        optionStrings = labels
    }

    function moveToGameOptions(pType, tblNumber, vals) {
        var values = []
        for (var x = 0; x < 7; ++x)
            values.push(entryAt(vals, x, 0) > 0)
        optionValues = values
        if (pType === "Opening Pachisi Options") {
            showPachisiOptions(tblNumber, vals)
            return
        }
        openGamePage("bgGameOptions.qml", { "tableNum": tblNumber, "pageType": pType })
    }

    function showPachisiOptions(tblNumber, vals) {
        if (findDialogPage("Opening Pachisi Options") >= 0)
            return
        var page = openGamePage("pachisiGameOptions.qml", { "tableNum": tblNumber })
        if (page !== null)
            callPage(page, "setOptions", [vals, tblNumber])
    }

    function showTableOptions(titleLine, tableNum, myName, pList, oList) {
        var names = [], words = []
        for (var i = 0; i < 4; ++i) {
            names.push(String(entryAt(pList, i, "")))
            words.push(Number(entryAt(oList, i, 0)))
        }
        playerList = names
        optionsList = words
        myPlayerName = myName
        player1Text = names[0]
        player2Text = names[1]
        player3Text = names[2]
        player4Text = names[3]
        openDialogOverlay("tableOptions.qml", { "alertTitle": titleLine, "tableNum": tableNum })
    }

    function setSpadesOptions1(vBFL, vBFD, bHBF, iBFI, bHPF, vBPF, vBPD, vWS) {
        bidFormatIndex = iBFI
        bidFormatList = vBFL
        bidFormatDescription = vBFD
        bhidebidformat = bHBF
        bhideplayformat = bHPF
        bidPlayFormat = vBPF
        bidPlayDescription = vBPD
        winningScores = vWS
    }

    function setSpadesOptions2(iWS, bHW, vLS, iLS, bHL, vBCP, iBC, iBP) {
        m_GS_iWinningScore = iWS
        bhidewinning = bHW
        losingScores = vLS
        m_GS_iLosingScore = iLS
        bhidelosing = bHL
        bagCountPenalties = vBCP
        m_GS_iBagCountLimit = iBC
        m_GS_iBagCountPenalty = iBP
        switch (iWS) {
        case 0: winningScoreIndex = 0; break
        case 300: winningScoreIndex = 1; break
        case 400: winningScoreIndex = 2; break
        case 1000: winningScoreIndex = 4; break
        default: winningScoreIndex = 3
        }
        switch (iLS) {
        case 0: losingScoreIndex = 0; break
        case -300: losingScoreIndex = 2; break
        case -500: losingScoreIndex = 3; break
        case -1000: losingScoreIndex = 4; break
        default: losingScoreIndex = 1
        }
        if (iBC === 5 && iBP === -50)
            bagCountIndex = 1
        else if (iBC === 5 && iBP === -100)
            bagCountIndex = 2
        else if (iBC === 7 && iBP === -100)
            bagCountIndex = 3
        else if (iBC === 0 && iBP === 0)
            bagCountIndex = 4
    }

    function setSpadesOptions3(bHB, vHL, iHL, bHMH, vHLI, iIHI, bAN, bABN, bDB) {
        bhidebags = bHB
        handLimits = vHL
        bhidemaxhands = bHMH
        m_GS_iHandLimit = iHL
        m_GS_iHandInc = iIHI
        handLimitIncs = vHLI
        m_GS_bAllowNil = bAN
        m_GS_bAllowBlindNil = bABN
        m_GS_bDisableBots = bDB
        switch (iHL) {
        case 5: handLimitIndex = 1; break
        case 6: handLimitIndex = 2; break
        case 8: handLimitIndex = 3; break
        case 10: handLimitIndex = 4; break
        case 12: handLimitIndex = 5; break
        default: handLimitIndex = 0
        }
        handLimitIncIndex = iIHI - 1 >= 0 && iIHI - 1 <= 2 ? iIHI - 1 : 0
    }

    function showSpadesOptions(Table, bAT, bHT, bCT, bHCT) {
        m_GS_AllowTram = bAT
        m_HideTram = bHT
        m_GS_AllowCutthroat = bCT
        m_HideCutthroat = bHCT
        openGamePage("spadesOptions.qml", { "pageType": "Opening Spades Options", "tableNum": Table })
    }

    function showEuchreOptions(tblNumber, winningScores, indexList) {
        if (findDialogPage("Opening Euchre Options") >= 0)
            return
        var page = openGamePage("euchreOptions.qml", { "tableNum": tblNumber })
        if (page !== null)
            callPage(page, "setDefaults", [tblNumber, winningScores, indexList])
    }

    function showCanastaOptions(tblNumber, sentDefaults) {
        if (findDialogPage("Opening Canasta Options") >= 0)
            return
        var page = openGamePage("canastaOptions.qml", { "tableNum": tblNumber })
        if (page !== null)
            callPage(page, "setDefaults", [tblNumber, sentDefaults])
    }

    function showGinRummyOptions1(tblNumber, enableTeamPlay, fullOklahoma, ginAdvertise, ginDeadwood) {
        if (findDialogPage("Opening GinRummy Options") >= 0)
            return
        var page = openGamePage("ginrummyOptions.qml", { "tableNum": tblNumber })
        if (page !== null)
            callPage(page, "setDefaults1", [tblNumber, enableTeamPlay, fullOklahoma, ginAdvertise, ginDeadwood])
    }

    function showGinRummyOptions2(tblNumber, ginPoints, ginUndercuts, ginEndGame, ginEndHand, indexes) {
        for (var i = 0; i < stackView.count; ++i) {
            var page = stackView.itemAt(i)
            if (page && page.windowType === "Dialog" && page.pageType === "Opening GinRummy Options"
                    && page.tableNum == tblNumber) {
                callPage(page, "setDefaults2", [ginPoints, ginUndercuts, ginEndGame, ginEndHand, indexes])
                return
            }
        }
    }

    function showPinochleOptions(tblNumber, winScores, hLimits, params) {
        if (findDialogPage("Opening Pinochle Options") >= 0)
            return
        var page = openGamePage("pinochleOptions.qml", { "tableNum": tblNumber })
        if (page === null)
            return
        page.winningScores = winScores
        page.handLimits = hLimits
        callPage(page, "setDefaults", [tblNumber, params])
    }

    function showPinochleBidOptions(tblNumber, mString, isBidPass, bidMinimum, maxPlayerBid, bOptions) {
        if (findDialogOverlay("Pinochle Bid Options") >= 0)
            return
        var overlay = openDialogOverlay("pinochleBidOptions.qml", { "tableNum": tblNumber })
        if (overlay !== null)
            callPage(overlay, "setDefaults", [tblNumber, mString, bOptions, isBidPass, bidMinimum, maxPlayerBid])
    }

    function showPinochlePickTrumpOptions(tblNumber, pams) {
        if (findDialogOverlay("Pick The Trump Suite") >= 0)
            return
        var overlay = openDialogOverlay("pinochleTrumpOptions.qml", { "tableNum": tblNumber })
        if (overlay !== null)
            callPage(overlay, "setDefaults", [tblNumber, pams])
    }

    function showPinochleStallDlgOptions(tblNumber) {
        if (findDialogPage("Stall Timer Options") < 0)
            openGamePage("pinochleStallTimerOptions.qml", { "tableNum": tblNumber })
    }

    function showTruthOrDare(tblNumber) {
        openDialogOverlay("spadesTruthOrDareDialog.qml", { "tableNum": tblNumber })
    }

    function showTwistedMirrors(tblNumber) {
        openDialogOverlay("spadesTwistedMirrorsDialog.qml", { "tableNum": tblNumber })
    }

    function showHandHistory(tblNumber, tm1, tm2) {
        openGamePage("spadesHandHistory.qml", {
            "pageType": "Hand History",
            "tableNum": tblNumber,
            "team1Name": tm1,
            "team2Name": tm2
        })
    }

    function showCanastaResults(title1, body1, title2, body2, button1, tNum) {
        if (findDialogOverlay("Game Results") >= 0)
            return
        openDialogOverlay("canastaResults.qml", {
            "starttitle1": "<center>" + title1 + "</center>",
            "startbody1": "<center>" + body1 + "</center>",
            "starttitle2": "<center>" + title2 + "</center>",
            "startbody2": "<center>" + body2 + "</center>",
            "startbutton": button1,
            "tableNum": tNum
        })
    }

    function closeSpadesOptions(tblNumber) { closeLastDialog("Opening Spades Options", tblNumber) }
    function closeGinRummyOptions(tblNumber) { closeLastDialog("Opening GinRummy Options", tblNumber) }
    function closePinochleOptions(tblNumber) { closeLastDialog("Opening Pinochle Options", tblNumber) }
    function closePinochleBiddingOptions(tblNumber) { closeLastDialog("Pinochle Bid Options", tblNumber) }
    function closePachisiOptions(tblNumber) { closeLastDialog("Opening Pachisi Options", tblNumber) }
    function closeCanastaOptions(tblNumber) { closeLastDialog("Opening Canasta Options", tblNumber) }
}
