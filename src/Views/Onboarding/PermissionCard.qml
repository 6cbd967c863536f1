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

    readonly property color green: "#34c759"
    readonly property color red: "#ff3b30"

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 32
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.05)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Symbol {
            objectName: "icon"
            Layout.preferredWidth: 40
            name: card.icon
            size: 20
            color: card.isGranted ? card.green : "#007aff"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 8
                Text {
                    objectName: "title"
                    text: card.title
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: "#1d1d1f"
                }
                Rectangle {
                    objectName: "requiredBadge"
                    visible: card.isRequired
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(card.red.r, card.red.g, card.red.b, 0.2)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "Required"
                        font.pixelSize: 10
                        color: card.red
                    }
                }
            }
            Text {
                objectName: "description"
                Layout.fillWidth: true
                text: card.description
                font.pixelSize: 10
                color: "#6e6e73"
                wrapMode: Text.Wrap
            }
        }
        Symbol {
            objectName: "grantedMark"
            visible: card.isGranted
            name: "checkmark.circle.fill"
            size: 20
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
