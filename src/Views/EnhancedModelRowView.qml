import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// One preset row of the menu-bar panel: the preset's name and trait, and the download state of
// the engine model behind it with the control that acts on that model.
Rectangle {
    id: row

    // "Small", "Medium" or "Large".
    required property string model
    required property bool isSelected
    required property QtObject whisperManager
    signal action()

    // Each preset's engine model (its id is the catalog id the row shows and acts on), trait and colour.
    readonly property var presets: ({
        "Small": { modelType: "base", trait: "Fast", color: "#34c759" },
        "Medium": { modelType: "small", trait: "Balanced", color: "#ff9500" },
        "Large": { modelType: "medium", trait: "Accurate", color: "#af52de" }
    })
    readonly property string modelType: presets[model].modelType
    readonly property string traitText: presets[model].trait
    readonly property color traitColor: presets[model].color

    readonly property var modelStateEntry: whisperManager && whisperManager.modelStates && whisperManager.modelStates[modelType] !== undefined
                                           ? whisperManager.modelStates[modelType] : ({ state: "notDownloaded" })
    readonly property string modelState: modelStateEntry.state
    readonly property real progress: modelStateEntry.progress !== undefined ? modelStateEntry.progress : 0

    // The progress as a whole percentage from 0 to 100; an unknown or infinite fraction shows 0.
    function percent(fraction) {
        if (typeof fraction !== "number" || !Number.isFinite(fraction))
            return 0
        return Math.trunc(Math.min(1, Math.max(0, fraction)) * 100)
    }

    readonly property color accentColor: "#007aff"

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 16
    radius: 6
    color: isSelected ? Qt.rgba(0, 0.478, 1, 0.1) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        AbstractButton {
            id: nameArea
            objectName: "nameArea"
            Layout.alignment: Qt.AlignVCenter
            onClicked: row.action()
            contentItem: Column {
                spacing: 2
                Row {
                    spacing: 6
                    Text {
                        objectName: "presetName"
                        text: row.model
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: "#1d1d1f"
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: traitLabel.implicitWidth + 12
                        height: traitLabel.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(row.traitColor.r, row.traitColor.g, row.traitColor.b, 0.2)
                        Text {
                            id: traitLabel
                            objectName: "traitBadge"
                            anchors.centerIn: parent
                            text: row.traitText
                            font.pixelSize: 10
                            color: row.traitColor
                        }
                    }
                }
                Text {
                    objectName: "presetLine"
                    text: "Preset: " + row.traitText
                    font.pixelSize: 10
                    color: "#6e6e73"
                }
                Text {
                    objectName: "failureReason"
                    width: 220
                    visible: row.modelState === "failed" && text !== ""
                    text: row.modelStateEntry.error !== undefined ? row.modelStateEntry.error : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: 10
                    color: "#ff3b30"
                }
            }
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "stateControl"
            Layout.alignment: Qt.AlignVCenter
            spacing: 8

            Symbol {
                objectName: "selectedMark"
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 14
                color: row.accentColor
                visible: opacity > 0
                opacity: row.isSelected ? 1 : 0
                scale: row.isSelected ? 1 : 0.5
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }

            Row {
                objectName: "progress"
                visible: row.modelState === "downloading"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ProgressBar {
                    objectName: "progressBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    from: 0
                    to: 1
                    value: row.percent(row.progress) / 100
                    palette.highlight: "#007aff"
                }
                Text {
                    objectName: "percentText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.percent(row.progress) + "%"
                    font.pixelSize: 10
                    color: "#6e6e73"
                }
            }

            SymbolButton {
                objectName: "retryButton"
                visible: row.modelState === "failed"
                symbol: "exclamationmark.triangle"
                symbolColor: "#ff9500"
                helpText: "Retry download"
                onClicked: row.whisperManager.downloadModel(row.modelType)
            }

            SymbolButton {
                objectName: "downloadButton"
                visible: row.modelState === "notDownloaded"
                symbol: "arrow.down.circle"
                symbolColor: "#007aff"
                helpText: "Download model"
                onClicked: row.whisperManager.downloadModel(row.modelType)
            }

            SymbolButton {
                objectName: "deleteButton"
                visible: row.modelState === "downloaded"
                symbol: "trash"
                symbolSize: 12
                symbolColor: Qt.rgba(1, 0.231, 0.188, 0.8)
                helpText: "Delete model"
                onClicked: row.whisperManager.deleteModel(row.modelType)
            }
        }
    }
}
