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
        spacing: Theme.spacing24
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "checkmark.circle.fill"
            size: Theme.symbolHero
            color: Theme.success
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Voice Model Ready!"
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            text: "The Balanced model is installed and ready to use"
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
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
        spacing: Theme.spacing24
        Symbol {
            id: pulsingSymbol
            Layout.alignment: Qt.AlignHCenter
            name: "arrow.down.circle.fill"
            size: Theme.symbolHero
            color: Theme.accent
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
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Downloading the voice recognition model..."
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: Theme.spacing8
            ProgressBar {
                objectName: "progressBar"
                Layout.preferredWidth: 200
                from: 0
                to: 1
                value: step.fraction
                palette.highlight: Theme.accent
                palette.dark: Theme.accent
                palette.midlight: Theme.dark ? Theme.switchTrack : undefined
            }
            Text {
                objectName: "percentText"
                Layout.alignment: Qt.AlignHCenter
                text: step.percent + "%"
                font.pixelSize: Theme.caption2
                color: Theme.secondaryText
            }
        }
    }

    // Idle: the offer to download.
    ColumnLayout {
        objectName: "idleView"
        visible: !step.isReady && !step.isDownloading
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: Theme.spacing24
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "arrow.down.circle"
            size: Theme.symbolHero
            color: Theme.accent
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Download Voice Model"
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: "Parlova needs to download a voice model to transcribe your speech. This is a one-time download (~75MB)."
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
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
                    spacing: Theme.spacing8
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.down.circle"
                        size: Theme.symbolMedium
                        color: Theme.textOnAccent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Download Now"
                        font.pixelSize: Theme.title3
                        color: Theme.textOnAccent
                    }
                }
            }
            onClicked: download.startDownload()
        }
    }
}
