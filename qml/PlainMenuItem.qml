import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Universal 2.15

// A menu entry whose words come from outside the program (a member's name,
// a server's menu text), shown as written: the style's own label would read
// any text that looks like markup as markup.
MenuItem {
    id: entry

    contentItem: Text {
        text: entry.text
        textFormat: Text.PlainText
        font: entry.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: entry.enabled ? entry.Universal.baseHighColor : entry.Universal.baseLowColor
    }
}
