import QtQuick

// The settings window's content.
Item {
    required property QtObject appState

    implicitWidth: 500
    implicitHeight: 400
}
