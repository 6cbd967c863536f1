import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlova

// The Dictionary tab: the custom words that every dictation hands to the recognizer. Each edit
// goes straight into AppState.customDictionary, which stores it; the tab keeps no copy.
Item {
    id: view

    required property QtObject appState
    // The text field's content.
    property alias newWord: wordField.text

    readonly property var words: appState.customDictionary
    readonly property color secondaryText: "#6e6e73"
    readonly property color tertiaryText: "#aeaeb2"

    readonly property string typedWord: DictionaryWords.trimmed(newWord)
    // Why the typed word cannot be added; empty when it can (or when it is a duplicate, which
    // is ignored without a word).
    readonly property string refusal: typedWord.length === 0 ? ""
        : !DictionaryWords.isShortEnough(typedWord)
            ? "Words can be at most " + DictionaryWords.maximumWordLength + " characters long."
        : !DictionaryWords.contains(words, typedWord) && !DictionaryWords.hasRoomFor(words, typedWord)
            ? "The dictionary is full. Remove a word to add another."
        : ""

    // Adds the typed word, trimmed; an empty or already present word, or one the recognizer could
    // not take, changes nothing and stays in the field.
    function addWord() {
        const word = typedWord
        if (word.length === 0 || DictionaryWords.contains(words, word) || !DictionaryWords.hasRoomFor(words, word))
            return
        appState.appendToCustomDictionary(word)
        newWord = ""
    }

    // Removes every entry equal to the word.
    function removeWord(word) {
        appState.customDictionary = DictionaryWords.removing(words, word)
    }

    function quickAdd(word) {
        if (!DictionaryWords.contains(words, word) && DictionaryWords.hasRoomFor(words, word))
            appState.appendToCustomDictionary(word)
    }

    implicitWidth: 500
    implicitHeight: 400

    Flickable {
        id: flickable
        anchors.fill: parent
        contentHeight: form.implicitHeight + 2 * form.y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 20
            y: 20
            width: flickable.width - 2 * x
            spacing: 18

            GroupedFormSection {
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    RowLayout {
                        spacing: 8
                        Symbol {
                            name: "plus.circle.fill"
                            size: 17
                            color: "#34c759"
                        }
                        Text {
                            text: "Add New Word"
                            font.pixelSize: 13
                            font.bold: true
                            color: "#1d1d1f"
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            id: wordField
                            objectName: "wordField"
                            Layout.fillWidth: true
                            placeholderText: "Type a word (e.g., OpenAI, GPT-4, Anthropic)"
                            font.pixelSize: 13
                            onAccepted: view.addWord()
                        }
                        BorderedButton {
                            objectName: "addButton"
                            text: "Add"
                            prominent: true
                            enabled: view.typedWord.length > 0 && view.refusal.length === 0
                            onClicked: view.addWord()
                        }
                    }

                    Text {
                        objectName: "refusal"
                        Layout.fillWidth: true
                        visible: view.refusal.length > 0
                        text: view.refusal
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: "#ff3b30"
                    }

                    Text {
                        Layout.fillWidth: true
                        text: "Words you add help Whisper recognize brand names, technical terms, and proper nouns."
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: view.secondaryText
                    }
                }
            }

            GroupedFormSection {
                title: "Quick Add"
                Row {
                    spacing: 8
                    Repeater {
                        model: DictionaryWords.quickAddWords
                        BorderedButton {
                            required property string modelData
                            objectName: "quickAdd:" + modelData
                            text: modelData
                            controlSize: "small"
                            enabled: !DictionaryWords.contains(view.words, modelData)
                                     && DictionaryWords.hasRoomFor(view.words, modelData)
                            onClicked: view.quickAdd(modelData)
                        }
                    }
                }
            }

            GroupedFormSection {
                objectName: "dictionarySection"
                title: "Your Dictionary (" + view.words.length + " words)"

                ColumnLayout {
                    objectName: "emptyState"
                    visible: view.words.length === 0
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 20
                    Layout.bottomMargin: 20
                    spacing: 8
                    Symbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: "character.book.closed"
                        size: 26
                        color: view.tertiaryText
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "No custom words yet"
                        font.pixelSize: 13
                        color: view.secondaryText
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Add words above to improve recognition"
                        font.pixelSize: 11
                        color: view.tertiaryText
                    }
                }

                Repeater {
                    objectName: "wordRows"
                    model: view.words
                    RowLayout {
                        required property string modelData
                        readonly property string word: modelData
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: "#1d1d1f"
                            elide: Text.ElideRight
                        }
                        SymbolButton {
                            objectName: "removeButton"
                            symbol: "trash"
                            symbolSize: 11
                            symbolColor: "#ff3b30"
                            onClicked: view.removeWord(modelData)
                        }
                    }
                }
            }
        }
    }
}
