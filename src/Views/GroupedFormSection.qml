import QtQuick
import QtQuick.Layouts

// One section of a grouped settings form: an optional header over a rounded box that holds the
// section's rows, one under the other.
ColumnLayout {
    id: section

    property string title
    default property alias rows: rowColumn.data

    Layout.fillWidth: true
    spacing: 6

    Text {
        objectName: "sectionTitle"
        visible: section.title.length > 0
        Layout.leftMargin: 4
        text: section.title
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: "#6e6e73"
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + 2 * rowColumn.anchors.margins
        radius: 8
        color: "#ffffff"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.08)

        ColumnLayout {
            id: rowColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
        }
    }
}
