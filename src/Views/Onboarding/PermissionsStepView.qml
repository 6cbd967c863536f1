import QtQuick
import QtQuick.Layouts
import Parlova

// The permissions step: a card for the microphone and one for accessibility trust. Both flags are
// read afresh each time the step comes on screen; afterwards only the answers to the requests
// change them.
Item {
    id: step

    required property QtObject appState

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 32

    OnboardingPermissions {
        id: permissions
        appState: step.appState
    }

    Component.onCompleted: permissions.checkPermissions()

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: Theme.spacing24

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Permissions"
            font.pixelSize: Theme.title
            font.bold: true
            color: Theme.text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Parlova needs a few permissions to work its magic"
            font.pixelSize: Theme.body
            color: Theme.secondaryText
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            spacing: Theme.spacing16
            PermissionCard {
                objectName: "microphoneCard"
                Layout.fillWidth: true
                icon: "mic.fill"
                title: "Microphone"
                description: "To hear your voice"
                isGranted: step.appState.hasMicrophonePermission
                isRequired: true
                onAction: permissions.requestMicrophonePermission()
            }
            PermissionCard {
                objectName: "accessibilityCard"
                Layout.fillWidth: true
                icon: "accessibility"
                title: "Accessibility"
                description: "To type into other apps"
                isGranted: step.appState.hasAccessibilityPermission
                isRequired: true
                onAction: permissions.requestAccessibilityPermission(step.Window.window)
            }
        }
    }
}
