import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The History tab: the kept transcripts, newest first as AppState holds them, each with a copy
// button, and "Clear All". The tab keeps no copy of the history.
Item {
    id: view

    required property QtObject appState

    readonly property var history: appState.transcriptionHistory
    readonly property bool isEmpty: history.length === 0

    // The rows, one per entry and keyed by its id: an entry that stays in the history keeps its row
    // (and the row its checkmark) when other entries come or go.
    ListModel { id: rowEntries }

    function syncRows() {
        const ids = history.map(entry => String(entry.id))
        for (let i = rowEntries.count - 1; i >= 0; --i) {
            if (!ids.includes(rowEntries.get(i).entryId))
                rowEntries.remove(i)
        }
        for (let i = 0; i < ids.length; ++i) {
            let at = -1
            for (let j = i; j < rowEntries.count && at < 0; ++j) {
                if (rowEntries.get(j).entryId === ids[i])
                    at = j
            }
            if (at > i)
                rowEntries.move(at, i, 1)
            else if (at < 0)
                rowEntries.insert(i, { entryId: ids[i], entryText: history[i].text,
                                       formattedTime: history[i].formattedTime })
        }
        if (rowEntries.count > ids.length)
            rowEntries.remove(ids.length, rowEntries.count - ids.length)
    }

    onHistoryChanged: syncRows()
    Component.onCompleted: syncRows()

    implicitWidth: 500
    implicitHeight: 400

    ColumnLayout {
        objectName: "emptyState"
        visible: view.isEmpty
        anchors.centerIn: parent
        spacing: Theme.spacing12

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "clock.arrow.circlepath"
            size: Theme.symbolEmptyStateLarge
            color: Theme.tertiaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "No transcriptions yet"
            font.pixelSize: Theme.headline
            font.bold: true
            color: Theme.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Your transcription history will appear here"
            font.pixelSize: Theme.caption
            color: Theme.tertiaryText
        }
    }

    ColumnLayout {
        objectName: "historyList"
        visible: !view.isEmpty
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                text: "History"
                font.pixelSize: Theme.headline
                font.bold: true
                color: Theme.text
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: clearButton
                objectName: "clearAllButton"
                text: "Clear All"
                implicitWidth: clearLabel.implicitWidth
                implicitHeight: clearLabel.implicitHeight
                onClicked: view.appState.clearHistory()
                contentItem: Text {
                    id: clearLabel
                    text: clearButton.text
                    font.pixelSize: Theme.caption
                    color: clearButton.pressed ? Theme.destructivePressed : Theme.destructive
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

        ListView {
            id: rows
            objectName: "historyRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.spacing8
            topMargin: 16
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            model: rowEntries
            ScrollBar.vertical: ScrollBar {}

            delegate: HistoryItemRow {
                required property string entryId
                required property string entryText
                required property string formattedTime
                x: 16
                width: rows.width - 32
                item: ({ id: entryId, text: entryText, formattedTime: formattedTime })
            }
        }
    }
}
