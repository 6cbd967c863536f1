#include "Platform/Linux/ChordGrab.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {
using Step = ChordGrab::Step;

// X keycodes of a US keyboard on an evdev server.
const QHash<QString, int> keycodes{
    {"Space", 65}, {"B", 56}, {"K", 45},
    {"Alt_L", 64}, {"Alt_R", 108}, {"Control_L", 37}, {"Control_R", 105},
    {"Shift_L", 50}, {"Shift_R", 62}, {"Super_L", 133}, {"Super_R", 134},
};
const QHash<QString, QSet<int>> modifierGroups{
    {"Alt", {64, 108}}, {"Ctrl", {37, 105}}, {"Shift", {50, 62}}, {"Super", {133, 134}},
};

// The X server around a ChordGrab, as far as it matters here: a passive grab of the combination
// takes its press, a held keyboard takes every key event, and all other key events go to the
// focused window. The hotkey side carries the steps out as the X11 backend does.
class Server {
public:
    explicit Server(const QString& chord)
    {
        QStringList parts = chord.split('+');
        m_key = keycodes.value(parts.takeLast());
        QSet<int> modifierKeys;
        for (const QString& name : parts) {
            m_groups << modifierGroups.value(name);
            modifierKeys += modifierGroups.value(name);
        }
        m_grab.setChord(m_key, modifierKeys);
    }

    // "+Name" / "-Name": a key goes down or up; "handBack": synthesized keys need the keyboard;
    // "abandon": the hotkey's use ends; "lost": the server ends the held grab (its window went away).
    void play(const QString& event)
    {
        if (event == "handBack")
            return run(m_grab.handBack());
        if (event == "abandon")
            return run(m_grab.abandon());
        if (event == "lost") {
            m_keyboardHeld = false;
            m_grab.keyboardLost();
            return;
        }
        const int key = keycodes.value(event.mid(1));
        QVERIFY2(key, qPrintable(event));
        if (event.startsWith('+')) {
            const bool repeat = m_down.contains(key);
            m_down.insert(key);
            const bool combination = key == m_key
                && std::all_of(m_groups.begin(), m_groups.end(), [&](const QSet<int>& g) { return m_down.intersects(g); });
            if (combination && (m_grab.holdsKeyboard() || !m_grab.heldKey() || !m_watchingRaw)) {
                // Through a passive or a held grab: ours. A repeat of the held key is folded away.
                if (!(repeat && key == m_grab.heldKey()))
                    run(m_grab.combinationPressed());
            } else if (m_grab.holdsKeyboard()) {
                run(m_grab.keysChanged(m_down));
            } else {
                target << event;
            }
        } else {
            m_down.remove(key);
            if (m_grab.holdsKeyboard()) {
                run(m_grab.keyReleased(key, m_down));
            } else {
                target << event;
                // Seen through the raw events once the keyboard was handed back.
                if (m_watchingRaw)
                    run(m_grab.rawKeyReleased(key));
            }
        }
    }

    bool holdsKeyboard() const { return m_grab.holdsKeyboard(); }

    QStringList reports;  // "press" and "release", as the hotkey reports them
    QStringList target;   // the key events the focused window got

private:
    void run(const QList<Step>& steps)
    {
        for (Step step : steps) {
            switch (step) {
            case Step::holdKeyboard:
                QVERIFY(!m_keyboardHeld);
                m_keyboardHeld = true;
                run(m_grab.keysChanged(m_down));
                break;
            case Step::releaseKeyboard:
                QVERIFY(m_keyboardHeld);
                m_keyboardHeld = false;
                break;
            case Step::watchRawRelease:
                QVERIFY(m_keyboardHeld);
                m_watchingRaw = true;
                break;
            case Step::reportPress:
                reports << "press";
                break;
            case Step::reportRelease:
                m_watchingRaw = false;
                reports << "release";
                break;
            }
        }
        QCOMPARE(m_keyboardHeld, m_grab.holdsKeyboard());
    }

    ChordGrab m_grab;
    int m_key = 0;
    QList<QSet<int>> m_groups;
    QSet<int> m_down;
    bool m_keyboardHeld = false;
    bool m_watchingRaw = false;
};
} // namespace

