import QtQuick 2.15

// The one button look of the shell's pages: grey gradient, thin border,
// centred label in the native text rendering.
Rectangle {
    id: button

    property alias text: label.text
    property alias font: label.font
    property alias label: label
    // Height as a multiple of the label's own height.
    property real heightFactor: 2
    property bool wrapLabel: false

    signal clicked()

    implicitHeight: label.implicitHeight * heightFactor
    border.color: "#888"
    border.width: 1
    radius: 4
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#ccc" }
        GradientStop { position: 1.0; color: "#aaa" }
    }

    Text {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        renderType: Text.NativeRendering
        wrapMode: button.wrapLabel ? Text.WordWrap : Text.NoWrap
        color: "black"
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
