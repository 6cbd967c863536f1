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
        spacing: 20

        GradientSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "text.quote"
            size: 50
            startColor: "#ff9500"
            endColor: "#ff2d55"
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Handles Complex Phrases"
            font.pixelSize: 17
            font.bold: true
            color: "#1d1d1f"
        }
        Text {
            Layout.fillWidth: true
            text: "Parlova excels at phrases that trip up other tools"
            font.pixelSize: 11
            color: "#6e6e73"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            spacing: 12
            Repeater {
                model: step.examples
                Rectangle {
                    required property var modelData
                    objectName: "example:" + modelData.title
                    Layout.fillWidth: true
                    implicitHeight: exampleText.implicitHeight + 24
                    radius: 8
                    color: Qt.rgba(0.56, 0.56, 0.58, 0.1)
                    ColumnLayout {
                        id: exampleText
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 4
                        Text {
                            objectName: "exampleTitle"
                            Layout.fillWidth: true
                            text: modelData.title
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: "#6e6e73"
                        }
                        Text {
                            objectName: "exampleSentence"
                            Layout.fillWidth: true
                            text: "\"" + modelData.sentence + "\""
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.italic: true
                            color: "#1d1d1f"
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "sparkles"
                    size: 12
                    color: "#ff9500"
                }
                Text {
                    objectName: "footer"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "...and way more: code dictation, special characters, accents, and beyond"
                    font.pixelSize: 10
                    color: "#6e6e73"
                }
            }
        }
    }
}
