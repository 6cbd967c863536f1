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
    readonly property color secondaryText: Theme.secondaryText
    readonly property color tertiaryText: Theme.tertiaryText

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
                    spacing: Theme.spacing12

                    RowLayout {
                        spacing: Theme.spacing8
                        Symbol {
                            name: "plus.circle.fill"
                            size: Theme.title2
                            color: Theme.success
                        }
                        Text {
                            text: "Add New Word"
                            font.pixelSize: Theme.headline
                            font.bold: true
                            color: Theme.text
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing8
                        TextField {
                            id: wordField
                            objectName: "wordField"
                            Layout.fillWidth: true
                            placeholderText: "Type a word (e.g., OpenAI, GPT-4, Anthropic)"
                            font.pixelSize: Theme.body
                            // The stock field: dark colours in the dark appearance, the style's own in light.
                            palette.base: Theme.dark ? Theme.fieldBackground : undefined
                            palette.text: Theme.dark ? Theme.text : undefined
                            Binding on placeholderTextColor { when: Theme.dark; value: Theme.tertiaryText }
                            palette.mid: Theme.dark ? Theme.border : undefined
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
                        font.pixelSize: Theme.caption
                        color: Theme.destructive
                    }

                    Text {
                        Layout.fillWidth: true
                        text: "Words you add help Whisper recognize brand names, technical terms, and proper nouns."
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.caption
                        color: view.secondaryText
                    }
                }
            }

            GroupedFormSection {
                title: "Quick Add"
                Row {
                    spacing: Theme.spacing8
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
                    spacing: Theme.spacing8
                    Symbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: "character.book.closed"
                        size: Theme.symbolEmptyState
                        color: view.tertiaryText
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "No custom words yet"
                        font.pixelSize: Theme.body
                        color: view.secondaryText
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Add words above to improve recognition"
                        font.pixelSize: Theme.caption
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
                            font.pixelSize: Theme.body
                            font.weight: Font.Medium
                            color: Theme.text
                            elide: Text.ElideRight
                        }
                        SymbolButton {
                            objectName: "removeButton"
                            symbol: "trash"
                            symbolSize: Theme.caption
                            symbolColor: Theme.destructive
                            onClicked: view.removeWord(modelData)
                        }
                    }
                }
            }
        }
    }
}
