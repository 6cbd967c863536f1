import QtQuick
import QtQuick.Layouts
import Parlova
// The shared views one folder up (Symbol), which the module import does not reach from here.
import ".."

// One row of the welcome step: a symbol in the accent colour, a title and a description.
RowLayout {
    id: row

    required property string icon
    required property string title
    required property string description

    spacing: Theme.spacing16

    Symbol {
        objectName: "icon"
        Layout.preferredWidth: 32
        name: row.icon
        size: Theme.symbolExtraLarge
        color: Theme.accent
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing2
        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: Theme.body
            font.weight: Font.Medium
            color: Theme.text
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "description"
            Layout.fillWidth: true
            text: row.description
            font.pixelSize: Theme.caption2
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
}
