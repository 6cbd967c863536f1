import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The panel under the status icon: status, hotkey, recording mode, the three presets with the
// download state of their models, Settings and Quit. Everything shown is read from AppState.
Rectangle {
    id: panel

    required property QtObject appState
    // Asks the app to open the settings window.
    signal openSettings()
    // Asks the app to terminate; sent 0.1 s after "Quit" was clicked.
    signal terminateRequested()

    readonly property var presetOrder: ["Small", "Medium", "Large"]
    readonly property color secondaryText: Theme.secondaryText

    width: 280
    implicitWidth: 280
    implicitHeight: layout.implicitHeight
    color: Theme.panelBackground
    border.width: 1
    border.color: Theme.border
    radius: Theme.radiusBox

    Timer {
        id: quitDelay
        interval: 100
        onTriggered: panel.terminateRequested()
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        // Header: name, status and the hotkey badge.
        RowLayout {
            Layout.margins: 12
            ColumnLayout {
                spacing: Theme.spacing2
                Text {
                    text: "Parlova"
                    font.pixelSize: Theme.headline
                    font.bold: true
                    color: Theme.text
                }
                Text {
                    objectName: "statusText"
                    text: panel.appState.statusText
                    font.pixelSize: Theme.caption
                    color: panel.secondaryText
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: hotkeyText.implicitWidth + 16
                implicitHeight: hotkeyText.implicitHeight + 8
                radius: Theme.radiusSmall
                color: Theme.overlay(0.06)
                Text {
                    id: hotkeyText
                    objectName: "hotkeyBadge"
                    anchors.centerIn: parent
                    text: panel.appState.hotkey !== undefined ? panel.appState.hotkey : ""
                    font.pixelSize: Theme.caption
                    color: Theme.text
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

        ColumnLayout {
            Layout.margins: 12
            spacing: Theme.spacing12

            // Status indicator: always offline, with the recording mode.
            RowLayout {
                spacing: Theme.spacing8
                Row {
                    spacing: Theme.spacing4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: Theme.success
                    }
                    Text {
                        text: "Offline"
                        font.pixelSize: Theme.caption2
                        color: panel.secondaryText
                    }
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "recordingMode"
                    text: panel.appState.recordingMode
                    font.pixelSize: Theme.caption2
                    color: panel.secondaryText
                }
            }

            // Model selector.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing8
                Text {
                    text: "Model"
                    font.pixelSize: Theme.caption
                    color: panel.secondaryText
                }
                Repeater {
                    model: panel.presetOrder
                    EnhancedModelRowView {
                        required property string modelData
                        objectName: "row" + modelData
                        Layout.fillWidth: true
                        model: modelData
                        isSelected: panel.appState.selectedModel === modelData
                        whisperManager: panel.appState.whisperManager
                        onAction: panel.appState.selectedModel = modelData
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

        // Footer.
        RowLayout {
            Layout.margins: 12
            Item { Layout.fillWidth: true }
            PlainTextButton {
                objectName: "settingsButton"
                text: "Settings..."
                onClicked: panel.openSettings()
            }
            PlainTextButton {
                objectName: "quitButton"
                text: "Quit"
                onClicked: quitDelay.start()
            }
        }
    }
}
