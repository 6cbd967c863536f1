import QtQuick
import QtTest
import Parlova

// The pill's content over a stand-in state: what shows in each dictation state, the level bars,
// the elapsed time and the typed-on live text.
Item {
    id: root
    width: 300
    height: 100

    QtObject {
        id: fakeState
        property string transcriptionState: "idle"
        property string statusText: "Ready"
        property bool enableRealtimeStreaming: false
        property real audioLevel: 0
        property real recordingDuration: 0
        property string partialTranscript: ""
    }

    Component {
        id: pillComponent
        RecordingPillView { appState: fakeState }
    }

    TestCase {
        name: "RecordingPillView"
        when: windowShown

        function init() {
            fakeState.transcriptionState = "idle"
            fakeState.enableRealtimeStreaming = false
            fakeState.audioLevel = 0
            fakeState.recordingDuration = 0
            fakeState.partialTranscript = ""
        }

        function test_waveHeights_data() {
            return [
                { tag: "silence", level: 0, heights: [6, 6, 6, 6, 6] },
                { tag: "half", level: 0.5, heights: [10.9, 13, 11.95, 12.65, 11.25] },
                { tag: "full", level: 1, heights: [15.8, 20, 17.9, 19.3, 16.5] },
                { tag: "over the top", level: 3, heights: [20, 20, 20, 20, 20] },
                { tag: "below zero", level: -1, heights: [6, 6, 6, 6, 6] },
            ]
        }

        function test_waveHeights(data) {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.transcriptionState = "listening"
            fakeState.audioLevel = data.level
            for (let i = 0; i < 5; ++i) {
                fuzzyCompare(pill.waveHeight(i), data.heights[i], 1e-6)
                // The drawn bar follows its height, animated.
                tryCompare(findChild(pill, "bar" + i), "height", pill.waveHeight(i), 1000)
            }
        }

        function test_formatDuration_data() {
            return [
                { tag: "zero", seconds: 0, text: "00:00" },
                { tag: "just under a minute", seconds: 59.99, text: "00:59" },
                { tag: "a minute", seconds: 60, text: "01:00" },
                { tag: "two minutes and more", seconds: 125.7, text: "02:05" },
                { tag: "100 minutes", seconds: 6000, text: "100:00" },
            ]
        }

        function test_formatDuration(data) {
            const pill = createTemporaryObject(pillComponent, root)
            compare(pill.formatDuration(data.seconds), data.text)
            fakeState.transcriptionState = "listening"
            fakeState.recordingDuration = data.seconds
            compare(findChild(pill, "elapsedTime").text, data.text)
        }

        function test_whatShowsInEachState_data() {
            return [
                { tag: "idle", state: "idle", realtime: false, indicator: "dot", live: false, cursor: false, time: false },
                { tag: "listening", state: "listening", realtime: false, indicator: "bars", live: false, cursor: false, time: true },
                { tag: "transcribing", state: "transcribing", realtime: false, indicator: "spinner", live: false, cursor: false, time: false },
                { tag: "inserting", state: "inserting", realtime: false, indicator: "checkmark", live: false, cursor: false, time: false },
                { tag: "realtime idle", state: "idle", realtime: true, indicator: "dot", live: false, cursor: false, time: false },
                // While listening the cursor shows before any text has arrived.
                { tag: "realtime listening", state: "listening", realtime: true, indicator: "bars", live: true, cursor: true, time: true },
                // While transcribing it shows only next to some text.
                { tag: "realtime transcribing", state: "transcribing", realtime: true, indicator: "spinner", live: true, cursor: false, time: false },
                { tag: "realtime inserting", state: "inserting", realtime: true, indicator: "checkmark", live: false, cursor: false, time: false },
            ]
        }

        function test_whatShowsInEachState(data) {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.enableRealtimeStreaming = data.realtime
            fakeState.transcriptionState = data.state
            compare(findChild(pill, "indicator").kind, data.indicator)
            for (const [name, kind] of [["idleDot", "dot"], ["levelBars", "bars"], ["spinner", "spinner"], ["completionMark", "checkmark"]])
                compare(findChild(pill, name).visible, kind === data.indicator, name)
            compare(findChild(pill, "liveText").visible, data.live, "live text")
            compare(findChild(pill, "cursor").visible, data.cursor, "cursor")
            compare(findChild(pill, "elapsedTime").visible, data.time, "elapsed time")
            compare(findChild(pill, "displayedText").text, "")
        }

        function test_transcribingShowsTheCursorNextToText() {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.enableRealtimeStreaming = true
            fakeState.transcriptionState = "listening"
            fakeState.partialTranscript = "Hello"
            tryCompare(pill, "displayedText", "Hello", 1000)
            fakeState.transcriptionState = "transcribing"
            compare(findChild(pill, "cursor").visible, true)
        }

        function test_statusTextFollowsTheState() {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.statusText = "Listening..."
            compare(findChild(pill, "statusText").text, "Listening...")
            fakeState.statusText = "Ready"
        }

        function test_liveTextIsTypedOn() {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.enableRealtimeStreaming = true
            fakeState.transcriptionState = "listening"
            fakeState.partialTranscript = "Hello"
            compare(pill.displayedText, "H")
            tryCompare(pill, "displayedText", "Hello", 1000)
            fakeState.partialTranscript = "Hello there, friend"
            compare(pill.displayedText, "Hello ")
            fakeState.partialTranscript = "Help"
            compare(pill.displayedText, "Help")
            wait(100)
            compare(pill.displayedText, "Help")
            // The shown text is verbatim, never markup.
            fakeState.partialTranscript = "<b>bold</b>"
            compare(findChild(pill, "displayedText").textFormat, Text.PlainText)
            // The end of a dictation clears it.
            fakeState.partialTranscript = ""
            compare(pill.displayedText, "")
        }

        function test_theTranscriptPresentAtCreationIsNotShown() {
            fakeState.enableRealtimeStreaming = true
            fakeState.transcriptionState = "listening"
            fakeState.partialTranscript = "left over"
            const pill = createTemporaryObject(pillComponent, root)
            wait(60)
            compare(pill.displayedText, "")
        }

        function test_cursorBlinks() {
            const pill = createTemporaryObject(pillComponent, root)
            fakeState.enableRealtimeStreaming = true
            fakeState.transcriptionState = "listening"
            const first = pill.cursorVisible
            tryCompare(pill, "cursorVisible", !first, 1500)
            tryCompare(pill, "cursorVisible", first, 1500)
        }
    }
}
