#include "Platform/Linux/ChordGrab.h"
#include "TestMain.h"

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
// takes its press, a held keyboard takes every key event, raw releases are seen whoever holds the
// keyboard, and all other key events go to the focused window. The hotkey side carries the steps
// out as the X11 backend does; keys typed ahead reach the window when they are replayed.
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

    // "+Name" / "-Name": a key goes down or up; "handBack": synthesized keys need the keyboard,
    // "takeBack": they have been posted; "abandon": the hotkey's use ends; "lost": the server ends
    // the held grab (its window went away); "arm": the type-ahead is armed; "end": it ends, and
    // the window gets "end" (the dictated text) before any key replayed.
    void play(const QString& event)
    {
        if (event == "handBack")
            return run(m_grab.handBack());
        if (event == "takeBack")
            return run(m_grab.takeBack(m_down));
        if (event == "abandon")
            return run(m_grab.abandon());
        if (event == "arm")
            return run(m_grab.armTypeAhead(m_down));
        if (event == "end") {
            target << event;
            return run(m_grab.endTypeAhead(m_down));
        }
        if (event == "lost") {
            m_keyboardHeld = false;
            return run(m_grab.keyboardLost(m_down));
        }
        const int key = keycodes.value(event.mid(1));
        QVERIFY2(key, qPrintable(event));
        if (event.startsWith('+')) {
            m_down.insert(key);
            const bool combination = key == m_key
                && std::all_of(m_groups.begin(), m_groups.end(), [&](const QSet<int>& g) { return m_down.intersects(g); });
            if (combination) {
                // Through a passive or a held grab: ours. A press of the held key before its
                // release is its auto-repeat, folded away.
                if (key != m_grab.heldKey())
                    run(m_grab.combinationPressed());
            } else if (m_grab.holdsKeyboard()) {
                run(m_grab.otherKeyPressed(key, m_down));
            } else {
                target << event;
            }
        } else {
            m_down.remove(key);
            if (m_watchingRaw)
                run(m_grab.rawKeyReleased(key));
            if (m_grab.holdsKeyboard())
                run(m_grab.keyReleased(key, m_down));
            else
                target << event;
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
                m_watchingRaw = true;
                break;
            case Step::reportPress:
                reports << "press";
                break;
            case Step::reportRelease:
                m_watchingRaw = false;
                reports << "release";
                break;
            case Step::startTypeAhead:
                QVERIFY(m_keyboardHeld || m_grab.isHandedBack());
                reports << "typeAhead";
                break;
            case Step::replayTypedKeys:
                // Posted keys would come back to a held keyboard.
                QVERIFY(!m_keyboardHeld);
                for (const ChordGrab::TypedKey& typed : m_grab.takeTypedKeys())
                    target << QString(typed.pressed ? "+" : "-") + keycodes.key(typed.key);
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

// Plays the events on the chord and checks what the hotkey reported and what the window got.
void play(const QString& chord, const QString& events, const QString& reports, const QString& target)
{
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
        // Synthesized keys take the keyboard while they are posted: meanwhile the window gets the
        // keys still down as they go up, and the release is seen all the same. Afterwards the
        // keyboard is held again while the combination is down.
        QTest::newRow("handed back while held")
            << "Alt+Space" << "+Alt_L +Space handBack -Space -Alt_L" << "press release" << "+Alt_L -Space -Alt_L";
        QTest::newRow("taken back once the keys are posted")
            << "Alt+Space" << "+Alt_L +Space handBack takeBack -Space -Alt_L" << "press release" << "+Alt_L";
        QTest::newRow("key up before the take-back")
            << "Alt+Space" << "+Alt_L +Space handBack -Space takeBack -Alt_L" << "press release" << "+Alt_L -Space";
        QTest::newRow("all up before the take-back")
            << "Alt+Space" << "+Alt_L +Space handBack -Space -Alt_L takeBack" << "press release"
            << "+Alt_L -Space -Alt_L";
        QTest::newRow("handed back after the key went up")
            << "Alt+Space" << "+Alt_L +Space -Space handBack -Alt_L" << "press release" << "+Alt_L -Alt_L";
        QTest::newRow("handed back when all is up")
            << "Alt+Space" << "+Alt_L +Space -Space -Alt_L handBack" << "press release" << "+Alt_L";
        QTest::newRow("pressed again after a hand-back")
            << "Alt+Space" << "+Alt_L +Space handBack -Space +Space -Space -Alt_L" << "press release press release"
            << "+Alt_L -Space";
        // A grab that went with its window is made again: the press goes on until its key is up,
        // and the modifier's release still reaches no window.
        QTest::newRow("grab lost with its window")
            << "Alt+Space" << "+Alt_L +Space lost -Space -Alt_L +Alt_L +Space -Space -Alt_L"
            << "press release press release" << "+Alt_L +Alt_L";
        QTest::newRow("grab lost after the key went up")
            << "Alt+Space" << "+Alt_L +Space -Space lost -Alt_L" << "press release" << "+Alt_L";
        QTest::newRow("abandoned while held")
            << "Alt+Space" << "+Alt_L +Space abandon -Space -Alt_L" << "press" << "+Alt_L -Space -Alt_L";
    }

    void theChordStaysAwayFromTheFocusedWindow()
    {
        QFETCH(QString, chord);
        QFETCH(QString, events);
        QFETCH(QString, reports);
        QFETCH(QString, target);
        play(chord, events, reports, target);
    }

    // Keys typed while the type-ahead holds the keyboard reach no window until it ends; then they
    // follow the dictated text in their order, each pressed key released again. The keyboard is
    // always given back.
    void keysTypedAheadFollowTheDictatedText_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("target");

        QTest::newRow("typed right after the release")
            << "+Alt_L +Space arm -Space -Alt_L +B -B +K -K end" << "press release typeAhead" << "+Alt_L end +B -B +K -K";
        QTest::newRow("typed before the release was handled")
            << "+Alt_L +Space -Space -Alt_L +B arm -B +K -K end" << "press release typeAhead" << "+Alt_L +B end +K -K";
        QTest::newRow("alt let go of last")
            << "+Alt_L +Space arm -Space -Alt_L +K -K end" << "press release typeAhead" << "+Alt_L end +K -K";
        QTest::newRow("armed at a second press that stops")
            << "+Alt_L +Space -Space -Alt_L +Alt_L +Space arm -Space -Alt_L +B -B end"
            << "press release press release typeAhead" << "+Alt_L +Alt_L end +B -B";
        QTest::newRow("armed with nothing held")
            << "arm +B -B end" << "typeAhead" << "end +B -B";
        QTest::newRow("shift kept with its key")
            << "arm +Shift_L +B -B -Shift_L end" << "typeAhead" << "end +Shift_L +B -B -Shift_L";
        QTest::newRow("a key still down at the end")
            << "arm +B end -B" << "typeAhead" << "end +B -B -B";
        QTest::newRow("synthesized keys meanwhile")
            << "arm +B -B handBack takeBack +K -K end" << "typeAhead" << "end +B -B +K -K";
        QTest::newRow("the hotkey again, no alt tap replayed")
            << "arm +Alt_L +Space -Space -Alt_L end" << "typeAhead press release" << "end";
        QTest::newRow("its window went away")
            << "arm +B lost -B end" << "typeAhead" << "end +B -B";
        QTest::newRow("abandoned") << "arm +B -B abandon" << "typeAhead" << "+B -B";
        QTest::newRow("ended before it began")
            << "+Alt_L +Space arm +B -B end -Space -Alt_L" << "press release" << "+Alt_L end";
        QTest::newRow("ended while alt is down")
            << "arm +Alt_L +B end takeBack -B -Alt_L" << "typeAhead" << "end +Alt_L +B -B -Alt_L";
    }

    void keysTypedAheadFollowTheDictatedText()
    {
        QFETCH(QString, events);
        QFETCH(QString, reports);
        QFETCH(QString, target);
        play("Alt+Space", events, reports, target);
    }
};

PARLOVA_TEST_MAIN(TestChordGrab)
#include "tst_chordgrab.moc"
