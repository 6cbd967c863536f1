import QtQuick
import QtTest
import Parlova

// The onboarding's hotkey step: the mode cards show and store the recording mode, and the field
// shows the current hotkey and lets go of it when the step is left while it listens.
Item {
    id: root
    width: 500
    height: 600

    Component {
        id: stepComponent
        HotkeySetupStepView {
            appState: testAppState
            width: 500
            height: 600
        }
    }

    TestCase {
        name: "HotkeySetupStepView"
        when: windowShown

        function init() {
            testAppState.recordingMode = "Hold to Talk"
            testHotkeys.updateHotkey(49, 2048)
        }

        function card(step, name) { return findChild(step, name) }
        function looksSelected(c) {
            return findChild(c, "checkmark").visible && Qt.colorEqual(findChild(c, "cardBackground").color, Theme.accent)
                   && Qt.colorEqual(findChild(c, "cardTitle").color, Theme.textOnAccent)
        }

        function test_theDefaultModeIsSelected() {
            const step = createTemporaryObject(stepComponent, root)
            verify(looksSelected(card(step, "holdToTalkCard")))
            verify(!looksSelected(card(step, "toggleCard")))
            compare(findChild(card(step, "holdToTalkCard"), "cardTitle").text, "Hold to Talk")
            compare(findChild(card(step, "toggleCard"), "cardDescription").text, "Press to start, press again to stop")
            compare(findChild(findChild(step, "onboardingHotkeyRecorder"), "label").text, "Alt+Space")
        }

        function test_clickingACardStoresItsMode() {
            const step = createTemporaryObject(stepComponent, root)
            const modes = []
            const spy = () => modes.push(testAppState.recordingMode)
            testAppState.recordingModeChanged.connect(spy)

            mouseClick(card(step, "toggleCard"))
            compare(testAppState.recordingMode, "Toggle")
            verify(looksSelected(card(step, "toggleCard")))
            verify(!looksSelected(card(step, "holdToTalkCard")))

            // A selected card can be clicked again; it stays selected.
            mouseClick(card(step, "toggleCard"))
            compare(testAppState.recordingMode, "Toggle")

            mouseClick(card(step, "holdToTalkCard"))
            compare(testAppState.recordingMode, "Hold to Talk")
            verify(looksSelected(card(step, "holdToTalkCard")))
            compare(modes, ["Toggle", "Hold to Talk"])
            testAppState.recordingModeChanged.disconnect(spy)
        }

        function test_leavingTheStepWhileListening() {
            const step = createTemporaryObject(stepComponent, root)
            const field = findChild(step, "onboardingHotkeyRecorder")
            mouseClick(field)
            verify(testHotkeys.isPaused)
            testKeyMonitor.flagsChanged(0x20000)
            compare(findChild(field, "label").text, "Shift")

            step.destroy()
            wait(0)
            verify(!testHotkeys.isPaused)
            compare(testKeyMonitor.monitorCount, 0)
            compare(testHotkeys.currentKeyCode, 49)
        }
    }
}
