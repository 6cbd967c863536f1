import QtQuick

// The first-run window's content.
Item {
    required property QtObject appState

    implicitWidth: 600
    implicitHeight: 500
}
