import QtQuick
import QtTest
import Parlova

// The settings window's tab view: five tabs in order, opening on General, each showing its page.
Item {
    id: root
    width: 500
    height: 400

    Component {
        id: settingsComponent
        SettingsView { appState: testAppState }
    }

    TestCase {
        name: "SettingsView"
        when: windowShown

        readonly property var pageNames: ["generalPage", "modelPage", "dictionaryPage", "historyPage", "privacyPage"]

        function shownPages(view) {
            return pageNames.filter(name => findChild(view, name).visible)
        }

        function test_fiveTabsInOrderOpeningOnGeneral() {
            const view = createTemporaryObject(settingsComponent, root)
            const bar = findChild(view, "tabBar")
            const titles = []
            for (let i = 0; i < bar.count; ++i)
                titles.push(bar.itemAt(i).text)
            compare(titles, ["General", "Model", "Dictionary", "History", "Privacy"])
            compare(bar.currentIndex, 0)
            compare(shownPages(view), ["generalPage"])
            compare(view.implicitWidth, 500)
            compare(view.implicitHeight, 400)
        }

        function test_clickingATabShowsItsPage_data() {
            return [
                { tag: "Model", index: 1 },
                { tag: "Dictionary", index: 2 },
                { tag: "History", index: 3 },
                { tag: "Privacy", index: 4 },
                { tag: "back to General", index: 0, from: 3 },
            ]
        }

        function test_clickingATabShowsItsPage(data) {
            const view = createTemporaryObject(settingsComponent, root)
            const bar = findChild(view, "tabBar")
            if (data.from !== undefined) {
                mouseClick(bar.itemAt(data.from))
                compare(shownPages(view), [pageNames[data.from]])
            }
            mouseClick(bar.itemAt(data.index))
            compare(bar.currentIndex, data.index)
            compare(shownPages(view), [pageNames[data.index]])
        }
    }
}
