import QtQuick
import Parlova

// The Model tab in its looks side by side, over stand-in states, for screenshots:
// scripts/view-gallery.sh build out.png tests/views/shots/ModelTabGallery.qml
Rectangle {
    id: gallery
    width: grid.implicitWidth + 40
    height: grid.implicitHeight + 40
    color: "#3a3a3c"

    component Manager: QtObject {
        property var modelStates: ({})
        property string selectedModelId: "small-q8_0"
        property url modelsDirectory: "file:///home/user/.local/share/Parlova/Models/"
        function downloadModel(id) {}
        function deleteModel(id) { return false }
    }

    component TabState: QtObject {
        property var presetMappings: ({})
        property QtObject whisperManager
        function modelIdFor(preset) {
            const defaults = { Small: "base", Medium: "small-q8_0", Large: "small" }
            return presetMappings[preset] !== undefined ? presetMappings[preset] : defaults[preset]
        }
        function setModelIdFor(id, preset) {}
    }

    component Tab: Rectangle {
        default property alias content: holder.data
        width: 500
        height: 640
        color: Theme.windowBackground
        Item { id: holder; anchors.fill: parent }
    }

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 3
        spacing: 20

        // A new tab: quantized, every group closed.
        Tab { ModelSettingsView { anchors.fill: parent; appState: TabState { whisperManager: Manager {} } } }

        // Each action of a row, in the open "Small" group.
        Tab {
            ModelSettingsView {
                anchors.fill: parent
                expandedSize: "small"
                appState: TabState {
                    presetMappings: ({ Large: "large-v3-q8_0" })
                    whisperManager: Manager {
                        selectedModelId: "small-q5_1"
                        modelStates: ({
                            "small-q5_1": { state: "downloaded" },
                            "small-q8_0": { state: "downloading", progress: 0.999 },
                            "small.en-q5_1": { state: "failed", error: "offline" },
                            "small.en-q8_0": { state: "downloaded" }
                        })
                    }
                }
            }
        }

        // The full category with its one-entry group open.
        Tab {
            ModelSettingsView {
                anchors.fill: parent
                selectedCategory: "Full"
                expandedSize: "large-v3-turbo"
                appState: TabState {
                    whisperManager: Manager {
                        selectedModelId: "large-v3-turbo"
                        modelStates: ({ "large-v3-turbo": { state: "downloading", progress: NaN } })
                    }
                }
            }
        }
    }
}
