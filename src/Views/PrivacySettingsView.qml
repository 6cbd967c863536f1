import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The Privacy tab: the app's privacy promises, whether the microphone and Accessibility
// permissions are granted (as AppState holds them) with a way to the desktop's settings for each
// missing one, and clearing the history.
Item {
    id: view

    required property QtObject appState

    readonly property bool allGranted: appState.hasMicrophonePermission && appState.hasAccessibilityPermission
    readonly property bool onScreen: view.visible && view.Window.window !== null && view.Window.window.visible

    // Either permission may be granted or taken away in the desktop's settings at any time: both
    // are read again when the tab comes on screen, and every two seconds while it stays there.
    OnboardingPermissions {
        id: permissions
        appState: view.appState
    }
    Timer {
        interval: 2000
        repeat: true
        triggeredOnStart: true
        running: view.onScreen
        onTriggered: permissions.checkPermissions()
    }

    implicitWidth: 500
    implicitHeight: 400

    // A permission's name, then "Granted" or the button that opens the settings page.
    component PermissionRow: RowLayout {
        id: permission

        required property string title
        required property bool granted
        required property string anchor

        Layout.fillWidth: true

        Text {
            text: permission.title
            font.pixelSize: Theme.body
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "grantedLabel"
            visible: permission.granted
            spacing: Theme.spacing4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.circle.fill"
                size: Theme.body
                color: Theme.success
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Granted"
                font.pixelSize: Theme.body
                color: Theme.success
            }
        }
        BorderedButton {
            objectName: "enableButton"
            visible: !permission.granted
            text: "Enable"
            prominent: true
            controlSize: "small"
            onClicked: DesktopServices.openPrivacySettings(permission.anchor)
        }
    }

    Flickable {
        id: flickable
        anchors.fill: parent
        contentHeight: form.implicitHeight + 2 * form.y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 20
            y: 20
            width: flickable.width - 2 * x
            spacing: 18

            GroupedFormSection {
                title: "Privacy"
                Repeater {
                    model: [
                        { symbol: "checkmark.shield.fill", color: Theme.success, text: "All processing happens on-device" },
                        { symbol: "wifi.slash", color: Theme.accent, text: "No network connections required" },
                        { symbol: "eye.slash.fill", color: Theme.purple, text: "Zero analytics or tracking" }
                    ]
                    RowLayout {
                        required property var modelData
                        spacing: Theme.spacing8
                        Symbol {
                            Layout.preferredWidth: 16
                            name: modelData.symbol
                            size: Theme.body
                            color: modelData.color
                        }
                        Text {
                            text: modelData.text
                            font.pixelSize: Theme.body
                            color: Theme.text
                        }
                    }
                }
            }

            GroupedFormSection {
                title: "Permissions"
                PermissionRow {
                    objectName: "microphoneRow"
                    title: "Microphone"
                    granted: view.appState.hasMicrophonePermission
                    anchor: "Privacy_Microphone"
                }
                PermissionRow {
                    objectName: "accessibilityRow"
                    title: "Accessibility"
                    granted: view.appState.hasAccessibilityPermission
                    anchor: "Privacy_Accessibility"
                }
                Text {
                    objectName: "permissionsCaption"
                    visible: !view.allGranted
                    Layout.fillWidth: true
                    topPadding: 4
                    text: "Parlova needs these permissions to function correctly."
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryText
                }
            }

            GroupedFormSection {
                title: "Data"
                BorderedButton {
                    objectName: "clearHistoryButton"
                    text: "Clear Transcription History"
                    textColor: Theme.destructive
                    onClicked: view.appState.clearHistory()
                }
            }
        }
    }
}
