import QtQuick
import QtQuick.Layouts
import Parlova
// The shared views one folder up (Symbol), which the module import does not reach from here.
import ".."

// One permission of the permissions step: symbol, title with its "Required" badge, description,
// and a check mark once granted or else an "Enable" button that runs `action`.
Rectangle {
    id: card

    required property string icon
    required property string title
    required property string description
    required property bool isGranted
    required property bool isRequired
    signal action()

    readonly property color green: Theme.success
    readonly property color red: Theme.destructive

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 32
    radius: Theme.radiusCard
    color: Theme.overlay(0.05)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: Theme.spacing8

        Symbol {
            objectName: "icon"
            Layout.preferredWidth: 40
            name: card.icon
            size: Theme.symbolExtraLarge
            color: card.isGranted ? card.green : Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2
            RowLayout {
                spacing: Theme.spacing8
                Text {
                    objectName: "title"
                    text: card.title
                    font.pixelSize: Theme.body
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Rectangle {
                    objectName: "requiredBadge"
                    visible: card.isRequired
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.tint(card.red, 0.2)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "Required"
                        font.pixelSize: Theme.caption2
                        color: card.red
                    }
                }
            }
            Text {
                objectName: "description"
                Layout.fillWidth: true
                text: card.description
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Symbol {
            objectName: "grantedMark"
            visible: card.isGranted
            name: "checkmark.circle.fill"
            size: Theme.symbolExtraLarge
            color: card.green
        }
        BorderedButton {
            objectName: "enableButton"
            visible: !card.isGranted
            prominent: true
            controlSize: "small"
            text: "Enable"
            onClicked: card.action()
        }
    }
}
