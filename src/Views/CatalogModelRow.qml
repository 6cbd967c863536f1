import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// One catalog entry of the Model tab: its name, badges, size and ratings, and the one control that
// follows the entry's download state (download, progress, retry, select and delete).
Rectangle {
    id: row

    // The catalog entry shown, as ModelCatalogInfo gives it.
    required property var model
    // The model service that owns the entry's state.
    required property QtObject whisperManager

    readonly property bool isSelected: whisperManager.selectedModelId === model.id
    readonly property var modelStateEntry: {
        const states = whisperManager.modelStates
        return states && states[model.id] !== undefined ? states[model.id] : ({ state: "notDownloaded" })
    }
    // "notDownloaded", "downloading", "failed" or "downloaded".
    readonly property string modelState: modelStateEntry.state
    readonly property real progress: modelStateEntry.progress !== undefined ? modelStateEntry.progress : 0

    // The progress as a whole percentage, truncated. The fraction is held within 0 to 1 first: a
    // server that reports no total or too small a one gives a fraction outside it, and a fraction
    // that is not a finite number shows 0.
    function percent(fraction) {
        if (typeof fraction !== "number" || !Number.isFinite(fraction))
            return 0
        return Math.trunc(Math.min(1, Math.max(0, fraction)) * 100)
    }

    readonly property color accentColor: Theme.accent
    readonly property color secondaryText: Theme.secondaryText
    readonly property color destructiveColor: Theme.destructive

    // A small push button: filled with the accent colour when prominent, else outlined.
    component ActionButton: AbstractButton {
        id: button
        property bool prominent: false
        property color textColor: prominent ? Theme.textOnAccent : Theme.text

        implicitWidth: label.implicitWidth + 16
        implicitHeight: label.implicitHeight + 6
        hoverEnabled: true

        background: Rectangle {
            radius: Theme.radiusButton
            color: button.prominent ? (button.pressed ? Theme.accentPressed : row.accentColor)
                                    : (button.pressed ? Theme.overlay(0.08) : Theme.controlBackground)
            border.width: button.prominent ? 0 : 1
            border.color: Theme.overlay(0.18)
        }
        contentItem: Text {
            id: label
            text: button.text
            font.pixelSize: Theme.caption
            color: button.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // Five stars for a rating: value r fills the stars 0 to r - 1.
    component Rating: Row {
        id: rating
        property string title
        property int value
        property color filledColor

        spacing: Theme.spacing2
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: rating.title
            font.pixelSize: Theme.caption2
            color: row.secondaryText
        }
        Repeater {
            model: 5
            Symbol {
                required property int index
                readonly property bool filled: index < rating.value
                objectName: filled ? "filledStar" : "emptyStar"
                anchors.verticalCenter: parent.verticalCenter
                name: filled ? "star.fill" : "star"
                size: Theme.symbolTiny
                color: filled ? rating.filledColor : Theme.tint(Theme.secondaryFill, 0.3)
            }
        }
    }

    // A capsule around a caption2 text.
    component Capsule: Rectangle {
        id: capsule
        property alias text: capsuleLabel.text
        property color tint
        property real horizontalPadding
        property real verticalPadding

        implicitWidth: capsuleLabel.implicitWidth + 2 * horizontalPadding
        implicitHeight: capsuleLabel.implicitHeight + 2 * verticalPadding
        radius: height / 2
        color: Theme.tint(tint, 0.2)
        Text {
            id: capsuleLabel
            anchors.centerIn: parent
            font.pixelSize: Theme.caption2
            color: capsule.tint
        }
    }

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16
    color: isSelected ? Theme.tint(Theme.accent, 0.1) : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: Theme.spacing12

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing4

            Row {
                spacing: Theme.spacing8
                Text {
                    objectName: "displayName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.model.displayName
                    font.pixelSize: Theme.body
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Capsule {
                    objectName: "badge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.model.badgeText !== ""
                    text: row.model.badgeText
                    tint: row.accentColor
                    horizontalPadding: 6
                    verticalPadding: 2
                }
                Capsule {
                    objectName: "englishBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.model.englishOnly
                    text: "EN"
                    tint: Theme.accent
                    horizontalPadding: 4
                    verticalPadding: 1
                }
                Symbol {
                    objectName: "selectedMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.isSelected
                    name: "checkmark.circle.fill"
                    size: Theme.caption
                    color: Theme.success
                }
            }

            Row {
                spacing: Theme.spacing12
                Text {
                    objectName: "fileSize"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.model.fileSizeFormatted
                    font.pixelSize: Theme.caption
                    color: row.secondaryText
                }
                Rating {
                    objectName: "accuracyRating"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Accuracy:"
                    value: row.model.accuracyStars
                    filledColor: Theme.yellow
                }
                Rating {
                    objectName: "speedRating"
                    anchors.verticalCenter: parent.verticalCenter
                    title: "Speed:"
                    value: row.model.speedStars
                    filledColor: Theme.success
                }
            }

            Text {
                objectName: "failureReason"
                Layout.maximumWidth: 320
                visible: row.modelState === "failed" && text !== ""
                text: row.modelStateEntry.error !== undefined ? row.modelStateEntry.error : ""
                wrapMode: Text.Wrap
                font.pixelSize: Theme.caption
                color: row.destructiveColor
            }
        }

        Item { Layout.fillWidth: true }

        // The action: exactly one of these is visible, by the entry's state.
        Item {
            objectName: "actionButton"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: actions.implicitWidth
            implicitHeight: actions.implicitHeight

            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                ActionButton {
                    objectName: "downloadButton"
                    visible: row.modelState !== "downloading" && row.modelState !== "failed"
                             && row.modelState !== "downloaded"
                    text: "Download"
                    prominent: true
                    onClicked: row.whisperManager.downloadModel(row.model.id)
                }

                Row {
                    objectName: "progress"
                    visible: row.modelState === "downloading"
                    spacing: Theme.spacing8
                    ProgressBar {
                        objectName: "progressBar"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        from: 0
                        to: 1
                        value: Number.isFinite(row.progress) ? row.progress : 0
                        palette.dark: row.accentColor
                        palette.highlight: row.accentColor
                        palette.midlight: Theme.dark ? Theme.switchTrack : undefined
                    }
                    Text {
                        objectName: "percentText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.percent(row.progress) + "%"
                        font.pixelSize: Theme.caption
                        color: Theme.text
                    }
                }

                ActionButton {
                    objectName: "retryButton"
                    visible: row.modelState === "failed"
                    text: "Retry"
                    textColor: row.destructiveColor
                    onClicked: row.whisperManager.downloadModel(row.model.id)
                }

                Row {
                    objectName: "downloadedActions"
                    visible: row.modelState === "downloaded"
                    spacing: Theme.spacing8
                    ActionButton {
                        objectName: "selectButton"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !row.isSelected
                        text: "Select"
                        onClicked: ModelLoader.load(row.whisperManager, row.model.id)
                    }
                    SymbolButton {
                        objectName: "deleteButton"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "trash"
                        symbolSize: Theme.symbolSmall
                        symbolColor: row.destructiveColor
                        Accessible.name: "Delete"
                        onClicked: row.whisperManager.deleteModel(row.model.id)
                    }
                }
            }
        }
    }
}
