import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova
// The shared views one folder up (Symbol), which the module import does not reach from here.
import ".."

// The model step: makes sure the model behind the Medium ("Balanced") preset is on disk. It shows
// the ready view once the preset is marked downloaded, the progress while the onboarding download
// runs, and otherwise the offer to download, which it takes up by itself half a second after it
// first comes on screen.
Item {
    id: step

    required property QtObject appState

    readonly property bool isReady: appState.downloadedModels.indexOf("Medium") >= 0
    readonly property bool isDownloading: appState.isDownloadingModel
    // The progress fraction as the bar shows it: one outside 0 to 1 shows as its nearest end.
    readonly property real fraction: {
        const progress = appState.downloadProgress
        if (!Number.isFinite(progress))
            return 0
        return Math.min(1, Math.max(0, progress))
    }
    // The progress as a whole percentage, cut toward zero.
    readonly property int percent: Math.trunc(fraction * 100)

    implicitWidth: 400
    implicitHeight: 300

    OnboardingDownload {
        id: download
        appState: step.appState
    }

    Component.onCompleted: download.appear()

    // Ready.
    ColumnLayout {
        objectName: "readyView"
        visible: step.isReady
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 24
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.circle.fill"
            size: 60
            color: "#34c759"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Voice Model Ready!"
            font.pixelSize: 17
            font.bold: true
            color: "#1d1d1f"
        }
        Text {
            Layout.fillWidth: true
            text: "The Balanced model is installed and ready to use"
            font.pixelSize: 11
            color: "#6e6e73"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    // Downloading.
    ColumnLayout {
        objectName: "downloadingView"
        visible: !step.isReady && step.isDownloading
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 24
        Symbol {
            id: pulsingSymbol
            Layout.alignment: Qt.AlignHCenter
            name: "arrow.down.circle.fill"
            size: 60
            color: "#007aff"
            SequentialAnimation on opacity {
                running: pulsingSymbol.visible && pulsingSymbol.Window.window !== null
                         && pulsingSymbol.Window.window.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.4; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Setting Up Your Voice Assistant"
            font.pixelSize: 17
            font.bold: true
            color: "#1d1d1f"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Downloading the voice recognition model..."
            font.pixelSize: 11
            color: "#6e6e73"
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: 8
            ProgressBar {
                objectName: "progressBar"
                Layout.preferredWidth: 200
                from: 0
                to: 1
                value: step.fraction
                palette.highlight: "#007aff"
                palette.dark: "#007aff"
            }
            Text {
                objectName: "percentText"
                Layout.alignment: Qt.AlignHCenter
                text: step.percent + "%"
                font.pixelSize: 10
                color: "#6e6e73"
            }
        }
    }

    // Idle: the offer to download.
    ColumnLayout {
        objectName: "idleView"
        visible: !step.isReady && !step.isDownloading
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 24
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "arrow.down.circle"
            size: 60
            color: "#007aff"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Download Voice Model"
            font.pixelSize: 17
            font.bold: true
            color: "#1d1d1f"
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: "Parlova needs to download a voice model to transcribe your speech. This is a one-time download (~75MB)."
            font.pixelSize: 11
            color: "#6e6e73"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        BorderedButton {
            objectName: "downloadButton"
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            prominent: true
            controlSize: "large"
            text: "Download Now"
            // The symbol and the title, centred across the whole width of the button.
            contentItem: Item {
                implicitWidth: downloadLabelRow.implicitWidth
                implicitHeight: downloadLabelRow.implicitHeight
                Row {
                    id: downloadLabelRow
                    anchors.centerIn: parent
                    spacing: 8
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.down.circle"
                        size: 16
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Download Now"
                        font.pixelSize: 15
                        color: "white"
                    }
                }
            }
            onClicked: download.startDownload()
        }
    }
}
