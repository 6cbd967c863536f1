import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// One preset of the Model tab: its icon, name and trait, and a menu that assigns a downloaded
// catalog model to it. Choosing an entry only stores the assignment; nothing is downloaded or loaded.
Item {
    id: row

    // The preset's raw value: "Small", "Medium" or "Large".
    required property string preset
    required property QtObject appState

    readonly property var presetInfo: ModelCatalogInfo.presets.find(p => p.rawValue === preset)
    // The user's assignment, else the preset's default catalog id.
    readonly property string assignedModelId: {
        appState.presetMappings // re-read when any assignment changes
        return appState.modelIdFor(preset)
    }
    readonly property var assignedModel: ModelCatalogInfo.model(assignedModelId)
    readonly property var downloadedModels: {
        const states = appState.whisperManager.modelStates
        return ModelCatalogInfo.allModels.filter(m => states[m.id] !== undefined && states[m.id].state === "downloaded")
    }
    readonly property var notDownloadedModels: {
        const states = appState.whisperManager.modelStates
        return ModelCatalogInfo.allModels.filter(m => states[m.id] === undefined || states[m.id].state !== "downloaded")
    }

    readonly property color secondaryText: Theme.secondaryText
    readonly property color tertiaryText: Theme.disabledText

    // The heading of a section of the menu.
    component SectionHeader: Text {
        leftPadding: 8
        topPadding: 4
        bottomPadding: 2
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
        color: row.secondaryText
    }

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight + 8

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: Theme.spacing12

        Symbol {
            objectName: "presetIcon"
            Layout.preferredWidth: 30
            Layout.alignment: Qt.AlignVCenter
            name: row.presetInfo ? row.presetInfo.icon : ""
            size: Theme.symbolExtraLarge
            color: row.secondaryText
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing2
            Text {
                objectName: "presetName"
                text: row.presetInfo ? row.presetInfo.displayName : row.preset
                font.pixelSize: Theme.body
                font.weight: Font.Medium
                color: Theme.text
            }
            Text {
                objectName: "presetTrait"
                text: row.presetInfo ? row.presetInfo.trait : ""
                font.pixelSize: Theme.caption
                color: row.secondaryText
            }
        }

        Item { Layout.fillWidth: true }

        AbstractButton {
            id: menuButton
            objectName: "menuButton"
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: 220
            implicitWidth: menuLabel.implicitWidth + 20
            implicitHeight: menuLabel.implicitHeight + 12
            hoverEnabled: true
            onClicked: menu.opened ? menu.close() : menu.open()

            background: Rectangle {
                radius: Theme.radiusControl
                color: Theme.tint(Theme.secondaryFill, menuButton.pressed ? 0.2 : 0.1)
            }
            contentItem: Item {
                RowLayout {
                    id: menuLabel
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width)
                    spacing: Theme.spacing4
                    Text {
                        objectName: "menuLabel"
                        Layout.fillWidth: true
                        text: row.assignedModel ? row.assignedModel.displayName : "Select"
                        font.pixelSize: Theme.callout
                        color: Theme.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    Symbol {
                        name: "chevron.up.chevron.down"
                        size: Theme.caption2
                        color: Theme.text
                    }
                }
            }

            Popup {
                id: menu
                objectName: "presetMenu"
                y: menuButton.height + 2
                x: menuButton.width - width
                padding: 4
                margins: 8
                // A press on the menu's own button closes it through the button's click.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                implicitWidth: Math.max(200, entries.implicitWidth + leftPadding + rightPadding)
                implicitHeight: entries.implicitHeight + topPadding + bottomPadding

                background: Rectangle {
                    radius: Theme.radiusControl
                    color: Theme.menuBackground
                    border.width: 1
                    border.color: Theme.border
                }

                contentItem: Flickable {
                    clip: true
                    contentHeight: entries.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    Column {
                        id: entries
                        width: parent.width

                        Text {
                            objectName: "noModelsEntry"
                            visible: row.downloadedModels.length === 0
                            leftPadding: 8
                            topPadding: 4
                            bottomPadding: 4
                            text: "No models downloaded"
                            font.pixelSize: Theme.callout
                            color: row.tertiaryText
                        }

                        SectionHeader {
                            objectName: "downloadedHeader"
                            visible: row.downloadedModels.length > 0
                            text: "Downloaded"
                        }
                        Repeater {
                            objectName: "downloadedEntries"
                            model: row.downloadedModels
                            AbstractButton {
                                id: entryButton
                                required property var modelData
                                objectName: "assign_" + modelData.id
                                width: entries.width
                                implicitHeight: 22
                                hoverEnabled: true
                                onClicked: {
                                    row.appState.setModelIdFor(modelData.id, row.preset)
                                    menu.close()
                                }
                                background: Rectangle {
                                    radius: Theme.radiusSmall
                                    color: entryButton.hovered ? Theme.accent : "transparent"
                                }
                                contentItem: RowLayout {
                                    spacing: Theme.spacing6
                                    Text {
                                        Layout.leftMargin: 8
                                        text: entryButton.modelData.displayName
                                        font.pixelSize: Theme.callout
                                        color: entryButton.hovered ? Theme.textOnAccent : Theme.text
                                    }
                                    Symbol {
                                        objectName: "assignedMark"
                                        visible: entryButton.modelData.id === row.assignedModelId
                                        name: "checkmark"
                                        size: Theme.callout
                                        color: entryButton.hovered ? Theme.textOnAccent : Theme.text
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                            }
                        }

                        Rectangle {
                            x: 4
                            width: entries.width - 8
                            height: 9
                            color: "transparent"
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: Theme.separator
                            }
                        }

                        SectionHeader {
                            objectName: "notDownloadedHeader"
                            text: "Not Downloaded"
                        }
                        Repeater {
                            objectName: "notDownloadedEntries"
                            model: row.notDownloadedModels
                            Text {
                                required property var modelData
                                objectName: "pending_" + modelData.id
                                height: 22
                                leftPadding: 8
                                verticalAlignment: Text.AlignVCenter
                                text: modelData.displayName + " \u2022 " + modelData.fileSizeFormatted
                                font.pixelSize: Theme.callout
                                color: row.tertiaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
