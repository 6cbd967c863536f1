import QtQuick
import QtQuick.Layouts
import Parlova
import ".."

// The onboarding step that chooses the recording mode and sets the global hotkey; both take
// effect at once.
Item {
    id: step

    required property QtObject appState

    readonly property color secondaryColor: Theme.secondaryText

    implicitWidth: 500
    implicitHeight: content.implicitHeight

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: Theme.spacing16

        // The keyboard symbol, painted with a purple to blue gradient from its top-leading corner.
        GradientSymbol {
            objectName: "keyboardSymbol"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            name: "keyboard"
            size: Theme.symbolHeroSmall
            startColor: Theme.purple
            endColor: Theme.accent
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Set Up Your Hotkey")
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Choose how you want to activate dictation")
            font.pixelSize: Theme.caption
            color: step.secondaryColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: Theme.spacing12

            Text {
                text: qsTr("Activation Mode")
                font.pixelSize: Theme.headline
                font.bold: true
                color: Theme.text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing8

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
            spacing: Theme.spacing8

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Your Hotkey")
                font.pixelSize: Theme.headline
                font.bold: true
                color: Theme.text
            }

            OnboardingHotkeyRecorder {
                Layout.alignment: Qt.AlignHCenter
            }

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Click to change")
                font.pixelSize: Theme.caption2
                color: Theme.disabledText
            }
        }
    }
}
