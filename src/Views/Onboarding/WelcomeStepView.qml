import QtQuick
import QtQuick.Layouts
import Parlova

// The first onboarding step: what Parlova is, in a symbol, a title and three feature rows.
Item {
    id: step

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: Theme.spacing24

        GradientSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "waveform.circle.fill"
            size: Theme.symbolHeroLarge
            startColor: Theme.accent
            endColor: Theme.purple
        }
        Text {
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: "Welcome to Parlova"
            font.pixelSize: Theme.largeTitle
            font.bold: true
            color: Theme.text
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40
            spacing: Theme.spacing16
            Repeater {
                // The first title names the default hotkey, whatever the user has set since.
                model: [
                    { icon: "keyboard", title: "Press Alt+Space to dictate anywhere", description: "Works in any app, any text field" },
                    { icon: "lock.shield", title: "Runs on-device", description: "Your voice never leaves this computer" },
                    { icon: "bolt", title: "Lightning fast", description: "Powered by optimized Whisper models" }
                ]
                FeatureRow {
                    required property var modelData
                    required property int index
                    objectName: "featureRow" + index
                    Layout.fillWidth: true
                    icon: modelData.icon
                    title: modelData.title
                    description: modelData.description
                }
            }
        }
    }
}
