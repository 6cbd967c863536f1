import QtQuick
import QtTest
import Parlova

// The menu-bar panel over a stand-in state whose model states the test sets, and once over the
// real AppState to show that the panel reads and writes its properties by their real names.
Item {
    id: root
    width: 400
    height: 600

    QtObject {
        id: manager
        property var modelStates: ({})
        property var downloads: []
        property var deletions: []
        function downloadModel(id) { downloads = downloads.concat([id]) }
        function deleteModel(id) { deletions = deletions.concat([id]); return false }
    }

    QtObject {
        id: fakeState
        property string statusText: "Ready"
        property string recordingMode: "Hold to Talk"
        property string selectedModel: "Medium"
        property string hotkey: "Alt+Space"
        property QtObject whisperManager: manager
    }

    Component {
        id: panelComponent
        MenuBarView { appState: fakeState }
    }

    Component {
        id: realPanelComponent
        MenuBarView { appState: testAppState }
    }

    SignalSpy { id: terminateSpy; signalName: "terminateRequested" }
    SignalSpy { id: settingsSpy; signalName: "openSettings" }

    TestCase {
        name: "MenuBarView"
        when: windowShown

        function init() {
            manager.modelStates = {}
            manager.downloads = []
            manager.deletions = []
            fakeState.selectedModel = "Medium"
            fakeState.hotkey = "Alt+Space"
        }

        function row(panel, preset) { return findChild(panel, "row" + preset) }
        function control(panel, preset, name) { return findChild(row(panel, preset), name) }

        // What a row's state control shows: the one visible control and its percent text.
        function shownControl(panel, preset) {
            const names = ["progress", "retryButton", "downloadButton", "deleteButton"]
            const shown = names.filter(n => control(panel, preset, n).visible)
            compare(shown.length, 1, preset + " shows one control")
            return shown[0]
        }

        function test_rowsInEachModelState_data() {
            return [
                { tag: "not downloaded", entry: undefined, shown: "downloadButton", help: "Download model" },
                { tag: "downloaded", entry: { state: "downloaded" }, shown: "deleteButton", help: "Delete model" },
                { tag: "failed", entry: { state: "failed", error: "timed out" }, shown: "retryButton", help: "Retry download" },
                { tag: "downloading", entry: { state: "downloading", progress: 0.42 }, shown: "progress", percent: "42%" },
            ]
        }

        function test_rowsInEachModelState(data) {
            const panel = createTemporaryObject(panelComponent, root)
            // Each preset shows the engine model behind it, whatever the user assigned to the preset.
            const ids = { Small: "base", Medium: "small", Large: "medium" }
            for (const preset of ["Small", "Medium", "Large"]) {
                const states = {}
                if (data.entry !== undefined)
                    states[ids[preset]] = data.entry
                states["small-q8_0"] = { state: "downloading", progress: 0.9 } // an assignment, not shown
                manager.modelStates = states
                compare(shownControl(panel, preset), data.shown, preset)
                const shown = control(panel, preset, data.shown)
                if (data.help !== undefined)
                    compare(shown.helpText, data.help)
                if (data.percent !== undefined)
                    compare(control(panel, preset, "percentText").text, data.percent)
                // A failed model says why under its preset.
                const reason = control(panel, preset, "failureReason")
                compare(reason.visible, data.shown === "retryButton", preset + " reason shown")
                if (reason.visible)
                    compare(reason.text, data.entry.error)
                // The other presets' models are absent: they offer the download.
                for (const other of ["Small", "Medium", "Large"].filter(p => p !== preset))
                    compare(shownControl(panel, other), "downloadButton", other)
            }
        }

        function test_percentText_data() {
            return [
                { tag: "start", progress: 0, text: "0%", value: 0 },
                { tag: "just under", progress: 0.999, text: "99%", value: 0.99 },
                { tag: "complete", progress: 1, text: "100%", value: 1 },
                { tag: "past the end", progress: 1.7, text: "100%", value: 1 },
                { tag: "negative", progress: -0.3, text: "0%", value: 0 },
                { tag: "not a number", progress: NaN, text: "0%", value: 0 },
                { tag: "infinite", progress: Infinity, text: "0%", value: 0 },
                { tag: "missing", progress: undefined, text: "0%", value: 0 },
            ]
        }

        function test_percentText(data) {
            const panel = createTemporaryObject(panelComponent, root)
            const entry = { state: "downloading" }
            if (data.progress !== undefined)
                entry.progress = data.progress
            manager.modelStates = { "medium": entry }
            compare(control(panel, "Large", "percentText").text, data.text)
            fuzzyCompare(control(panel, "Large", "progressBar").value, data.value, 1e-9)
        }

        function test_controlsActOnTheRowsEngineModel_data() {
            return [
                { tag: "download", preset: "Small", entry: undefined, button: "downloadButton", downloads: ["base"], deletions: [] },
                { tag: "retry", preset: "Medium", entry: { state: "failed" }, button: "retryButton", downloads: ["small"], deletions: [] },
                { tag: "delete", preset: "Large", entry: { state: "downloaded" }, button: "deleteButton", downloads: [], deletions: ["medium"] },
            ]
        }

        function test_controlsActOnTheRowsEngineModel(data) {
            const panel = createTemporaryObject(panelComponent, root)
            const ids = { Small: "base", Medium: "small", Large: "medium" }
            const states = {}
            if (data.entry !== undefined)
                states[ids[data.preset]] = data.entry
            manager.modelStates = states
            mouseClick(control(panel, data.preset, data.button))
            compare(manager.downloads, data.downloads)
            compare(manager.deletions, data.deletions)
            // The panel never sets a state itself: a failed deletion leaves the row as the service reports it.
            compare(shownControl(panel, data.preset), data.button)
        }

        function test_choosingAPresetStoresIt() {
            const panel = createTemporaryObject(panelComponent, root)
            compare(findChild(row(panel, "Medium"), "selectedMark").opacity > 0, true)
            mouseClick(control(panel, "Large", "nameArea"))
            compare(fakeState.selectedModel, "Large")
            compare(row(panel, "Large").isSelected, true)
            compare(row(panel, "Medium").isSelected, false)
            tryCompare(findChild(row(panel, "Medium"), "selectedMark"), "visible", false)
            // Choosing the selected preset again changes nothing.
            mouseClick(control(panel, "Large", "nameArea"))
            compare(fakeState.selectedModel, "Large")
            compare(manager.downloads, [])
        }

        function test_hotkeyBadgeFollowsTheHotkey() {
            const panel = createTemporaryObject(panelComponent, root)
            const badge = findChild(panel, "hotkeyBadge")
            compare(badge.text, "Alt+Space")
            fakeState.hotkey = "Shift+Super+D"
            compare(badge.text, "Shift+Super+D")
        }

        function test_quitAsksToTerminateAfterADelay() {
            const panel = createTemporaryObject(panelComponent, root)
            terminateSpy.clear()
            terminateSpy.target = panel
            mouseClick(findChild(panel, "quitButton"))
            compare(terminateSpy.count, 0, "not at once")
            wait(30)
            compare(terminateSpy.count, 0, "not before 0.1 s")
            terminateSpy.wait(1000)
            compare(terminateSpy.count, 1)
            wait(150)
            compare(terminateSpy.count, 1, "once")
        }

        function test_settingsOpensTheSettings() {
            const panel = createTemporaryObject(panelComponent, root)
            settingsSpy.clear()
            settingsSpy.target = panel
            mouseClick(findChild(panel, "settingsButton"))
            compare(settingsSpy.count, 1)
        }

        function test_hotkeyBadgeFollowsUpdateHotkey() {
            const panel = createTemporaryObject(realPanelComponent, root)
            const badge = findChild(panel, "hotkeyBadge")
            compare(badge.text, "Alt+Space")
            testHotkeys.updateHotkey(2, 256 | 512) // D with command and shift
            compare(badge.text, testHotkeys.hotkeyDisplayString)
            verify(badge.text !== "Alt+Space")
            testHotkeys.updateHotkey(49, 2048)
            compare(badge.text, "Alt+Space")
        }

        function test_bindsToTheRealAppState() {
            const panel = createTemporaryObject(realPanelComponent, root)
            compare(findChild(panel, "statusText").text, "Ready")
            compare(findChild(panel, "recordingMode").text, testAppState.recordingMode)
            testAppState.recordingMode = "Toggle"
            compare(findChild(panel, "recordingMode").text, "Toggle")
            mouseClick(control(panel, "Small", "nameArea"))
            compare(testAppState.selectedModel, "Small")
            compare(row(panel, "Small").isSelected, true)
            testAppState.selectedModel = "Large"
            compare(row(panel, "Large").isSelected, true)
            compare(row(panel, "Small").isSelected, false)
        }
    }
}
