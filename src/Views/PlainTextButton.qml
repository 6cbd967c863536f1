import QtQuick
import QtQuick.Controls
import Parlova

// A borderless text button in the caption font.
AbstractButton {
    id: button

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 4
    hoverEnabled: true

    contentItem: Text {
        id: label
        text: button.text
        font.pixelSize: Theme.caption
        color: button.pressed ? Theme.secondaryText : button.hovered ? Theme.accent : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
