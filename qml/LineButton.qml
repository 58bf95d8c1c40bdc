import QtQuick 2.15
import QtQuick.Controls 2.15

// A button beside a chat line ("Icons", "Send"). A click leaves the keys in
// the line, where the member types next; Tab still reaches the button, and
// the window's style frames it while it holds them.
Button {
    focusPolicy: Qt.TabFocus
}
