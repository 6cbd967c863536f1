import QtQuick

Item {
    required property QtObject appState
}
