import QtQuick
import QtQuick.Controls

// A push button in the bordered style, or with `prominent` filled with the accent colour;
// `small` gives the small control size.
Button {
    id: button

    property bool prominent: false
    property bool small: false
    property color accentColor: "#007aff"
    property color textColor: prominent ? "#ffffff" : "#1d1d1f"

    font.pixelSize: small ? 11 : 13
    topPadding: small ? 3 : 5
    bottomPadding: small ? 3 : 5
    leftPadding: small ? 8 : 12
    rightPadding: small ? 8 : 12
    hoverEnabled: true

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: !button.enabled ? "#a1a1a6" : button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: button.small ? 40 : 60
        implicitHeight: button.small ? 20 : 24
        radius: 5
        color: {
            if (!button.enabled)
                return Qt.rgba(0, 0, 0, 0.05)
            if (button.prominent)
                return button.pressed ? Qt.darker(button.accentColor, 1.2) : button.accentColor
            return button.pressed ? "#e5e5ea" : "#ffffff"
        }
        border.width: button.prominent && button.enabled ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }
}
