import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The settings' Model tab: the models behind the three presets, the catalog by category in one
// collapsible group per model size, and the models folder. Everything shown is read from AppState and
// its model service; the view's own state is only which category and which size group are shown.
ScrollView {
    id: view

    required property QtObject appState

    // The category listed under "All Models": "Full" or "Quantized".
    property string selectedCategory: "Quantized"
    // The one open size group (a size raw value); "" when every group is closed.
    property string expandedSize: ""

    // The catalog entries of the selected category and the given size, in catalog order.
    function modelsInCategory(size) {
        return ModelCatalogInfo.models(selectedCategory, size)
    }

    // The models folder as a local path, without a closing slash.
    function folderPath(url) {
        const text = String(url)
        const path = text.startsWith("file://") ? decodeURIComponent(text.substring(7)) : text
        return path.length > 1 && path.endsWith("/") ? path.slice(0, -1) : path
    }

    readonly property color primaryText: Theme.text
    readonly property color secondaryText: Theme.secondaryText
    readonly property color separatorColor: Theme.separator

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: view.separatorColor
    }

    implicitWidth: 560
    implicitHeight: 560
    contentWidth: availableWidth
    rightPadding: ScrollBar.vertical.width
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    ColumnLayout {
        width: view.availableWidth
        spacing: Theme.spacing16

        // Presets.
        Rectangle {
            objectName: "presetsBlock"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: presets.implicitHeight + 24
            radius: Theme.radiusLarge
            color: Theme.tint(Theme.secondaryFill, 0.05)

            ColumnLayout {
                id: presets
                anchors.fill: parent
                anchors.margins: 12
                spacing: Theme.spacing12

                RowLayout {
                    Text {
                        text: "Quick Presets"
                        font.pixelSize: Theme.headline
                        font.bold: true
                        color: view.primaryText
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: "Assign models to presets for quick switching"
                        font.pixelSize: Theme.caption
                        color: view.secondaryText
                    }
                }

                Repeater {
                    model: ModelCatalogInfo.presets
                    PresetConfigRow {
                        required property var modelData
                        objectName: "preset_" + modelData.rawValue
                        Layout.fillWidth: true
                        preset: modelData.rawValue
                        appState: view.appState
                    }
                }
            }
        }

        Divider {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        // The catalog.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing8

            Text {
                Layout.leftMargin: 16
                text: "All Models"
                font.pixelSize: Theme.headline
                font.bold: true
                color: view.primaryText
            }

            RowLayout {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: Theme.spacing8
                Text {
                    text: "Category"
                    font.pixelSize: Theme.callout
                    color: view.primaryText
                }
                Rectangle {
                    objectName: "categoryPicker"
                    Layout.fillWidth: true
                    implicitHeight: segments.implicitHeight + 4
                    radius: Theme.radiusControl
                    color: Theme.overlay(0.06)
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Category"

                    RowLayout {
                        id: segments
                        anchors.fill: parent
                        anchors.margins: 2
                        spacing: Theme.spacing2
                        Repeater {
                            model: ModelCatalogInfo.categories
                            AbstractButton {
                                id: segment
                                required property var modelData
                                readonly property bool selected: view.selectedCategory === modelData.rawValue
                                objectName: "category_" + modelData.rawValue
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                implicitHeight: segmentLabel.implicitHeight + 6
                                text: modelData.displayName
                                checkable: false
                                Accessible.role: Accessible.PageTab
                                Accessible.checked: selected
                                onClicked: view.selectedCategory = modelData.rawValue
                                background: Rectangle {
                                    radius: Theme.radiusButton
                                    color: segment.selected ? Theme.controlBackground : "transparent"
                                    border.width: segment.selected ? 1 : 0
                                    border.color: Theme.overlay(0.12)
                                }
                                contentItem: Text {
                                    id: segmentLabel
                                    text: segment.text
                                    font.pixelSize: Theme.callout
                                    font.weight: segment.selected ? Font.Medium : Font.Normal
                                    color: view.primaryText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "categoryDescription"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: ModelCatalogInfo.categoryDescription(view.selectedCategory)
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.caption
                color: view.secondaryText
            }

            Divider {}

            // One disclosure group per size that has entries in the category; at most one is open.
            ColumnLayout {
                objectName: "sizeGroups"
                Layout.fillWidth: true
                spacing: 0

                Repeater {
                    model: ModelCatalogInfo.sizes
                    ColumnLayout {
                        id: group
                        required property var modelData
                        readonly property string size: modelData.rawValue
                        readonly property var models: view.modelsInCategory(size)
                        readonly property bool expanded: view.expandedSize === size
                        objectName: "group_" + size
                        Layout.fillWidth: true
                        visible: models.length > 0
                        spacing: 0

                        AbstractButton {
                            id: groupLabel
                            objectName: "groupLabel"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            implicitHeight: labelRow.implicitHeight + 16
                            Accessible.role: Accessible.Button
                            Accessible.name: group.modelData.displayName
                            onClicked: view.expandedSize = group.expanded ? "" : group.size

                            contentItem: RowLayout {
                                id: labelRow
                                spacing: Theme.spacing6
                                Text {
                                    objectName: "disclosureIndicator"
                                    Layout.preferredWidth: 10
                                    text: "\u25B8"
                                    font.pixelSize: Theme.callout
                                    color: view.secondaryText
                                    rotation: group.expanded ? 90 : 0
                                    horizontalAlignment: Text.AlignHCenter
                                }
                                Text {
                                    objectName: "groupName"
                                    text: group.modelData.displayName
                                    font.pixelSize: Theme.headline
                                    font.bold: true
                                    color: view.primaryText
                                }
                                Item { Layout.fillWidth: true }
                                Text {
                                    objectName: "groupCount"
                                    text: group.models.length + " models"
                                    font.pixelSize: Theme.caption
                                    color: view.secondaryText
                                }
                            }
                            background: Item {}
                        }

                        // Rows are built only while the group is open.
                        Loader {
                            objectName: "groupContent"
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            active: group.expanded
                            visible: active
                            sourceComponent: Column {
                                Repeater {
                                    model: group.models
                                    CatalogModelRow {
                                        required property var modelData
                                        objectName: "row_" + modelData.id
                                        width: parent ? parent.width : implicitWidth
                                        model: modelData
                                        whisperManager: view.appState.whisperManager
                                    }
                                }
                            }
                        }

                        Divider {}
                    }
                }
            }
        }

        // The models folder.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            implicitHeight: footer.implicitHeight + 20
            radius: Theme.radiusBox
            color: Theme.tint(Theme.secondaryFill, 0.1)

            Row {
                id: footer
                anchors.centerIn: parent
                spacing: Theme.spacing8
                Symbol {
                    id: folderIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder"
                    size: Theme.body
                    color: view.secondaryText
                }
                Text {
                    objectName: "modelsFolder"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, footer.parent.width - 20 - folderIcon.width - footer.spacing)
                    text: view.folderPath(view.appState.whisperManager.modelsDirectory)
                    font.pixelSize: Theme.caption2
                    color: view.secondaryText
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
        }
    }
}