// What the X11 hotkey does with the keyboard between a press of its combination and the moment
// every key of it is up.
class TestChordGrab : public QObject {
    Q_OBJECT

private slots:
    // No key of the combination reaches the focused window between the press and the release of
    // its last key, whichever goes up last; the keyboard is always given back in the end.
    void theChordStaysAwayFromTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("target");

        QTest::newRow("alt up first") << "Alt+Space" << "+Alt_L +Space -Alt_L -Space" << "press release" << "+Alt_L";
        QTest::newRow("space up first") << "Alt+Space" << "+Alt_L +Space -Space -Alt_L" << "press release" << "+Alt_L";
        QTest::newRow("held through auto-repeat")
            << "Alt+Space" << "+Alt_L +Space +Space +Space -Space -Alt_L" << "press release" << "+Alt_L";
        QTest::newRow("space tapped twice under one alt")
            << "Alt+Space" << "+Alt_L +Space -Space +Space -Space -Alt_L" << "press release press release" << "+Alt_L";
        QTest::newRow("both alt keys, the second up last")
            << "Alt+Space" << "+Alt_L +Alt_R +Space -Alt_L -Space -Alt_R" << "press release" << "+Alt_L +Alt_R";
        QTest::newRow("another key while the chord is held")
            << "Alt+Space" << "+Alt_L +Space +B -B -Space -Alt_L" << "press release" << "+Alt_L";
        QTest::newRow("keys after the chord reach the window")
            << "Alt+Space" << "+Alt_L +Space -Space -Alt_L +B -B" << "press release" << "+Alt_L +B -B";
        QTest::newRow("ctrl and shift, shift up last")
            << "Ctrl+Shift+K" << "+Control_L +Shift_L +K -Control_L -K -Shift_L" << "press release"
            << "+Control_L +Shift_L";
        QTest::newRow("super, key up first") << "Super+Space" << "+Super_L +Space -Space -Super_L" << "press release"
                                              << "+Super_L";
        QTest::newRow("the key without its modifiers")
            << "Alt+Space" << "+Space -Space" << "" << "+Space -Space";
        // Synthesized keys take the keyboard early: from then on the window gets the keys still
        // down as they go up, and the release is seen all the same.
        QTest::newRow("handed back while held")
            << "Alt+Space" << "+Alt_L +Space handBack -Space -Alt_L" << "press release" << "+Alt_L -Space -Alt_L";
        QTest::newRow("handed back after the key went up")
            << "Alt+Space" << "+Alt_L +Space -Space handBack -Alt_L" << "press release" << "+Alt_L -Alt_L";
        QTest::newRow("handed back when all is up")
            << "Alt+Space" << "+Alt_L +Space -Space -Alt_L handBack" << "press release" << "+Alt_L";
        QTest::newRow("pressed again after a hand-back")
            << "Alt+Space" << "+Alt_L +Space handBack -Space +Space -Space -Alt_L" << "press release press release"
            << "+Alt_L -Space";
        // The next press ends a press whose release went elsewhere with the lost grab.
        QTest::newRow("grab lost with its window")
            << "Alt+Space" << "+Alt_L +Space lost -Space -Alt_L +Alt_L +Space -Space -Alt_L"
            << "press release press release" << "+Alt_L -Space -Alt_L +Alt_L";
        QTest::newRow("abandoned while held")
            << "Alt+Space" << "+Alt_L +Space abandon -Space -Alt_L" << "press" << "+Alt_L -Space -Alt_L";
    }

    void theChordStaysAwayFromTheFocusedWindow()
    {
        QFETCH(QString, chord);
        QFETCH(QString, events);
        QFETCH(QString, reports);
        QFETCH(QString, target);

        Server server(chord);
        for (const QString& event : events.split(' ')) {
            server.play(event);
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(server.reports.join(' '), reports);
        QCOMPARE(server.target.join(' '), target);
        QVERIFY(!server.holdsKeyboard());
    }
};

QTEST_MAIN(TestChordGrab)
#include "tst_chordgrab.moc"
