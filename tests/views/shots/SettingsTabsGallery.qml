import QtQuick
import Parlova

// The Dictionary, History and Privacy tabs in their looks side by side, over stand-in states,
// for screenshots: scripts/view-gallery.sh build out.png tests/views/shots/SettingsTabsGallery.qml
Rectangle {
    id: gallery
    width: grid.implicitWidth + 40
    height: grid.implicitHeight + 40
    color: "#3a3a3c"

    component TabState: QtObject {
        property var customDictionary: []
        property var transcriptionHistory: []
        property bool hasMicrophonePermission: false
        property bool hasAccessibilityPermission: false
        function appendToCustomDictionary(word) { customDictionary = customDictionary.concat([word]) }
        function clearHistory() { transcriptionHistory = [] }
    }

    component Tab: Rectangle {
        default property alias content: holder.data
        width: 500
        height: 520
        color: Theme.windowBackground
        Item { id: holder; anchors.fill: parent }
    }

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 3
        spacing: 20

        Tab { DictionarySettingsView { anchors.fill: parent; appState: TabState {} } }
        Tab {
            DictionarySettingsView {
                anchors.fill: parent
                newWord: "  Kubernetes "
                appState: TabState { customDictionary: ["Claude", "New York", "GPT-4", "<b>markup</b>"] }
            }
        }
        Tab { PrivacySettingsView { anchors.fill: parent; appState: TabState {} } }

        Tab { HistoryView { anchors.fill: parent; appState: TabState {} } }
        Tab {
            HistoryView {
                anchors.fill: parent
                appState: TabState {
                    transcriptionHistory: [
                        { id: "1", text: "Send the draft to the team before lunch.", formattedTime: "14:05" },
                        { id: "2", text: "This dictation runs on for a good while, long enough to need more than three lines in the row, and it keeps going with a second sentence that adds yet more words, and a third one after that so that the row has to cut it off at the end.", formattedTime: "11:42" },
                        { id: "3", text: "Short note", formattedTime: "09:17" }
                    ]
                }
            }
        }
        Tab {
            PrivacySettingsView {
                anchors.fill: parent
                appState: TabState { hasMicrophonePermission: true; hasAccessibilityPermission: true }
            }
        }
    }
}
