import QtQuick 2.15
import QtQuick.Controls 2.15

// The site's rooms for this game, grouped under header rows by room type;
// a left click on a room enters it. While the user may not play, the login
// banner covers the page.
Item {
    id: listingsPage

    property string pageType: "Lobby Listings"
    property string windowType: "Listings"
    property string fontName: "Helvetica [Cronyx]"
    // True while a room click is being handled: entering a room waits on the
    // web server and the lobby with the event loop running, so further
    // clicks arrive meanwhile and must not start a second login.
    property bool choiceClicked: false
    property var groupNames: ["", "Social", "Competitive", "Rated", "Tournaments", "League and Ladders",
                              "", "", "", "", "Meeting Room"]

    function groupLabel(roomType) {
        return roomType >= 0 && roomType < groupNames.length ? groupNames[roomType] : ""
    }

    // The site's texts are rich text; their line breaks must still break.
    function siteRichText(text) {
        return String(text).replace(/\r?\n/g, "<br />")
    }

    function refreshLoginPage() {
        openingLoginBanner.visible = Qt.binding(function() { return appWindow.bannerVisible })
        bannerMessageText.text = Qt.binding(function() { return siteRichText(appWindow.loginMessageText) })
    }

    function roomClicked(gameName, roomName, gameType, ipAddress, roomParams, button) {
        if (appWindow.bannerVisible)
            return
        tableView.currentIndex = -1
        tableView.forceActiveFocus()
        if (button !== Qt.LeftButton || gameName === "")
            return
        if (choiceClicked)
            return
        choiceClicked = true
        // Entered once the click has been delivered: the entry waits on the
        // site with the event loop running, and a click still being
        // delivered would hold the pointer and swallow the next one.
        Qt.callLater(enterRoom, roomName, gameType, ipAddress, roomParams)
    }

    function enterRoom(roomName, gameType, ipAddress, roomParams) {
        try {
            if (appWindow.singleApp === 100)
                appWindow.loginToLobby(roomName, gameType, ipAddress, roomParams)
        } finally {
            // A failing login must not leave the page refusing every room.
            choiceClicked = false
        }
    }

    function checkLogin() {
        appWindow.lobbyChatText = ""
        appWindow.lobbyOpened = false
        tableModel.stopZANCommunications()
        siteModel.logout()
        qmlFriends.logout()
        var status = qmlFriends.loginToFriendsServer()
        appWindow.friendsUsername = qmlFriends.getUsername()
        var word = tableModel.handleLoginStatus(
                    siteModel.initializeConnection(appWindow.mobileGame, appWindow.qmlGameVersion, qmlFriends.macID()))
        if (word === undefined || word === null || word === "") {
            appWindow.showAlertWindow("Please try back later", "Server Not available")
            return
        }
        refreshLoginPage()
        // An unanswered login information is said on the banner and in an
        // alert; the rooms are still listed below it.
        var timedOut = siteModel.timeoutAlert()
        if (timedOut.length === 2) {
            appWindow.bannerVisible = true
            appWindow.loginMessageText = timedOut[1] + "\n" + timedOut[0]
            appWindow.showAlertWindow(timedOut[0], timedOut[1])
        }
        if (status === "loginFailure") {
            appWindow.bannerVisible = true
            appWindow.loginMessageText = "Login failure\nInvalid username or password"
            appWindow.showAlertWindow("Invalid username or password", "Login Failure")
        } else if (status === "Cancelled") {
            appWindow.bannerVisible = true
            appWindow.loginMessageText = "Login failure\nLogin cancelled by user"
            appWindow.showAlertWindow("Login cancelled by user", "Login Failure")
        } else {
            var result = siteModel.loadListings(true, appWindow.mobileID)
            if (result === "LoginFailure") {
                appWindow.moveToListings(0)
                appWindow.showAlertWindow("Invalid username or password", "Login Failure")
            } else if (result === "Timeout") {
                appWindow.moveToListings(0)
                appWindow.showAlertWindow("Please try back later", "Server timeout")
            }
        }
    }

    Component.onCompleted: {
        if (appWindow.sendUpdateMessage) {
            tableModel.publicMessage("Attention", appWindow.loginMessageText)
            appWindow.sendUpdateMessage = false
        }
    }

    FontMetrics {
        id: menuMetrics
        font.family: listingsPage.fontName
        font.pointSize: appWindow.globalMenuPointSize
    }

    // Bottom bar: "Exit" over the left half, "Friends" over the rest.
    Item {
        id: bottomBar
        objectName: "bottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: exitButton.implicitHeight

        GradientButton {
            id: exitButton
            objectName: "exitButton"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: parent.width / 2
            heightFactor: 2.5
            text: "Exit"
            font.family: listingsPage.fontName
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: {
                appWindow.closingDown = true
                qmlFriends.logout()
                appWindow.close()
            }
        }
        GradientButton {
            id: friendsButton
            objectName: "friendsButton"
            anchors.left: exitButton.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            heightFactor: 2.5
            wrapLabel: true
            text: "Friends"
            font.family: listingsPage.fontName
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: appWindow.moveToFriends(0)
        }
    }

    Rectangle {
        id: heading
        objectName: "heading"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        color: "white"
        clip: true
        height: tableModel.getPlatformType() === "MSWindows" ? 0 : headingText.implicitHeight + 10

        Text {
            id: headingText
            anchors.centerIn: parent
            text: appWindow.mobileGame + " Lobbies"
            textFormat: Text.PlainText
            font.pointSize: appWindow.globalTitlePointSize
        }
    }

    ListView {
        id: tableView
        objectName: "tableView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: bottomBar.top
        clip: true
        model: siteModel
        currentIndex: -1
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true

        ScrollBar.vertical: ScrollBar {
            policy: tableView.contentHeight > tableView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: Rectangle {
            id: row
            readonly property bool isHeader: model.GameNameRole === undefined || model.GameNameRole === ""
            objectName: "row" + index

            width: tableView.width
            height: menuMetrics.height + 40
            border.color: "black"
            border.width: 1
            color: isHeader ? "#777777"
                            : (ListView.isCurrentItem ? "skyblue" : (index % 2 === 1 ? "whitesmoke" : "white"))

            Text {
                objectName: "cellText"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font.family: listingsPage.fontName
                font.pointSize: appWindow.globalMenuPointSize
                font.bold: row.isHeader
                color: row.isHeader ? "white" : "black"
                text: row.isHeader ? listingsPage.groupLabel(model.RoomTypeRole)
                                   : model.GameNameRole + "(" + model.NumPeopleRole + ")"
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: listingsPage.roomClicked(row.isHeader ? "" : model.GameNameRole, model.RoomNameRole,
                                                    model.GameTypeRole, model.GameIPAddress,
                                                    model.RoomParamsRole, mouse.button)
            }
        }
    }

    // The login banner takes no pointer input outside its "Exit" button;
    // room clicks under it are refused by roomClicked itself.
    Item {
        id: openingLoginBanner
        objectName: "openingLoginBanner"
        anchors.fill: parent
        visible: appWindow.bannerVisible

        Image {
            anchors.fill: parent
            source: "qrc:/loginBackground"
            fillMode: Image.Stretch
        }

        Rectangle {
            id: bannerPanel
            objectName: "bannerPanel"
            x: 0
            y: openingLoginBanner.height / 5
            width: openingLoginBanner.width
            height: openingLoginBanner.height - openingLoginBanner.height / 5 - openingLoginBanner.height / 3
            color: "white"
            opacity: 0.65

            Text {
                id: bannerMessageText
                objectName: "bannerMessageText"
                x: 20
                y: 20
                width: openingLoginBanner.width - 40
                text: listingsPage.siteRichText(appWindow.loginMessageText)
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: "black"
                font.bold: true
                font.pointSize: appWindow.loginMessagePointSize
            }
        }

        GradientButton {
            id: bannerExitButton
            objectName: "bannerExitButton"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: implicitHeight
            heightFactor: 2
            text: "Exit"
            font.family: listingsPage.fontName
            font.pointSize: appWindow.loginButtonPointSize
            onClicked: appWindow.close()
        }
    }
}
