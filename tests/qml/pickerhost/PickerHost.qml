import QtQuick 2.15

// The real main window with stand-ins of the three root functions that the
// lobby, table and private chat pages bring along: each records its call and
// adds the code to the entry of the stand-in page it finds, as those pages'
// functions will.
MainWindow {
    property var macroCalls: []

    function recordMacro(call) {
        macroCalls.push(call)
        macroCallsChanged()
    }

    function addMacroToLobbyEntry(macro) {
        recordMacro("lobby:" + macro)
        var index = findPage("Lobby")
        if (index >= 0)
            pageAt(index).entryText += macro
    }

    function addMacroToChatEntry(macro, chatID1, chatID2) {
        recordMacro("chat " + chatID1 + "/" + chatID2 + ":" + macro)
        var index = findChatPage(chatID1, chatID2)
        if (index >= 0)
            pageAt(index).entryText += macro
    }

    function addMacroToTableEntry(macro, tableNum) {
        recordMacro("table " + tableNum + ":" + macro)
        var index = findTablePage(tableNum)
        if (index >= 0)
            pageAt(index).entryText += macro
    }
}
