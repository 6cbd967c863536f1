import QtQuick
import QtQuick.Controls
import Parlova

// A push button in the bordered style (a light face with an outline), or with `prominent` filled
// with the accent colour and a white title, in a "small", "regular" or "large" control size.
// The label is the text, or a `contentItem` of the caller's.
Button {
    id: button

    property bool prominent: false
    // "small", "regular" or "large".
    property string controlSize: "regular"
    property color accentColor: Theme.accent
    property color textColor: prominent ? Theme.textOnAccent : Theme.text

    readonly property bool small: controlSize === "small"
    readonly property bool large: controlSize === "large"

    font.pixelSize: small ? Theme.caption : large ? Theme.title3 : Theme.body
    topPadding: small ? 3 : large ? 8 : 5
    bottomPadding: topPadding
    leftPadding: small ? 8 : 12
    rightPadding: leftPadding
    hoverEnabled: true

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: !button.enabled ? Theme.disabledText : button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: button.small ? 40 : 60
        implicitHeight: button.small ? 20 : 24
        radius: Theme.radiusButton
        color: {
            if (!button.enabled)
                return Theme.overlay(0.05)
            if (button.prominent)
                return button.down ? Qt.darker(button.accentColor, 1.2) : button.accentColor
            return button.down ? Theme.controlPressed : Theme.controlBackground
        }
        border.width: button.prominent && button.enabled ? 0 : 1
        border.color: Theme.border
    }
}
