import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3

// The member's chat style (size, font, style, colour), time stamps and what
// the chat shows, read from the table model on opening and handed back in
// one call.
Item {
    id: optionsPage

    property string pageType: "Chat Options"
    property string windowType: "Dialog"
    property int tableNum: 0

    readonly property var indexToFSize: ["8", "9", "10", "11", "12", "14", "18"]
    readonly property var fSizeToIndex: ({ 8: 0, 9: 1, 10: 2, 11: 3, 12: 4, 14: 5, 18: 6, 20: 7, 24: 8, 28: 9,
                                           32: 10, 36: 11 })
    readonly property var indexToFName: ["Arial", "Book Antiqua", "Bookman Old Style", "Comic Sans MS", "Georgia",
        "Microsoft Sans Serif", "Palatino", "Palatino Linotype", "Tempush Sans ITC", "Times New Roman", "Verdana",
        "Jokerman", "Lucida Calligraphy", "Lucida Handwriting", "Script MT Bold", "Trebuchet MS", "Courier New"]
    readonly property var styleNames: ["Regular", "Italic", "Bold", "Bold Italic"]

    property string fontFamily: "Arial"
    property int fontCalcSize: 8
    property bool isBold: false
    property bool isItalic: false
    property string fontColor: "#000000"

    function sizeIndexOf(size) {
        var index = fSizeToIndex[size]
        // A size the list does not hold shows the first one.
        return index === undefined || index >= indexToFSize.length ? 0 : index
    }

    function timeStampValue() {
        if (dateAndTimeSwitch.checked)
            return 2
        if (timeOnlySwitch.checked)
            return 1
        return 0
    }

    // Exactly one time-stamp switch is on.
    function chooseTimeStamp(which) {
        offSwitch.checked = which === offSwitch
        dateAndTimeSwitch.checked = which === dateAndTimeSwitch
        timeOnlySwitch.checked = which === timeOnlySwitch
    }
    function timeStampToggled(which) {
        if (which.checked)
            chooseTimeStamp(which)
        else if (!offSwitch.checked && !dateAndTimeSwitch.checked && !timeOnlySwitch.checked)
            offSwitch.checked = true
    }

    function close() {
        if (tableNum === -1)
            appWindow.removeEntryObject(-1, appWindow.defaultSource, optionsPage)
        else
            appWindow.removeEntryObject(tableNum, undefined, optionsPage)
    }

    function submit() {
        tableModel.setChatOptions(sizeBox.currentIndex, fontBox.currentIndex, styleBox.currentIndex, fontColor,
                                  timeStampValue(), emoticonsSwitch.checked, urlsSwitch.checked,
                                  exitEntriesSwitch.checked, tableExitEntriesSwitch.checked,
                                  playersColorsSwitch.checked, playersFontsSwitch.checked)
        close()
    }

    Component.onCompleted: {
        fontCalcSize = tableModel.getCurrentFontSize()
        sizeBox.currentIndex = sizeIndexOf(fontCalcSize)
        fontBox.currentIndex = tableModel.getCurrentFontNameIndex()
        fontFamily = indexToFName[fontBox.currentIndex] || "Arial"
        var style = tableModel.getCurrentFontStyleIndex()
        styleBox.currentIndex = style
        isItalic = (style & 1) !== 0
        isBold = (style & 2) !== 0
        fontColor = tableModel.getCurrentFontColor()
        var stamp = tableModel.getTimeStampOption()
        chooseTimeStamp(stamp === 0 ? offSwitch : stamp === 1 ? timeOnlySwitch : dateAndTimeSwitch)
        emoticonsSwitch.checked = tableModel.getShowEmoticons()
        urlsSwitch.checked = tableModel.getShockClickableURLS()
        exitEntriesSwitch.checked = tableModel.getExitEntries()
        tableExitEntriesSwitch.checked = tableModel.getTableExitEntries()
        playersFontsSwitch.checked = tableModel.getShowPlayerFonts()
        playersColorsSwitch.checked = tableModel.getShowPlayerColors()
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColorDialog {
        id: colorDialog
        title: "Choose Text Color"
        onAccepted: optionsPage.fontColor = colorDialog.color.toString()
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 10
        contentHeight: column.height
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 6

            Text {
                text: "Chat Options"
                font.pointSize: 20
                font.bold: true
            }
            Row {
                spacing: 8
                Text { text: "Size:"; anchors.verticalCenter: parent.verticalCenter }
                ComboBox {
                    id: sizeBox
                    objectName: "sizeBox"
                    model: optionsPage.indexToFSize
                    onActivated: optionsPage.fontCalcSize = tableModel.getFontSizeByIndex(index)
                }
            }
            Row {
                spacing: 8
                Text { text: "Font:"; anchors.verticalCenter: parent.verticalCenter }
                ComboBox {
                    id: fontBox
                    objectName: "fontBox"
                    width: 260
                    model: optionsPage.indexToFName
                    onActivated: optionsPage.fontFamily = tableModel.getFontNamebyIndex(index)
                }
            }
            Row {
                spacing: 8
                Text { text: "Font Style:"; anchors.verticalCenter: parent.verticalCenter }
                ComboBox {
                    id: styleBox
                    objectName: "styleBox"
                    model: optionsPage.styleNames
                    onActivated: {
                        optionsPage.isItalic = (index & 1) !== 0
                        optionsPage.isBold = (index & 2) !== 0
                    }
                }
            }
            Button {
                objectName: "colorButton"
                text: "Choose Text Color"
                onClicked: {
                    colorDialog.color = optionsPage.fontColor
                    colorDialog.open()
                }
            }
            Text {
                objectName: "sampleLine"
                width: parent.width
                elide: Text.ElideRight
                text: "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY1234567890"
                font.family: optionsPage.fontFamily
                font.pointSize: Math.max(1, optionsPage.fontCalcSize * 2)
                font.bold: optionsPage.isBold
                font.italic: optionsPage.isItalic
                color: optionsPage.fontColor
            }
            Switch {
                id: offSwitch
                objectName: "offSwitch"
                text: "Off"
                onToggled: optionsPage.timeStampToggled(offSwitch)
            }
            Switch {
                id: dateAndTimeSwitch
                objectName: "dateAndTimeSwitch"
                text: "Date and Time"
                onToggled: optionsPage.timeStampToggled(dateAndTimeSwitch)
            }
            Switch {
                id: timeOnlySwitch
                objectName: "timeOnlySwitch"
                text: "Time Only"
                onToggled: optionsPage.timeStampToggled(timeOnlySwitch)
            }
            Switch { id: emoticonsSwitch; objectName: "emoticonsSwitch"; text: "Emoticons" }
            Switch { id: exitEntriesSwitch; objectName: "exitEntriesSwitch"; text: "Exit and Entries" }
            Switch { id: urlsSwitch; objectName: "urlsSwitch"; text: "Clickable URLs" }
            Switch { id: tableExitEntriesSwitch; objectName: "tableExitEntriesSwitch"; text: "Table Exit/Entries" }
            Text {
                text: "Other Players"
                font.pointSize: 16
                font.bold: true
            }
            Switch { id: playersColorsSwitch; objectName: "playersColorsSwitch"; text: "Player's Colors" }
            Switch { id: playersFontsSwitch; objectName: "playersFontsSwitch"; text: "Player's Fonts" }
            Row {
                spacing: 10
                Button {
                    objectName: "cancelButton"
                    text: "Cancel"
                    onClicked: optionsPage.close()
                }
                Button {
                    objectName: "submitButton"
                    text: "Submit"
                    onClicked: optionsPage.submit()
                }
            }
        }
    }
}
