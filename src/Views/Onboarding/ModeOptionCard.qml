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

    readonly property color accentColor: Theme.accent
    readonly property color secondaryColor: Theme.secondaryText

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    AbstractButton {
        id: button
        objectName: "cardButton"
        anchors.fill: parent
        padding: 16
        onClicked: card.action()

        contentItem: RowLayout {
            spacing: Theme.spacing16

            Symbol {
                objectName: "cardIcon"
                Layout.preferredWidth: 40
                name: card.icon
                size: Theme.symbolExtraLarge
                color: card.isSelected ? Theme.textOnAccent : card.secondaryColor
            }

            ColumnLayout {
                spacing: Theme.spacing2
                Text {
                    objectName: "cardTitle"
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.bold: true
                    color: card.isSelected ? Theme.textOnAccent : Theme.text
                }
                Text {
                    objectName: "cardDescription"
                    text: card.description
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.caption2
                    color: card.isSelected ? Theme.tint(Theme.textOnAccent, 0.8) : card.secondaryColor
                }
            }

            Item { Layout.fillWidth: true }

            Symbol {
                objectName: "checkmark"
                visible: card.isSelected
                name: "checkmark.circle.fill"
                size: Theme.symbolMedium
                color: Theme.textOnAccent
            }
        }

        background: Rectangle {
            objectName: "cardBackground"
            radius: Theme.radiusCard
            color: card.isSelected ? card.accentColor
                                   : Theme.tint(card.secondaryColor, 0.1)
        }
    }
}
