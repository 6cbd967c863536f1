import QtQuick
import QtQuick.Layouts
import Parlova
import ".."

// The onboarding step that chooses the recording mode and sets the global hotkey; both take
// effect at once.
Item {
    id: step

    required property QtObject appState

    readonly property color secondaryColor: "#6e6e73"

    implicitWidth: 500
    implicitHeight: content.implicitHeight

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        // The keyboard symbol, painted with a purple to blue gradient from its top-leading corner.
        GradientSymbol {
            objectName: "keyboardSymbol"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            name: "keyboard"
            size: 50
            startColor: "#af52de"
            endColor: "#007aff"
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Set Up Your Hotkey")
            font.pixelSize: 17
            font.bold: true
            color: "#1d1d1f"
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Choose how you want to activate dictation")
            font.pixelSize: 11
            color: step.secondaryColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: 12

            Text {
                text: qsTr("Activation Mode")
                font.pixelSize: 13
                font.bold: true
                color: "#1d1d1f"
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                ModeOptionCard {
                    objectName: "holdToTalkCard"
                    Layout.fillWidth: true
                    title: "Hold to Talk"
                    description: "Hold while speaking, release to stop"
                    icon: "hand.raised"
                    isSelected: step.appState.recordingMode === "Hold to Talk"
                    onAction: step.appState.recordingMode = "Hold to Talk"
                }

                ModeOptionCard {
                    objectName: "toggleCard"
                    Layout.fillWidth: true
                    title: "Toggle"
                    description: "Press to start, press again to stop"
                    icon: "power"
                    isSelected: step.appState.recordingMode === "Toggle"
                    onAction: step.appState.recordingMode = "Toggle"
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Your Hotkey")
                font.pixelSize: 13
                font.bold: true
                color: "#1d1d1f"
            }

            OnboardingHotkeyRecorder {
                Layout.alignment: Qt.AlignHCenter
            }

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Click to change")
                font.pixelSize: 10
                color: "#a1a1a6"
            }
        }
    }
}
