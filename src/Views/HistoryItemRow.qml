import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// One kept transcript: its text (at most three lines), its time of day and a copy button that
// shows a checkmark for 1.5 s after each copy.
Rectangle {
    id: row

    // The entry as AppState.transcriptionHistory gives it: id, text, timestamp, formattedTime.
    required property var item
    property bool copied: false

    // Puts the whole text on the pasteboard, replacing what it held.
    function copy() {
        DesktopServices.copyText(item.text)
        copied = true
        // Each copy has its own reset: a second copy does not put off the first one's.
        copiedReset.createObject(row)
    }

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    radius: Theme.radiusBox
    color: Theme.overlay(0.05)
    clip: true

    Component {
        id: copiedReset
        Timer {
            interval: 1500
            running: true
            onTriggered: {
                row.copied = false
                destroy()
            }
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: Theme.spacing12

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: Theme.spacing4

            Text {
                objectName: "itemText"
                Layout.fillWidth: true
                text: row.item.text
                textFormat: Text.PlainText
                font.pixelSize: Theme.body
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                objectName: "itemTime"
                text: row.item.formattedTime
                font.pixelSize: Theme.caption2
                color: Theme.tertiaryText
            }
        }

        AbstractButton {
            id: copyButton
            objectName: "copyButton"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 20
            implicitHeight: 20
            opacity: pressed ? 0.6 : 1
            onClicked: row.copy()

            contentItem: Item {
                Symbol {
                    objectName: "copySymbol"
                    anchors.centerIn: parent
                    name: "doc.on.doc"
                    size: Theme.caption
                    color: Theme.secondaryText
                    opacity: row.copied ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                }
                Symbol {
                    objectName: "checkmarkSymbol"
                    anchors.centerIn: parent
                    name: "checkmark"
                    size: Theme.caption
                    color: Theme.success
                    opacity: row.copied ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                }
            }
        }
    }
}
