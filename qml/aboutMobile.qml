import QtQuick 2.15

// The game's name and client version over the about text the site supplies.
Item {
    id: aboutPage

    property string pageType: "About Mobile"
    property string windowType: "Dialog"
    // -1 when opened from the friends page, else the opening page's table.
    property int tableNum: 0
    property string mobileVersion: "1"

    Rectangle {
        anchors.fill: parent
        border.color: "#333333"
        border.width: 5
    }

    Image {
        anchors.fill: parent
        source: "qrc:/loginBackground"
        fillMode: Image.Stretch
    }

    Rectangle {
        id: titleStrip
        objectName: "titleStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        height: titleText.implicitHeight * 2
        radius: height
        border.color: "#888"
        border.width: 5

        Text {
            id: titleText
            objectName: "titleText"
            anchors.centerIn: parent
            horizontalAlignment: Text.AlignHCenter
            text: appWindow.aboutMobileTitle
            textFormat: Text.RichText
            font.pointSize: appWindow.globalTitlePointSize
        }
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleStrip.bottom
        anchors.bottom: okayButton.top
        anchors.margins: 10
        radius: 20
        border.color: "#888"
        border.width: 5
        opacity: 0.9
        clip: true

        Flickable {
            id: bodyFlick
            objectName: "bodyFlick"
            anchors.fill: parent
            contentWidth: width
            contentHeight: bodyText.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Text {
                id: bodyText
                objectName: "bodyText"
                width: bodyFlick.width
                padding: 10
                text: String(appWindow.aboutMobileString).replace(/\r?\n/g, "<br />")
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: "black"
                font.pointSize: appWindow.globalMessagePointSize
            }
        }
    }

    GradientButton {
        id: okayButton
        objectName: "okayButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
        heightFactor: 3
        text: "Okay"
        font.pointSize: appWindow.globalButtonPointSize
        onClicked: {
            if (aboutPage.tableNum === -1)
                appWindow.removeEntryObject(aboutPage.tableNum, 1, aboutPage)
            else
                appWindow.removeEntryObject(aboutPage.tableNum, undefined, aboutPage)
        }
    }
}
