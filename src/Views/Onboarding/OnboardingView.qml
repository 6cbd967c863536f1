import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova
// The shared views one folder up (BorderedButton), which the module import does not reach from here.
import ".."

// The first-run window's content: a row of progress capsules, the current step and the Back and
// Continue buttons. The step is the view's own and starts at the welcome step with every new
// window content; each step's view is made afresh whenever its step becomes current.
// "Get Started" on the last step marks onboarding as completed and asks to close the window.
Rectangle {
    id: onboarding

    required property QtObject appState
    // Asks the window to close.
    signal dismiss()

    // The steps in their order; the value is the step's raw value.
    enum OnboardingStep { Welcome, Permissions, ModelDownload, HotkeySetup, Showcase, Done }
    readonly property int stepCount: 6

    property int currentStep: OnboardingView.Welcome

    readonly property color accentColor: Theme.accent
    readonly property color fadedColor: Theme.tint(Theme.gray, 0.3)

    // Whether the forward button is enabled on the current step.
    readonly property bool canProceed: {
        switch (currentStep) {
        case OnboardingView.Permissions:
            return appState.hasMicrophonePermission
        case OnboardingView.ModelDownload:
            return appState.downloadedModels.indexOf("Medium") >= 0 || !appState.isDownloadingModel
        default:
            return true
        }
    }

    function goBack() {
        currentStep = Math.max(OnboardingView.Welcome, currentStep - 1)
    }

    function goForward() {
        if (currentStep === OnboardingView.Done) {
            appState.hasCompletedOnboarding = true
            dismiss()
            return
        }
        currentStep = Math.min(OnboardingView.Done, currentStep + 1)
    }

    width: 500
    height: 580
    implicitWidth: 500
    implicitHeight: 580
    color: Theme.panelBackground

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // One capsule per step; those up to the current step in the accent colour.
        RowLayout {
            objectName: "progressIndicator"
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            Layout.topMargin: 20
            spacing: Theme.spacing8
            Repeater {
                model: onboarding.stepCount
                Rectangle {
                    required property int index
                    readonly property bool reached: index <= onboarding.currentStep
                    objectName: "capsule" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 4
                    radius: 2
                    color: reached ? onboarding.accentColor : onboarding.fadedColor
                    Behavior on color { ColorAnimation { duration: 250 } }
                }
            }
        }

        // The current step, made anew at each change of step.
        Loader {
            id: stepLoader
            objectName: "stepLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: [welcomeStep, permissionsStep, modelDownloadStep, hotkeySetupStep, showcaseStep,
                              doneStep][onboarding.currentStep]
            onLoaded: fadeIn.restart()
            NumberAnimation {
                id: fadeIn
                target: stepLoader.item
                property: "opacity"
                from: 0
                to: 1
                duration: 250
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 30
            BorderedButton {
                objectName: "backButton"
                visible: onboarding.currentStep !== OnboardingView.Welcome
                text: "Back"
                onClicked: onboarding.goBack()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "forwardButton"
                prominent: true
                text: onboarding.currentStep === OnboardingView.Done ? "Get Started" : "Continue"
                enabled: onboarding.canProceed
                onClicked: onboarding.goForward()
            }
        }
    }

    Component { id: welcomeStep; WelcomeStepView {} }
    Component { id: permissionsStep; PermissionsStepView { appState: onboarding.appState } }
    Component { id: modelDownloadStep; ModelDownloadStepView { appState: onboarding.appState } }
    Component { id: hotkeySetupStep; HotkeySetupStepView { appState: onboarding.appState } }
    Component { id: showcaseStep; ShowcaseStepView {} }
    Component { id: doneStep; DoneStepView { appState: onboarding.appState } }
}
