import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The General tab: a grouped form whose controls read and write AppState's settings directly.
// Turning "Launch at login" on or off while the tab is on screen registers or unregisters the
// app as a login item; each time the tab comes on screen, the switch shows whether the app is
// really started at login.
ScrollView {
    id: view

    required property QtObject appState

    contentWidth: availableWidth
    clip: true

    readonly property bool onScreen: view.visible && view.Window.window !== null && view.Window.window.visible
    // Why the last change of "Launch at login" failed, shown under its switch; "" after a success.
    property string launchAtLoginFailure: ""
    // Set while the tab itself puts the switch right, which must not touch the login item.
    property bool adjustingLaunchAtLogin: false

    // Registers or unregisters the login item. When that fails, the switch goes back to where it
    // was, without another attempt, and the failure is shown.
    function setLaunchAtLogin(enabled) {
        const failure = LoginItemService.setLaunchAtLogin(enabled)
        if (failure === "") {
            launchAtLoginFailure = ""
            return
        }
        launchAtLoginFailure = (enabled ? qsTr("Could not turn on launch at login: %1")
                                        : qsTr("Could not turn off launch at login: %1")).arg(failure)
        adjustLaunchAtLogin(!enabled)
    }

    function adjustLaunchAtLogin(enabled) {
        if (view.appState.launchAtLogin === enabled)
            return
        adjustingLaunchAtLogin = true
        view.appState.launchAtLogin = enabled
        adjustingLaunchAtLogin = false
    }

    // The login item may have changed outside the app (or a change of it failed) since the tab
    // was last seen.
    function showRealLaunchAtLogin() {
        launchAtLoginFailure = ""
        adjustLaunchAtLogin(LoginItemService.isLaunchAtLoginEnabled())
    }
    onOnScreenChanged: if (onScreen) showRealLaunchAtLogin()
    Component.onCompleted: if (onScreen) showRealLaunchAtLogin()

    // Follows changes only, and only while the tab is on screen (shown, in a shown window), so
    // the value the tab opens with touches nothing.
    Connections {
        target: view.appState
        enabled: view.onScreen
        function onLaunchAtLoginChanged() {
            if (!view.adjustingLaunchAtLogin)
                view.setLaunchAtLogin(view.appState.launchAtLogin)
        }
    }

    component RowTitle: Text {
        Layout.fillWidth: true
        font.pixelSize: Theme.body
        color: Theme.text
        elide: Text.ElideRight
    }

    component Caption: Text {
        Layout.fillWidth: true
        Layout.topMargin: -6
        font.pixelSize: Theme.caption
        color: Theme.secondaryText
        wrapMode: Text.WordWrap
    }

    // A switch bound both ways to one boolean property of the state.
    component SettingToggle: RowLayout {
        id: toggleRow
        required property QtObject target
        required property string setting
        property alias title: toggleTitle.text

        Layout.fillWidth: true

        RowTitle { id: toggleTitle }
        Switch {
            id: control
            objectName: toggleRow.setting + "Toggle"
            Accessible.name: toggleRow.title
            checked: toggleRow.target[toggleRow.setting]
            // A user's change ends the binding: write it to the state and read from there again.
            onToggled: {
                toggleRow.target[toggleRow.setting] = checked
                checked = Qt.binding(() => toggleRow.target[toggleRow.setting])
            }

            indicator: Rectangle {
                x: control.leftPadding
                y: (control.height - height) / 2
                implicitWidth: 34
                implicitHeight: 20
                radius: Theme.radiusLarge
                color: control.checked ? Theme.accent : Theme.switchTrack

                Rectangle {
                    x: control.checked ? parent.width - width - 2 : 2
                    y: 2
                    width: 16
                    height: 16
                    radius: Theme.radiusBox
                    color: Theme.switchKnob
                    Behavior on x { NumberAnimation { duration: 100 } }
                }
            }
        }
    }

    ColumnLayout {
        id: form
        x: 20
        width: view.availableWidth - 40
        spacing: Theme.spacing16

        Item { implicitHeight: 4 }

        GroupedFormSection {
            title: qsTr("Hotkey")

            RowLayout {
                Layout.fillWidth: true
                RowTitle { text: qsTr("Activation Hotkey") }
                HotkeyRecorder { objectName: "hotkeyRecorder" }
            }
            Caption { text: qsTr("Supports complex combos like Alt+Super+B") }

            RowLayout {
                Layout.fillWidth: true
                RowTitle { text: qsTr("Recording Mode") }

                // Segmented picker: one segment per mode, labelled with its raw value.
                Row {
                    objectName: "recordingModePicker"
                    spacing: -1
                    Repeater {
                        model: SettingChoices.recordingModes

                        Button {
                            id: segment
                            required property string modelData
                            required property int index
                            readonly property bool selected: view.appState.recordingMode === modelData
                            objectName: "recordingMode" + index
                            text: modelData
                            padding: 6
                            leftPadding: 12
                            rightPadding: 12
                            onClicked: view.appState.recordingMode = modelData

                            background: Rectangle {
                                radius: Theme.radiusButton
                                color: segment.selected ? Theme.accent : segment.pressed ? Theme.controlPressed : Theme.controlBackground
                                border.width: 1
                                border.color: segment.selected ? Theme.accent : Theme.border
                            }
                            contentItem: Text {
                                text: segment.text
                                font.pixelSize: Theme.callout
                                color: segment.selected ? Theme.textOnAccent : Theme.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
        }

        GroupedFormSection {
            title: qsTr("Language")

            RowLayout {
                Layout.fillWidth: true
                RowTitle { text: qsTr("Transcription Language") }

                ComboBox {
                    id: languagePicker
                    objectName: "languagePicker"

                    // "<name> (<hint>)" for a language with a hint, else the name alone.
                    readonly property var rows: SettingChoices.languages.map(language => ({
                        value: language.value,
                        label: language.hint ? qsTr("%1 (%2)").arg(language.name).arg(language.hint)
                                             : language.name
                    }))
                    function selectedRow() {
                        return rows.findIndex(row => row.value === view.appState.selectedLanguage)
                    }

                    Layout.preferredWidth: 240
                    font.pixelSize: Theme.body
                    // The stock picker and its menu: dark colours in the dark appearance, the style's own in light.
                    palette.button: Theme.dark ? Theme.controlBackground : undefined
                    palette.buttonText: Theme.dark ? Theme.text : undefined
                    palette.mid: Theme.dark ? Theme.controlPressed : undefined
                    palette.dark: Theme.dark ? Theme.text : undefined
                    palette.window: Theme.dark ? Theme.menuBackground : undefined
                    palette.light: Theme.dark ? Theme.menuBackground : undefined
                    palette.midlight: Theme.dark ? Theme.controlPressed : undefined
                    palette.text: Theme.dark ? Theme.text : undefined
                    model: rows
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: selectedRow()
                    onActivated: index => {
                        view.appState.selectedLanguage = rows[index].value
                        currentIndex = Qt.binding(selectedRow)
                    }
                }
            }
        }

        GroupedFormSection {
            title: qsTr("Behavior")

            SettingToggle { target: view.appState; setting: "playSounds"; title: qsTr("Play sounds") }
            SettingToggle { target: view.appState; setting: "insertAsPlainText"; title: qsTr("Insert as plain text") }
            SettingToggle { target: view.appState; setting: "launchAtLogin"; title: qsTr("Launch at login") }
            Caption {
                objectName: "launchAtLoginFailure"
                visible: view.launchAtLoginFailure !== ""
                text: view.launchAtLoginFailure
                color: Theme.destructive
            }
            SettingToggle {
                target: view.appState
                setting: "requireTextFieldFocus"
                title: qsTr("Require text field focus")
            }
            Caption {
                text: qsTr("When enabled, shows a notification if you try to record without focusing a text field.")
            }
            SettingToggle {
                target: view.appState
                setting: "enableRealtimeStreaming"
                title: qsTr("Realtime streaming (Experimental)")
            }
            Caption {
                text: qsTr("When enabled, text appears as you speak. When disabled, transcription happens after you stop (more reliable).")
            }
            SettingToggle {
                target: view.appState
                setting: "enableTextCorrection"
                title: qsTr("Text correction (Experimental)")
            }
            Caption { text: qsTr("Removes filler words (um, uh, like) and cleans up transcribed text.") }
        }

        Item { implicitHeight: 4 }
    }
}
