import QtQuick
import QtQuick.Layouts
import Parlova
// The shared views one folder up (Symbol), which the module import does not reach from here.
import ".."

// The closing step: set-up is complete, how to dictate with the current mode and hotkey, and where
// the menu-bar icon is.
Item {
    id: step

    required property QtObject appState

    // Follows the recording mode and the hotkey while the step is on screen.
    readonly property string usageSentence: appState.recordingMode === "Hold to Talk"
                                            ? "Press and hold " + appState.hotkey + " anywhere to dictate"
                                            : "Press " + appState.hotkey + " anywhere to start dictating"

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: Theme.spacing24

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.circle.fill"
            size: Theme.symbolHeroLarge
            color: Theme.success
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "You're All Set!"
            font.pixelSize: Theme.largeTitle
            font.bold: true
            color: Theme.text
        }
        Text {
            objectName: "usageSentence"
            Layout.fillWidth: true
            text: step.usageSentence
            textFormat: Text.PlainText
            font.pixelSize: Theme.title3
            color: Theme.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: Theme.spacing8
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Look for the"
                font.pixelSize: Theme.body
                color: Theme.secondaryText
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: Theme.spacing8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "waveform"
                    size: Theme.title3
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "icon in your system tray"
                    font.pixelSize: Theme.body
                    font.weight: Font.Medium
                    color: Theme.text
                }
            }
        }
    }
}
