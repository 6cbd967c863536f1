import QtQuick
import Parlova

// Every look of the panel and the pill side by side, over stand-in states, for screenshots.
Rectangle {
    id: gallery
    width: grid.implicitWidth + 40
    height: grid.implicitHeight + 40
    color: "#3a3a3c"

    component Manager: QtObject {
        property var modelStates: ({})
        function downloadModel(id) {}
        function deleteModel(id) { return false }
    }

    component PanelState: QtObject {
        property string statusText: "Ready"
        property string recordingMode: "Hold to Talk"
        property string selectedModel: "Medium"
        property string hotkey: "Alt+Space"
        property QtObject whisperManager
    }

    component PillState: QtObject {
        property string transcriptionState: "idle"
        property string statusText: "Ready"
        property bool enableRealtimeStreaming: true
        property real audioLevel: 0.6
        property real recordingDuration: 83.4
        property string partialTranscript: ""
    }

    Grid {
        id: grid
        x: 20
        y: 20
        columns: 3
        spacing: 20

        // Each row of the panel in a different model state.
        MenuBarView {
            appState: PanelState {
                whisperManager: Manager {
                    modelStates: ({
                        "base": { state: "downloaded" },
                        "small": { state: "downloading", progress: 0.42 },
                        "medium": { state: "failed", error: "offline" }
                    })
                }
            }
        }
        MenuBarView {
            appState: PanelState {
                statusText: "Listening..."
                recordingMode: "Toggle"
                selectedModel: "Large"
                hotkey: "Shift+Super+D"
                whisperManager: Manager {
                    modelStates: ({ "medium": { state: "downloading", progress: NaN } })
                }
            }
        }
        Column {
            spacing: 12
            RecordingPillView { appState: PillState {} }
            RecordingPillView { appState: PillState { transcriptionState: "listening"; statusText: "Listening..."; enableRealtimeStreaming: false } }
            RecordingPillView {
                id: live
                appState: PillState { id: liveState; transcriptionState: "listening"; statusText: "Listening..." }
                Component.onCompleted: liveState.partialTranscript = "The quick brown fox jumps over the lazy dog"
            }
            RecordingPillView { appState: PillState { transcriptionState: "transcribing"; statusText: "Transcribing..."; enableRealtimeStreaming: false } }
            RecordingPillView { appState: PillState { transcriptionState: "inserting"; statusText: "Inserting..." } }
        }
    }
}
