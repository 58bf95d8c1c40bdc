import QtQuick 2.15
import QtQuick.Controls 2.15

// The opening options of a Spades game. The rows start from the window's
// properties, which keep the choices from one dialog to the next.
Rectangle {
    id: spadesPage

    property string windowType: "Dialog"
    property string pageType: ""
    property int tableNum: 0

    color: "#3A658A"

    // A choice such as "300" or "-200" as a number; "None" and the like are 0.
    function entryNumber(list, row) {
        var value = parseInt(appWindow.entryAt(list, row, "0"), 10)
        return isNaN(value) ? 0 : value
    }

    function accept() {
        if (pageType === "Opening Spades Options") {
            appWindow.m_GS_iHandLimit = entryNumber(appWindow.handLimits, handLimitBox.currentIndex)
            appWindow.m_GS_iLosingScore = entryNumber(appWindow.losingScores, losingBox.currentIndex)
            appWindow.m_GS_iWinningScore = entryNumber(appWindow.winningScores, winningBox.currentIndex)
            appWindow.bidFormatIndex = bidFormatBox.currentIndex
            appWindow.m_GS_iPlayFormat = playFormatBox.currentIndex
            appWindow.m_GS_bAllowBlindNil = blindNilSwitch.checked
            appWindow.m_GS_bDisableBots = botsSwitch.checked
            appWindow.m_GS_bAllowNil = nilSwitch.checked
            appWindow.m_GS_iBagCountPenalty = appWindow.bagCountIndex
            if (!appWindow.m_HideTram)
                appWindow.m_GS_AllowTram = tramSwitch.checked
            if (!appWindow.m_HideCutthroat)
                appWindow.m_GS_AllowCutthroat = cutthroatSwitch.checked
            mLobby.resolveSpadesDialog(tableNum, "Spades", 2)
        }
        appWindow.removeEntryObject(tableNum, undefined, spadesPage)
    }

    function deferToNext() {
        if (pageType === "Opening Spades Options")
            mLobby.resolveSpadesDialog(tableNum, "Spades", 1)
        appWindow.removeEntryObject(tableNum, undefined, spadesPage)
    }

    component OptionRow: Rectangle {
        id: optionRow
        property alias label: rowLabel.text
        default property alias content: rightHalf.data
        width: parent ? parent.width : 0
        height: 70
        color: "white"
        border.color: "black"
        border.width: 1
        Text {
            id: rowLabel
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            width: parent.width / 2 - 15
            font.pointSize: appWindow.globalMessagePointSize
        }
        Item {
            id: rightHalf
            anchors { left: parent.horizontalCenter; right: parent.right; top: parent.top; bottom: parent.bottom; margins: 10 }
        }
    }

    Rectangle {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 10 }
        height: headerText.implicitHeight + 30
        color: "white"
        border.color: "#888"
        border.width: 5
        radius: height / 2
        Text {
            id: headerText
            objectName: "spadesTitle"
            anchors.centerIn: parent
            text: spadesPage.pageType
            font.pointSize: appWindow.globalTitlePointSize
        }
    }

    ScrollView {
        id: scroller
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: buttons.top; margins: 10 }
        contentHeight: 1600
        clip: true
        ScrollBar.vertical.policy: tableModel.getPlatformType() === "MacOSX" ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

        Column {
            width: scroller.availableWidth
            spacing: 15

            OptionRow {
                label: "Bid Format:"
                visible: !appWindow.bhidebidformat
                ComboBox {
                    id: bidFormatBox
                    objectName: "bidFormatBox"
                    anchors.fill: parent
                    model: appWindow.bidFormatList
                    currentIndex: appWindow.bidFormatIndex
                    onActivated: appWindow.currentBidFormatDescription
                                 = String(appWindow.entryAt(appWindow.bidFormatDescription, index, ""))
                }
            }
            OptionRow {
                visible: !appWindow.bhidebidformat
                Text {
                    objectName: "bidFormatText"
                    anchors.fill: parent
                    wrapMode: Text.WordWrap
                    text: appWindow.currentBidFormatDescription
                }
            }
            OptionRow {
                label: "Play Format:"
                visible: !appWindow.bhideplayformat
                ComboBox {
                    id: playFormatBox
                    objectName: "playFormatBox"
                    anchors.fill: parent
                    model: appWindow.bidPlayFormat
                    currentIndex: appWindow.m_GS_iPlayFormat
                    onActivated: {
                        appWindow.m_GS_iPlayFormat = index
                        appWindow.currentPlayFormatDescription
                            = String(appWindow.entryAt(appWindow.bidPlayDescription, index, ""))
                    }
                }
            }
            OptionRow {
                visible: !appWindow.bhideplayformat
                Text {
                    objectName: "playFormatText"
                    anchors.fill: parent
                    wrapMode: Text.WordWrap
                    text: appWindow.currentPlayFormatDescription
                }
            }
            OptionRow {
                label: "Winning Score:"
                visible: !appWindow.bhidewinning
                ComboBox {
                    id: winningBox
                    objectName: "winningBox"
                    anchors.fill: parent
                    model: appWindow.winningScores
                    currentIndex: appWindow.winningScoreIndex
                    onActivated: {
                        appWindow.winningScoreIndex = index
                        appWindow.m_GS_iWinningScore = spadesPage.entryNumber(appWindow.winningScores, index)
                    }
                }
            }
            OptionRow {
                label: "Losing Score:"
                visible: !appWindow.bhidelosing
                ComboBox {
                    id: losingBox
                    objectName: "losingBox"
                    anchors.fill: parent
                    model: appWindow.losingScores
                    currentIndex: appWindow.losingScoreIndex
                    onActivated: {
                        appWindow.losingScoreIndex = index
                        appWindow.m_GS_iLosingScore = spadesPage.entryNumber(appWindow.losingScores, index)
                    }
                }
            }
            OptionRow {
                label: "Bag Count/Penalty:"
                visible: !appWindow.bhidebags
                ComboBox {
                    id: bagBox
                    objectName: "bagBox"
                    anchors.fill: parent
                    model: appWindow.bagCountPenalties
                    currentIndex: appWindow.bagCountIndex
                    onActivated: {
                        appWindow.bagCountIndex = index
                        appWindow.m_GS_iBagCountPenalty = index
                    }
                }
            }
            OptionRow {
                objectName: "handLimitRow"
                label: "Hand Limit:"
                visible: !appWindow.bhidemaxhands
                ComboBox {
                    id: handLimitBox
                    objectName: "handLimitBox"
                    anchors.fill: parent
                    model: appWindow.handLimits
                    currentIndex: appWindow.handLimitIndex
                }
            }
            OptionRow {
                objectName: "handIncRow"
                label: "If Tie +=:"
                visible: appWindow.bhidemaxhands
                ComboBox {
                    id: handIncBox
                    objectName: "handIncBox"
                    anchors.fill: parent
                    model: appWindow.handLimitIncs
                    currentIndex: appWindow.handLimitIncIndex
                    onActivated: {
                        appWindow.handLimitIncIndex = index
                        appWindow.m_GS_iHandInc = spadesPage.entryNumber(appWindow.handLimitIncs, index)
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: switches.implicitHeight + 20
                color: "white"
                border.color: "black"
                border.width: 1
                Column {
                    id: switches
                    anchors { fill: parent; margins: 10 }
                    Switch {
                        id: nilSwitch
                        objectName: "nilSwitch"
                        text: "Allow Nil"
                        Component.onCompleted: checked = appWindow.m_GS_bAllowNil
                    }
                    Switch {
                        id: botsSwitch
                        objectName: "botsSwitch"
                        text: "Disable Bot Play"
                        Component.onCompleted: checked = appWindow.m_GS_bDisableBots
                    }
                    Switch {
                        id: blindNilSwitch
                        objectName: "blindNilSwitch"
                        text: "Allow Blind Nil"
                        Component.onCompleted: checked = appWindow.m_GS_bAllowBlindNil
                    }
                    Switch {
                        id: tramSwitch
                        objectName: "tramSwitch"
                        text: "Allow TRAM"
                        visible: !appWindow.m_HideTram
                        Component.onCompleted: checked = appWindow.m_GS_AllowTram
                    }
                    Switch {
                        id: cutthroatSwitch
                        objectName: "cutthroatSwitch"
                        text: "Cutthroat Spades"
                        visible: !appWindow.m_HideCutthroat
                        Component.onCompleted: checked = appWindow.m_GS_AllowCutthroat
                    }
                }
            }
        }
    }

    Row {
        id: buttons
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; margins: 10 }
        spacing: 20
        GradientButton {
            objectName: "spadesOk"
            width: 280
            height: 90
            text: "OK"
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: spadesPage.accept()
        }
        GradientButton {
            objectName: "spadesDefer"
            width: 280
            height: 90
            text: "Defer to next player"
            wrapLabel: true
            font.pointSize: appWindow.globalButtonPointSize
            onClicked: spadesPage.deferToNext()
        }
    }
}
