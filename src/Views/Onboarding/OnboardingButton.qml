import QtQuick
import QtQuick.Controls

// A push button of the onboarding window: bordered (a light face with an outline) or prominent
// (filled with the accent colour, white title), in a small, regular or large control size.
// The label is the text, or `contentItem` for one of the caller's.
Button {
    id: button

    property bool prominent: false
    // "small", "regular" or "large".
    property string controlSize: "regular"

    readonly property color accentColor: "#007aff"
    readonly property int fontSize: controlSize === "small" ? 11 : controlSize === "large" ? 15 : 13
    readonly property int faceVerticalPadding: controlSize === "small" ? 3 : controlSize === "large" ? 8 : 5

    leftPadding: controlSize === "small" ? 10 : 14
    rightPadding: leftPadding
    topPadding: faceVerticalPadding
    bottomPadding: faceVerticalPadding
    font.pixelSize: fontSize
    opacity: enabled ? 1 : 0.4

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.prominent ? "white" : "#1d1d1f"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 60
        radius: 6
        color: button.prominent ? (button.down ? Qt.darker(button.accentColor, 1.2) : button.accentColor)
                                : (button.down ? "#e5e5ea" : "white")
        border.width: button.prominent ? 0 : 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }
}
