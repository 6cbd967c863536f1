import QtQuick
import QtQuick.Layouts
import Parlova
// The shared views one folder up (Symbol), which the module import does not reach from here.
import ".."

// The showcase step: the kind of phrases Parlova handles, with two example sentences on cards.
Item {
    id: step

    // Pairs of title and example sentence, one card each; the titles tell the cards apart.
    readonly property var examples: [
        { title: "Technical & Medical", sentence: "Configure the Kubernetes ingress controller with acute myocardial infarction" },
        { title: "Foreign Names & Numbers", sentence: "Contact No\u00e9mie Sch\u00fcrholz at $1,234.56 before March 15th, 2024" }
    ]

    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight

    ColumnLayout {
        id: content
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: Theme.spacing20

        GradientSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "text.quote"
            size: Theme.symbolHeroSmall
            startColor: Theme.warning
            endColor: Theme.pink
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Handles Complex Phrases"
            font.pixelSize: Theme.title2
            font.bold: true
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            text: "Parlova excels at phrases that trip up other tools"
            font.pixelSize: Theme.caption
            color: Theme.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: Theme.spacing12
            Repeater {
                model: step.examples
                Rectangle {
                    required property var modelData
                    objectName: "example:" + modelData.title
                    Layout.fillWidth: true
                    implicitHeight: exampleText.implicitHeight + 24
                    radius: Theme.radiusBox
                    color: Theme.tint(Theme.gray, 0.1)
                    ColumnLayout {
                        id: exampleText
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: Theme.spacing4
                        Text {
                            objectName: "exampleTitle"
                            Layout.fillWidth: true
                            text: modelData.title
                            font.pixelSize: Theme.caption2
                            font.weight: Font.DemiBold
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "exampleSentence"
                            Layout.fillWidth: true
                            text: "\"" + modelData.sentence + "\""
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.body
                            font.italic: true
                            color: Theme.text
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                spacing: Theme.spacing8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    size: Theme.callout
                    color: Theme.warning
                }
                Text {
                    objectName: "footer"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "...and way more: code dictation, special characters, accents, and beyond"
                    font.pixelSize: Theme.caption2
                    color: Theme.secondaryText
                }
            }
        }
    }
}
