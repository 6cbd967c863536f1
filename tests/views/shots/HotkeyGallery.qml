import QtQuick
import Parlova

// The General tab, the onboarding's hotkey step and both hotkey fields idle and listening, over
// stand-in states, for screenshots:
// scripts/view-gallery.sh build out.png tests/views/shots/HotkeyGallery.qml
Rectangle {
    id: gallery
    width: grid.implicitWidth + 40
    height: grid.implicitHeight + 40
    color: "#3a3a3c"

    component SettingsState: QtObject {
        property string recordingMode: "Hold to Talk"
        property string selectedLanguage: "en"
        property bool playSounds: true
        property bool insertAsPlainText: false
        property bool launchAtLogin: false
        property bool requireTextFieldFocus: true
        property bool enableRealtimeStreaming: false
        property bool enableTextCorrection: true
    }

    component Panel: Rectangle {
        default property alias content: holder.data
        width: 500
        height: 620
        color: Theme.windowBackground
        Item { id: holder; anchors.fill: parent }
    }

    // Starts the field's capture, so that it shows its listening look.
    function listen(field) {
        for (let i = 0; i < field.data.length; ++i) {
            if (field.data[i].objectName === "capture")
                field.data[i].startRecording()
        }
    }

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 3
        spacing: 20

        Panel { GeneralSettingsView { anchors.fill: parent; appState: SettingsState {} } }
        Panel { HotkeySetupStepView { anchors.fill: parent; appState: SettingsState {} } }
        Panel { HotkeySetupStepView { anchors.fill: parent; appState: SettingsState { recordingMode: "Toggle" } } }

        Column {
            spacing: 12
            HotkeyRecorder {}
            HotkeyRecorder { Component.onCompleted: gallery.listen(this) }
            OnboardingHotkeyRecorder {}
            OnboardingHotkeyRecorder { Component.onCompleted: gallery.listen(this) }
        }
    }
}
