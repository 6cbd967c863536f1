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
    readonly property color secondaryText: "#6e6e73"

    width: 280
    implicitWidth: 280
    implicitHeight: layout.implicitHeight
    color: "#f5f5f7"
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.15)
    radius: 8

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
                spacing: 2
                Text {
                    text: "Parlova"
                    font.pixelSize: 13
                    font.bold: true
                    color: "#1d1d1f"
                }
                Text {
                    objectName: "statusText"
                    text: panel.appState.statusText
                    font.pixelSize: 11
                    color: panel.secondaryText
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: hotkeyText.implicitWidth + 16
                implicitHeight: hotkeyText.implicitHeight + 8
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.06)
                Text {
                    id: hotkeyText
                    objectName: "hotkeyBadge"
                    anchors.centerIn: parent
                    text: panel.appState.hotkey !== undefined ? panel.appState.hotkey : ""
                    font.pixelSize: 11
                    color: "#1d1d1f"
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(0, 0, 0, 0.1) }

        ColumnLayout {
            Layout.margins: 12
            spacing: 12

            // Status indicator: always offline, with the recording mode.
            RowLayout {
                spacing: 8
                Row {
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: "#34c759"
                    }
                    Text {
                        text: "Offline"
                        font.pixelSize: 10
                        color: panel.secondaryText
                    }
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "recordingMode"
                    text: panel.appState.recordingMode
                    font.pixelSize: 10
                    color: panel.secondaryText
                }
            }

            // Model selector.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: "Model"
                    font.pixelSize: 11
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

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(0, 0, 0, 0.1) }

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
