import QtQuick
import QtQuick.Controls

// A push button in the bordered style (a light face with an outline), or with `prominent` filled
// with the accent colour and a white title, in a "small", "regular" or "large" control size.
// The label is the text, or a `contentItem` of the caller's.
Button {
    id: button

    property bool prominent: false
    // "small", "regular" or "large".
    property string controlSize: "regular"
    property color accentColor: "#007aff"
    property color textColor: prominent ? "#ffffff" : "#1d1d1f"

    readonly property bool small: controlSize === "small"
    readonly property bool large: controlSize === "large"

    font.pixelSize: small ? 11 : large ? 15 : 13
    topPadding: small ? 3 : large ? 8 : 5
    bottomPadding: topPadding
    leftPadding: small ? 8 : 12
    rightPadding: leftPadding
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
                return button.down ? Qt.darker(button.accentColor, 1.2) : button.accentColor
            return button.down ? "#e5e5ea" : "#ffffff"
        }
        border.width: button.prominent && button.enabled ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }
}
