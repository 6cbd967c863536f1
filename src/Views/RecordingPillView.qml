import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The recording pill's content: state indicator, status text, live transcript and elapsed time.
// It only displays what AppState holds; the typed-on text and the cursor are its own.
Item {
    id: pill

    required property QtObject appState

    readonly property string state_: appState.transcriptionState
    readonly property bool listening: state_ === "listening"
    readonly property bool showsLiveText: appState.enableRealtimeStreaming
                                          && (listening || state_ === "transcribing")
    readonly property bool showsCursor: appState.enableRealtimeStreaming
                                        && (typing.displayedText.length > 0 || listening)
    property bool cursorVisible: true
    // The cursor blinks and the spinner turns only while the pill's window is on screen.
    readonly property bool onScreen: Window.window !== null && Window.window.visible
    readonly property alias displayedText: typing.displayedText

    // Bar heights for the level: 6 at silence up to 20, scaled per bar.
    readonly property var barMultipliers: [0.7, 1.0, 0.85, 0.95, 0.75]
    function waveHeight(index) {
        const level = appState.audioLevel
        return Math.max(6, Math.min(20, 6 + level * 14 * barMultipliers[index]))
    }

    // Whole seconds as "mm:ss"; minutes take a third digit from 100 minutes on.
    function formatDuration(seconds) {
        const s = Math.trunc(seconds)
        const minutes = Math.trunc(s / 60)
        const rest = s - 60 * minutes
        return String(minutes).padStart(2, "0") + ":" + String(rest).padStart(2, "0")
    }

    implicitWidth: 260
    implicitHeight: 48

    TypingReveal {
        id: typing
        text: pill.appState.partialTranscript
        onAppended: typeOn.restart()
        onReplaced: replace.restart()
    }

    Timer {
        objectName: "cursorBlink"
        interval: 500
        running: pill.onScreen
        repeat: true
        onTriggered: pill.cursorVisible = !pill.cursorVisible
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: height / 2
        color: Theme.hudBackground
        border.width: 0.5
        border.color: Theme.hudBorder
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: Theme.spacing12

        Item {
            id: indicator
            objectName: "indicator"
            readonly property string kind: pill.listening ? "bars"
                                         : pill.state_ === "transcribing" ? "spinner"
                                         : pill.state_ === "inserting" ? "checkmark" : "dot"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: kind === "bars" ? bars.implicitWidth : kind === "checkmark" ? 20 : kind === "spinner" ? 18 : 10
            implicitHeight: 20

            Rectangle {
                objectName: "idleDot"
                visible: indicator.kind === "dot"
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: Theme.radiusButton
                color: Theme.tint(Theme.hudText, 0.55)
            }

            Row {
                id: bars
                objectName: "levelBars"
                visible: indicator.kind === "bars"
                anchors.centerIn: parent
                spacing: 3
                Repeater {
                    model: 5
                    Item {
                        required property int index
                        width: 3
                        height: 20
                        Rectangle {
                            objectName: "bar" + parent.index
                            anchors.centerIn: parent
                            width: 3
                            height: pill.waveHeight(parent.index)
                            radius: 2
                            color: Theme.destructive
                            Behavior on height { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                        }
                    }
                }
            }

            // Made only while it shows: the spinner fades out with an animator, which never ends
            // once the window is off screen and would keep the animation clock ticking.
            Loader {
                objectName: "spinner"
                visible: indicator.kind === "spinner"
                active: visible && pill.onScreen
                anchors.centerIn: parent
                sourceComponent: BusyIndicator {
                    running: true
                    width: 18
                    height: 18
                    padding: 0
                    palette.dark: Theme.hudText
                }
            }

            Symbol {
                objectName: "completionMark"
                visible: indicator.kind === "checkmark"
                anchors.centerIn: parent
                name: "checkmark.circle.fill"
                size: Theme.symbolLarge
                color: Theme.success
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            // Gives way to the elapsed time: the live text is cut at its head instead.
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 3

            Text {
                objectName: "statusText"
                text: pill.appState.statusText
                font.pixelSize: Theme.body
                font.weight: Font.Medium
                color: Theme.hudText
            }

            Row {
                id: liveText
                objectName: "liveText"
                visible: pill.showsLiveText
                Layout.maximumWidth: 200
                Layout.fillWidth: true

                Text {
                    id: shown
                    objectName: "displayedText"
                    width: Math.max(0, Math.min(implicitWidth, liveText.width - cursor.width))
                    text: typing.displayedText
                    textFormat: Text.PlainText
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                    font.pixelSize: Theme.callout
                    color: Theme.tint(Theme.hudText, 0.8)

                    NumberAnimation on opacity { id: typeOn; running: false; from: 0.7; to: 1; duration: 100; easing.type: Easing.OutQuad }
                    NumberAnimation on opacity { id: replace; running: false; from: 0.3; to: 1; duration: 150; easing.type: Easing.OutQuad }
                }

                Text {
                    id: cursor
                    objectName: "cursor"
                    visible: pill.showsCursor
                    text: "|"
                    font.pixelSize: Theme.callout
                    font.weight: Font.Light
                    color: Theme.hudAccent
                    opacity: pill.cursorVisible ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.InOutQuad } }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        Text {
            objectName: "elapsedTime"
            visible: pill.listening
            Layout.alignment: Qt.AlignVCenter
            text: pill.formatDuration(pill.appState.recordingDuration)
            font.pixelSize: Theme.callout
            font.weight: Font.Medium
            font.family: "monospace"
            color: Theme.hudSecondaryText
        }
    }
}
