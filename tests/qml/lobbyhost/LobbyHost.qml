import QtQuick 2.15
import QtQuick.Window 2.15

// A stand-in for the main window around one page: the root properties the
// lobby pages read and write, and root functions that only write down how
// they were called (in `calls`, as "name(arg, arg)").
Window {
    id: appWindow

    visible: true
    width: 800
    height: 600

    property string pageSource: ""
    readonly property var page: pageLoader.item
    property var calls: []

    signal qmlSignal(int tNum, int sNum, bool lNum)
    onQmlSignal: record("qmlSignal", [tNum, sNum, lNum])

    property string mobileGame: "Cribbage"
    property string lobbyChatText: ""
    property string lobbyPopListCount: ""
    property var userPermits: 0
    property string menu1Name: ""
    property string menu2Name: ""
    property string menuModerate: ""
    property string invisibleOption: ""
    property int numChats: 0
    property bool chatsAvailable: false
    property bool gameOnly: false
    property bool lobbyOpened: true
    property int tableNumber: 0
    property int seatNumber: 0
    property string questionTitle: ""
    property string questionHint: ""
    property var questionMode: 0
    property bool groupQuestionVisible: false
    property string groupHint: ""
    property string defaultValue: ""
    property var defaultSource: 0
    property string actionPlayer: ""
    property string actionGroup: ""
    property string broadcastMessageToSend: ""
    property string friendsUsername: ""
    property alias chatList: chatListModel
    ListModel {
        id: chatListModel
    }

    function record(name, args) {
        var parts = []
        for (var i = 0; i < args.length; ++i)
            parts.push(String(args[i]))
        var list = calls
        list.push(name + "(" + parts.join(", ") + ")")
        calls = list
    }

    function moveToGame(t) { record("moveToGame", [t]) }
    function moveToListings(m) { record("moveToListings", [m]) }
    function moveToFriends(m) { record("moveToFriends", [m]) }
    function moveToChatOptions(t) { record("moveToChatOptions", [t]) }
    function moveToChat(a, b) { record("moveToChat", [a, b]) }
    function showAlertWindow(message, title) { record("showAlertWindow", [message, title]) }
    function removeAlertMessageObject() { record("removeAlertMessageObject", []) }
    function showImageGrid(mode) { record("showImageGrid", [mode]) }
    function moveToEnter(title, question, mode, groupVisible, groupText, defVal) {
        record("moveToEnter", [title, question, mode, groupVisible, groupText, defVal])
    }
    // A page that closes names itself: written down as "page".
    function named(args) {
        return Array.prototype.slice.call(args).map(function (a) { return a === page ? "page" : a })
    }
    function removeEntryObject() { record("removeEntryObject", named(arguments)) }
    function removeFlagMessage() { record("removeFlagMessage", named(arguments)) }
    property int numAlertMessages: 0
    function toggleImageGrid() { record("toggleImageGrid", Array.prototype.slice.call(arguments)) }
    function closeImageGrid() { record("closeImageGrid", Array.prototype.slice.call(arguments)) }
    function isImageGridOpen() { return false }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        source: appWindow.pageSource
    }
}
