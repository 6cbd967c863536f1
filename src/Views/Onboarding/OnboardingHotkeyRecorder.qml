import QtQuick
import QtQuick.Controls
import Parlova
import ".."

// The hotkey field of the onboarding's hotkey step: shows the current hotkey; a click listens for
// the next key combination and makes it the hotkey. Modifier keys alone never end the capture.
AbstractButton {
    id: recorder
    objectName: "onboardingHotkeyRecorder"

    readonly property color accentColor: Theme.accent
    readonly property color secondaryColor: Theme.secondaryText
    readonly property alias isRecording: capture.isRecording

    leftPadding: 20
    rightPadding: 20
    topPadding: 12
    bottomPadding: 12
    // A click must not leave the keyboard focus here: a later Space would start listening again.
    focusPolicy: Qt.NoFocus
    onClicked: capture.toggleRecording()

    HotkeyCapture {
        id: capture
        objectName: "capture"
        keyFilter: HotkeyCapture.SkipModifierKeys
    }

    contentItem: Row {
        spacing: Theme.spacing8

        Symbol {
            id: pulsing
            objectName: "symbol"
            anchors.verticalCenter: parent.verticalCenter
            name: capture.isRecording ? "record.circle" : "keyboard"
            size: Theme.symbolLarge
            color: capture.isRecording ? Theme.textOnAccent : Theme.text
            SequentialAnimation on opacity {
                running: capture.isRecording
                loops: Animation.Infinite
                onStopped: pulsing.opacity = 1
                NumberAnimation { from: 1; to: 0.3; duration: 500; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 0.3; to: 1; duration: 500; easing.type: Easing.InOutQuad }
            }
        }

        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: capture.isRecording
                  ? (capture.tempDisplayString !== "" ? capture.tempDisplayString : "Press your hotkey...")
                  : capture.displayString
            textFormat: Text.PlainText
            font.pixelSize: Theme.largeControl
            font.weight: capture.isRecording ? Font.Medium : Font.DemiBold
            color: capture.isRecording ? Theme.textOnAccent : Theme.text
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.radiusLarge
        color: capture.isRecording ? recorder.accentColor
                                   : Theme.tint(recorder.secondaryColor, 0.15)
        border.width: 1
        border.color: capture.isRecording ? recorder.accentColor
                                          : Theme.tint(recorder.secondaryColor, 0.3)
    }
}
