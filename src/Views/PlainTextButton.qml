import QtQuick
import QtQuick.Controls

// A borderless text button in the caption font.
AbstractButton {
    id: button

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 4
    hoverEnabled: true

    contentItem: Text {
        id: label
        text: button.text
        font.pixelSize: 11
        color: button.pressed ? "#6e6e73" : button.hovered ? "#007aff" : "#1d1d1f"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
