import QtQuick
import QtQuick.Controls
import Parlova
import ".."

// The hotkey field of the onboarding's hotkey step: shows the current hotkey; a click listens for
// the next key combination and makes it the hotkey. Modifier keys alone never end the capture.
AbstractButton {
    id: recorder
    objectName: "onboardingHotkeyRecorder"

    readonly property color accentColor: "#007aff"
    readonly property color secondaryColor: "#6e6e73"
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
        spacing: 8

        Symbol {
            id: pulsing
            objectName: "symbol"
            anchors.verticalCenter: parent.verticalCenter
            name: capture.isRecording ? "record.circle" : "keyboard"
            size: 18
            color: capture.isRecording ? "white" : "#1d1d1f"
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
            font.pixelSize: 18
            font.weight: capture.isRecording ? Font.Medium : Font.DemiBold
            color: capture.isRecording ? "white" : "#1d1d1f"
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: 10
        color: capture.isRecording ? recorder.accentColor
                                   : Qt.rgba(recorder.secondaryColor.r, recorder.secondaryColor.g, recorder.secondaryColor.b, 0.15)
        border.width: 1
        border.color: capture.isRecording ? recorder.accentColor
                                          : Qt.rgba(recorder.secondaryColor.r, recorder.secondaryColor.g, recorder.secondaryColor.b, 0.3)
    }
}
