import QtQuick
import QtTest
import Parlova

// The onboarding steps whose texts are fixed or come from the state: the welcome rows, the
// showcase cards and the closing step's sentence, which follows the recording mode and the hotkey.
Item {
    id: root
    width: 500
    height: 480

    Component { id: welcomeComponent; WelcomeStepView { anchors.fill: parent } }
    Component { id: showcaseComponent; ShowcaseStepView { anchors.fill: parent } }
    Component { id: doneComponent; DoneStepView { anchors.fill: parent; appState: testAppState } }

    TestCase {
        name: "OnboardingSteps"
        when: windowShown

        function cleanup() {
            testAppState.recordingMode = "Hold to Talk"
            testHotkeys.updateHotkey(49, 2048)
        }

        function test_usageSentence_data() {
            return [
                { tag: "hold to talk", mode: "Hold to Talk", sentence: "Press and hold Alt+Space anywhere to dictate" },
                { tag: "toggle", mode: "Toggle", sentence: "Press Alt+Space anywhere to start dictating" },
            ]
        }

        function test_usageSentence(data) {
            testAppState.recordingMode = data.mode
            const step = createTemporaryObject(doneComponent, root)
            compare(findChild(step, "usageSentence").text, data.sentence)
        }

        function test_usageSentenceFollowsModeAndHotkeyWhileShown() {
            const step = createTemporaryObject(doneComponent, root)
            const sentence = findChild(step, "usageSentence")
            compare(sentence.text, "Press and hold Alt+Space anywhere to dictate")
            testHotkeys.updateHotkey(2, 256 | 512) // D with command and shift
            compare(sentence.text, "Press and hold " + testHotkeys.hotkeyDisplayString + " anywhere to dictate")
            verify(testHotkeys.hotkeyDisplayString !== "Alt+Space")
            testAppState.recordingMode = "Toggle"
            compare(sentence.text, "Press " + testHotkeys.hotkeyDisplayString + " anywhere to start dictating")
        }

        function test_welcomeRows() {
            testHotkeys.updateHotkey(2, 256 | 512)
            const step = createTemporaryObject(welcomeComponent, root)
            const rows = [
                ["keyboard", "Press Alt+Space to dictate anywhere", "Works in any app, any text field"],
                ["lock.shield", "Runs on-device", "Your voice never leaves this computer"],
                ["bolt", "Lightning fast", "Powered by optimized Whisper models"],
            ]
            for (let i = 0; i < rows.length; ++i) {
                const row = findChild(step, "featureRow" + i)
                verify(row, "row " + i)
                compare(row.icon, rows[i][0])
                // The first row names the default hotkey, not the one set.
                compare(findChild(row, "title").text, rows[i][1])
                compare(findChild(row, "description").text, rows[i][2])
            }
        }

        function test_showcaseSentencesInStraightQuotesAndItalic() {
            const step = createTemporaryObject(showcaseComponent, root)
            const cards = [
                ["Technical & Medical", "\"Configure the Kubernetes ingress controller with acute myocardial infarction\""],
                ["Foreign Names & Numbers", "\"Contact No\u00e9mie Sch\u00fcrholz at $1,234.56 before March 15th, 2024\""],
            ]
            for (const card of cards) {
                const item = findChild(step, "example:" + card[0])
                verify(item, card[0])
                compare(findChild(item, "exampleTitle").text, card[0])
                const sentence = findChild(item, "exampleSentence")
                compare(sentence.text, card[1])
                verify(sentence.font.italic)
                compare(sentence.textFormat, Text.PlainText)
            }
        }
    }
}
