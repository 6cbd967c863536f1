import QtQuick
import QtTest
import Parlova

// The two hotkey fields as the user meets them: the look while idle and while listening, the
// held modifiers, the saved combination, and the one place where the fields differ.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: settingsField
        HotkeyRecorder {}
    }

    Component {
        id: onboardingField
        OnboardingHotkeyRecorder {}
    }

    TestCase {
        name: "HotkeyRecorders"
        when: windowShown

        readonly property int command: 0x100000
        readonly property int option: 0x80000

        function init() {
            testHotkeys.updateHotkey(49, 2048)
        }

        function label(field) { return findChild(field, "label").text }
        function background(field) { return findChild(field, "background").color }

        function test_capture_data() {
            return [
                { tag: "settings", component: settingsField, placeholder: "Press keys..." },
                { tag: "onboarding", component: onboardingField, placeholder: "Press your hotkey..." },
            ]
        }

        function test_capture(data) {
            const field = createTemporaryObject(data.component, root)
            compare(label(field), "Alt+Space")
            verify(!Qt.colorEqual(background(field), Theme.accent))

            mouseClick(field)
            verify(field.isRecording)
            verify(testHotkeys.isPaused)
            compare(testKeyMonitor.monitorCount, 1)
            compare(label(field), data.placeholder)
            verify(Qt.colorEqual(background(field), Theme.accent))

            testKeyMonitor.flagsChanged(command | option)
            compare(label(field), "Alt+Super")
            testKeyMonitor.flagsChanged(0)
            compare(label(field), data.placeholder)

            testKeyMonitor.flagsChanged(command | option)
            verify(!testKeyMonitor.keyDown(11, command | option))
            compare(testHotkeys.currentKeyCode, 11)
            compare(testHotkeys.currentModifiers, 2304)
            tryCompare(field, "isRecording", false)
            compare(label(field), "Alt+Super+B")
            verify(!testHotkeys.isPaused)
            compare(testKeyMonitor.monitorCount, 0)
            verify(!Qt.colorEqual(background(field), Theme.accent))
        }

        // A modifier key going down on its own (key code 56, shift) ends the settings capture,
        // never the onboarding one.
        function test_aModifierKeyAlone_data() {
            return [
                { tag: "settings", component: settingsField, saved: true },
                { tag: "onboarding", component: onboardingField, saved: false },
            ]
        }

        function test_aModifierKeyAlone(data) {
            const field = createTemporaryObject(data.component, root)
            mouseClick(field)
            testKeyMonitor.keyDown(56, 0)
            wait(0)
            compare(testHotkeys.currentKeyCode, data.saved ? 56 : 49)
            compare(field.isRecording, !data.saved)
            compare(testHotkeys.isPaused, !data.saved)
        }

        function test_aSecondClickChangesNothing_data() { return test_capture_data() }

        function test_aSecondClickChangesNothing(data) {
            const field = createTemporaryObject(data.component, root)
            mouseClick(field)
            testKeyMonitor.flagsChanged(command)
            mouseClick(field)
            verify(!field.isRecording)
            verify(!testHotkeys.isPaused)
            compare(testKeyMonitor.monitorCount, 0)
            compare(label(field), "Alt+Space")
        }

        function test_hiddenWhileListening_data() { return test_capture_data() }

        function test_hiddenWhileListening(data) {
            const field = createTemporaryObject(data.component, root)
            mouseClick(field)
            field.visible = false
            verify(!field.isRecording)
            verify(!testHotkeys.isPaused)
            compare(testKeyMonitor.monitorCount, 0)
        }
    }
}
