import QtQuick
import Parlova

// The onboarding window at every step, and the steps' own looks, over stand-in states, for
// screenshots: scripts/view-gallery.sh build out.png tests/views/shots/OnboardingGallery.qml
// The stand-in is no real state, so the permission and download helpers of the steps stay idle
// (they report the failed assignment on stderr) and the flags below are what shows.
Rectangle {
    id: gallery
    width: grid.implicitWidth + 40
    height: grid.implicitHeight + 40
    color: "#3a3a3c"

    component StepState: QtObject {
        property bool hasMicrophonePermission: false
        property bool hasAccessibilityPermission: false
        property var downloadedModels: []
        property bool isDownloadingModel: false
        property double downloadProgress: 0
        property bool hasCompletedOnboarding: false
        property string recordingMode: "Hold to Talk"
        property string hotkey: "Alt+Space"
    }

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 5
        spacing: 20

        OnboardingView { appState: StepState {} }
        OnboardingView { currentStep: 1; appState: StepState {} }
        OnboardingView { currentStep: 1; appState: StepState { hasMicrophonePermission: true } }
        OnboardingView { currentStep: 2; appState: StepState {} }
        OnboardingView { currentStep: 2; appState: StepState { isDownloadingModel: true; downloadProgress: 0.4567 } }

        OnboardingView { currentStep: 2; appState: StepState { downloadedModels: ["Medium"] } }
        OnboardingView { currentStep: 3; appState: StepState {} }
        OnboardingView { currentStep: 4; appState: StepState {} }
        OnboardingView { currentStep: 5; appState: StepState {} }
        OnboardingView { currentStep: 5; appState: StepState { recordingMode: "Toggle"; hotkey: "Ctrl+Alt+D" } }
    }
}
