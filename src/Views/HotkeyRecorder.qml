import QtQuick
import QtQuick.Controls
import Parlova

// The General tab's hotkey field: shows the current hotkey; a click listens for the next key
// combination and makes it the hotkey, a second click stops listening without a change.
AbstractButton {
    id: recorder
    objectName: "hotkeyRecorder"

    readonly property color accentColor: Theme.accent
    readonly property alias isRecording: capture.isRecording

    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    // A click must not leave the keyboard focus here: a later Space would start listening again.
    focusPolicy: Qt.NoFocus
    onClicked: capture.toggleRecording()

    HotkeyCapture {
        id: capture
        objectName: "capture"
        keyFilter: HotkeyCapture.SkipModifierKeysWhileModifierHeld
    }

    contentItem: Item {
        implicitWidth: Math.max(80, label.implicitWidth)
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: Theme.spacing8

            Symbol {
                id: pulsing
                objectName: "recordingSymbol"
                anchors.verticalCenter: parent.verticalCenter
                visible: capture.isRecording
                name: "recordingtape"
                size: Theme.body
                color: Theme.textOnAccent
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
                      ? (capture.tempDisplayString !== "" ? capture.tempDisplayString : "Press keys...")
                      : capture.displayString
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                color: capture.isRecording ? Theme.textOnAccent : Theme.text
            }
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.radiusControl
        color: capture.isRecording ? recorder.accentColor : Theme.tint(Theme.gray, 0.1)
        border.width: 1
        border.color: capture.isRecording ? recorder.accentColor : Theme.tint(Theme.gray, 0.3)
    }
}
