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

    spacing: 16

    Symbol {
        objectName: "icon"
        Layout.preferredWidth: 32
        name: row.icon
        size: 20
        color: "#007aff"
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: 13
            font.weight: Font.Medium
            color: "#1d1d1f"
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "description"
            Layout.fillWidth: true
            text: row.description
            font.pixelSize: 10
            color: "#6e6e73"
            wrapMode: Text.Wrap
        }
    }
}
