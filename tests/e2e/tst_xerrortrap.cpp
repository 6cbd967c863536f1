// Error traps on the desktop's X server, with requests the server refuses.
#include "Platform/Linux/XErrorTrap.h"
#include "TestMain.h"
#include "XErrorRecorder.h"

#include <QTest>

#include <X11/Xlib.h>

#include <array>
#include <optional>

class TestXErrorTrap : public QObject {
    Q_OBJECT

private:
    Display* m_trapped = nullptr;
    Display* m_other = nullptr;

private slots:
    void init()
    {
        m_trapped = XOpenDisplay(nullptr);
        m_other = XOpenDisplay(nullptr);
        QVERIFY(m_trapped && m_other);
    }

    void cleanup()
    {
        if (m_trapped)
            XCloseDisplay(m_trapped);
        if (m_other)
            XCloseDisplay(m_other);
    }

    // An error goes to the innermost trap of its connection; the outer one records what comes
    // after the inner one ended; errors of another connection reach the handler installed before
    // the first trap, which returns; that handler is installed again once the traps end.
    void trapsNest()
    {
        XErrorRecorder earlier;
        {
            XErrorTrap outer(m_trapped);
            {
                XErrorTrap inner(m_trapped);
                XErrorRecorder::causeBadWindow(m_trapped);
                QCOMPARE(inner.sync(), int(BadWindow));
                XErrorRecorder::causeBadWindow(m_other);
                QCOMPARE(earlier.count(), 1);
            }
            QCOMPARE(outer.sync(), int(Success));
            XErrorRecorder::causeBadWindow(m_other);
            QCOMPARE(earlier.count(), 2);
            XErrorRecorder::causeBadWindow(m_trapped);
            QCOMPARE(outer.sync(), int(BadWindow));
            QCOMPARE(earlier.count(), 2);
        }
        QVERIFY(earlier.isInstalled());
        XErrorRecorder::causeBadWindow(m_trapped);
        QCOMPARE(earlier.count(), 3);
    }

    // A trap held in a std::optional, or on the heap, may end before the traps that began after
    // it: it leaves the chain wherever it stands. Every error of the connection goes on to the
    // innermost trap still alive, none to the handler installed before the first trap, which is
    // installed again once all of them have ended.
    void trapsEndInAnyOrder_data()
    {
        QTest::addColumn<int>("count");
        // The trap that ends first, the outermost being 0; the others end from the innermost on.
        QTest::addColumn<int>("first");
        QTest::newRow("the outer of two") << 2 << 0;
        QTest::newRow("the outermost of three") << 3 << 0;
        QTest::newRow("the middle of three") << 3 << 1;
    }

    void trapsEndInAnyOrder()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        XErrorRecorder earlier;
        std::array<std::optional<XErrorTrap>, 3> traps;
        for (int i = 0; i < count; ++i)
            traps[i].emplace(m_trapped);
        traps[first].reset();
        XErrorRecorder::causeBadWindow(m_other);
        QCOMPARE(earlier.count(), 1);
        for (int i = count - 1; i >= 0; --i) {
            if (!traps[i])
                continue;
            XErrorRecorder::causeBadWindow(m_trapped);
            QCOMPARE(traps[i]->sync(), int(BadWindow));
            traps[i].reset();
        }
        QCOMPARE(earlier.count(), 1);
        QVERIFY(earlier.isInstalled());
        XErrorRecorder::causeBadWindow(m_trapped);
        QCOMPARE(earlier.count(), 2);
    }

    // Each trap records only the first error of its own connection, also while a trap of another
    // connection is the newer one, and also the error of a request it ended without syncing for.
    void eachTrapKeepsItsOwnFirstError()
    {
        XErrorRecorder earlier;
        XErrorTrap first(m_trapped);
        XErrorTrap second(m_other);
        XErrorRecorder::causeBadWindow(m_trapped);
        freeGonePixmap(m_trapped);
        XSync(m_trapped, False);
        QCOMPARE(first.sync(), int(BadWindow));
        QCOMPARE(second.sync(), int(Success));
        {
            XErrorTrap unsynced(m_other);
            freeGonePixmap(m_other);
        }
        QCOMPARE(second.sync(), int(Success));
        QCOMPARE(earlier.count(), 0);
    }

private:
    // A request without a reply that the server refuses with BadPixmap: Xlib reads the error only
    // at the next round trip.
    static void freeGonePixmap(Display* display)
    {
        const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), 1, 1, 1);
        XFreePixmap(display, pixmap);
        XFreePixmap(display, pixmap);
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestXErrorTrap)
#include "tst_xerrortrap.moc"
