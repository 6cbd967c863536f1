import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova
import ".."

// One selectable card of the hotkey step: a symbol, a title and a line of description; the
// selected card is filled with the accent colour and carries a check mark.
Item {
    id: card

    required property string title
    required property string description
    // The name of a symbol image.
    required property string icon
    required property bool isSelected
    signal action()

    readonly property color accentColor: "#007aff"
    readonly property color secondaryColor: "#6e6e73"

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    AbstractButton {
        id: button
        objectName: "cardButton"
        anchors.fill: parent
        padding: 16
        onClicked: card.action()

        contentItem: RowLayout {
            spacing: 16

            Symbol {
                objectName: "cardIcon"
                Layout.preferredWidth: 40
                name: card.icon
                size: 20
                color: card.isSelected ? "white" : card.secondaryColor
            }

            ColumnLayout {
                spacing: 2
                Text {
                    objectName: "cardTitle"
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.bold: true
                    color: card.isSelected ? "white" : "#1d1d1f"
                }
                Text {
                    objectName: "cardDescription"
                    text: card.description
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: card.isSelected ? Qt.rgba(1, 1, 1, 0.8) : card.secondaryColor
                }
            }

            Item { Layout.fillWidth: true }

            Symbol {
                objectName: "checkmark"
                visible: card.isSelected
                name: "checkmark.circle.fill"
                size: 16
                color: "white"
            }
        }

        background: Rectangle {
            objectName: "cardBackground"
            radius: 12
            color: card.isSelected ? card.accentColor
                                   : Qt.rgba(card.secondaryColor.r, card.secondaryColor.g, card.secondaryColor.b, 0.1)
        }
    }
}
