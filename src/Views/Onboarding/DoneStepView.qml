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
        spacing: 24

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.circle.fill"
            size: 80
            color: "#34c759"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "You're All Set!"
            font.pixelSize: 26
            font.bold: true
            color: "#1d1d1f"
        }
        Text {
            objectName: "usageSentence"
            Layout.fillWidth: true
            text: step.usageSentence
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: "#6e6e73"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: 8
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Look for the"
                font.pixelSize: 13
                color: "#6e6e73"
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "waveform"
                    size: 15
                    font.weight: Font.Medium
                    color: "#1d1d1f"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "icon in your menu bar"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: "#1d1d1f"
                }
            }
        }
    }
}
