import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The settings window's content: a tab view over the shared state, opening on its first tab.
// Each tab's view gets the state; which tab is shown is not kept anywhere.
Rectangle {
    id: view

    required property QtObject appState

    readonly property var tabs: [
        { title: qsTr("General"), symbol: "gear" },
        { title: qsTr("Model"), symbol: "cpu" },
        { title: qsTr("Dictionary"), symbol: "character.book.closed" },
        { title: qsTr("History"), symbol: "clock" },
        { title: qsTr("Privacy"), symbol: "hand.raised" }
    ]

    implicitWidth: 500
    implicitHeight: 400
    color: Theme.windowBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabBar
            objectName: "tabBar"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: Theme.spacing2
            background: null

            Repeater {
                model: view.tabs

                TabButton {
                    id: tabButton
                    required property var modelData
                    text: modelData.title
                    width: Math.max(64, implicitWidth)
                    padding: 6

                    background: Rectangle {
                        radius: Theme.radiusControl
                        color: tabButton.checked ? Theme.overlay(0.08)
                                                 : tabButton.hovered ? Theme.overlay(0.04) : "transparent"
                    }
                    contentItem: Column {
                        spacing: Theme.spacing2
                        Symbol {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tabButton.modelData.symbol
                            size: Theme.symbolExtraLarge
                            color: tabButton.checked ? Theme.accent : Theme.secondaryText
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.text
                            font.pixelSize: Theme.caption
                            color: tabButton.checked ? Theme.accent : Theme.text
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

        StackLayout {
            id: pages
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            GeneralSettingsView { objectName: "generalPage"; appState: view.appState }
            ModelSettingsView { objectName: "modelPage"; appState: view.appState }
            DictionarySettingsView { objectName: "dictionaryPage"; appState: view.appState }
            HistoryView { objectName: "historyPage"; appState: view.appState }
            PrivacySettingsView { objectName: "privacyPage"; appState: view.appState }
        }
    }
}
