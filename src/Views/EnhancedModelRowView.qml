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
        "Small": { modelType: "base", trait: "Fast", color: Theme.success },
        "Medium": { modelType: "small", trait: "Balanced", color: Theme.warning },
        "Large": { modelType: "medium", trait: "Accurate", color: Theme.purple }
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

    readonly property color accentColor: Theme.accent

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 16
    radius: Theme.radiusControl
    color: isSelected ? Theme.tint(Theme.accent, 0.1) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: Theme.spacing8

        AbstractButton {
            id: nameArea
            objectName: "nameArea"
            Layout.alignment: Qt.AlignVCenter
            onClicked: row.action()
            contentItem: Column {
                spacing: Theme.spacing2
                Row {
                    spacing: Theme.spacing6
                    Text {
                        objectName: "presetName"
                        text: row.model
                        font.pixelSize: Theme.body
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: traitLabel.implicitWidth + 12
                        height: traitLabel.implicitHeight + 4
                        radius: height / 2
                        color: Theme.tint(row.traitColor, 0.2)
                        Text {
                            id: traitLabel
                            objectName: "traitBadge"
                            anchors.centerIn: parent
                            text: row.traitText
                            font.pixelSize: Theme.caption2
                            color: row.traitColor
                        }
                    }
                }
                Text {
                    objectName: "presetLine"
                    text: "Preset: " + row.traitText
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "failureReason"
                    width: 220
                    visible: row.modelState === "failed" && text !== ""
                    text: row.modelStateEntry.error !== undefined ? row.modelStateEntry.error : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.caption2
                    color: Theme.destructive
                }
            }
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "stateControl"
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing8

            Symbol {
                objectName: "selectedMark"
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: Theme.symbolSmall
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
                spacing: Theme.spacing4
                ProgressBar {
                    objectName: "progressBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    from: 0
                    to: 1
                    value: row.percent(row.progress) / 100
                    palette.highlight: Theme.accent
                    palette.midlight: Theme.dark ? Theme.switchTrack : undefined
                }
                Text {
                    objectName: "percentText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.percent(row.progress) + "%"
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
            }

            SymbolButton {
                objectName: "retryButton"
                visible: row.modelState === "failed"
                symbol: "exclamationmark.triangle"
                symbolColor: Theme.warning
                helpText: "Retry download"
                onClicked: row.whisperManager.downloadModel(row.modelType)
            }

            SymbolButton {
                objectName: "downloadButton"
                visible: row.modelState === "notDownloaded"
                symbol: "arrow.down.circle"
                symbolColor: Theme.accent
                helpText: "Download model"
                onClicked: row.whisperManager.downloadModel(row.modelType)
            }

            SymbolButton {
                objectName: "deleteButton"
                visible: row.modelState === "downloaded"
                symbol: "trash"
                symbolSize: Theme.callout
                symbolColor: Theme.tint(Theme.destructive, 0.8)
                helpText: "Delete model"
                onClicked: row.whisperManager.deleteModel(row.modelType)
            }
        }
    }
}
