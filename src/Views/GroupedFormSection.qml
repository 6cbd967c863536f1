import QtQuick
import QtQuick.Layouts
import Parlova

// One section of a grouped settings form: an optional header over a rounded box that holds the
// section's rows, one under the other.
ColumnLayout {
    id: section

    property string title
    default property alias rows: rowColumn.data

    Layout.fillWidth: true
    spacing: Theme.spacing6

    Text {
        objectName: "sectionTitle"
        visible: section.title.length > 0
        Layout.leftMargin: 4
        text: section.title
        font.pixelSize: Theme.caption
        font.weight: Font.DemiBold
        color: Theme.secondaryText
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + 2 * rowColumn.anchors.margins
        radius: Theme.radiusBox
        color: Theme.groupedBackground
        border.width: 1
        border.color: Theme.overlay(0.08)

        ColumnLayout {
            id: rowColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
        }
    }
}
