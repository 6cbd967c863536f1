// The views' light and dark appearance as the desktop portal gives it: a stand-in portal on a
// session bus of the test's own answers Read and sends SettingChanged; the real portal backend
// reads it, and every view follows while it is open, without an item left in the other look.
#include "OnboardingHarness.h"
#include "Platform/Linux/PortalAppearance.h"
#include "PrivateSessionBus.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Views/DesktopAppearance.h"

#include <QDeadlineTimer>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The desktop portal's Settings interface, as far as the appearance goes: a process of its own on
// the test's bus (tests/support/fake_portal.py), as the real portal is.
class FakePortal {
public:
    ~FakePortal()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    // Starts it on the bus; true once it owns the portal's name.
    bool start(const QString& address)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's own Python, which has the GObject bindings the deps script installs.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(PARLOVA_SOURCE_DIR "/tests/support/fake_portal.py"), address});
        return m_process.waitForStarted(hangGuardMs) && waitFor("ready");
    }

    // What Read answers with from now on: a value of D-Bus type `type` ("u" or "s"), or with
    // `type` "none" the error of a portal without the setting.
    bool setScheme(const QString& type, const QString& value = {})
    {
        return command(QStringLiteral("scheme %1 %2").arg(type, value));
    }

    // Sends SettingChanged as the portal does: the bare value in one variant.
    bool change(const QString& settingsNamespace, const QString& key, uint value)
    {
        return command(QStringLiteral("emit %1 %2 u %3").arg(settingsNamespace, key).arg(value));
    }

    // How many Read calls it has answered so far.
    int reads()
    {
        readLines();
        return m_reads;
    }

private:
    bool command(const QString& line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        return waitFor("ok");
    }
    void readLines()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "read")
                ++m_reads;
            else
                m_pending.append(line);
        }
    }
    bool waitFor(const QByteArray& word)
    {
        const QDeadlineTimer deadline(hangGuardMs);
        for (;;) {
            readLines();
            if (m_pending.removeOne(word))
                return true;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(100);
        }
    }

    QProcess m_process;
    QList<QByteArray> m_pending;
    int m_reads = 0;
};

// Every colour an item draws through its own properties (text, fill, drawn border, gradient
// ends), with the item's object name or type for the message. Colours that are not drawn (a text's
// outline colour, the selection colours, a border that was never set: opaque black, width 1) are
// left out.
struct ShownColor {
    QString where;
    QColor color;
};
QList<ShownColor> shownColors(const QQuickItem* root)
{
    static const QSet<QByteArray> undrawn{"styleColor", "linkColor", "selectionColor", "selectedTextColor"};
    QList<ShownColor> found;
    const auto add = [&](const QObject* object, const QString& where) {
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.metaType() != QMetaType::fromType<QColor>() || undrawn.contains(property.name()))
                continue;
            const QColor color = property.read(object).value<QColor>();
            if (color.isValid() && color.alpha() > 0)
                found.append({where + QLatin1Char('.') + QString::fromLatin1(property.name()), color});
        }
    };
    for (QQuickItem* item : ViewHarness::descendants(root)) {
        const QString where = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                             : item->objectName();
        add(item, where);
        const auto* border = item->property("border").value<QObject*>();
        if (border && border->property("width").toReal() > 0
            && border->property("color").value<QColor>() != QColor(Qt::black))
            add(border, where + QStringLiteral(".border"));
    }
    return found;
}

// The colour without its opacity: tints of a role differ from it in opacity alone.
QRgb opaque(const QColor& color)
{
    return color.rgb() | 0xff000000u;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // First: nothing in the process has used the D-Bus variant type before it.
    void followsSettingChanged();
    void readsTheSchemeAtStart_data();
    void readsTheSchemeAtStart();
    void viewsSwitchWhileOpen_data();
    void viewsSwitchWhileOpen();

private:
    // The backend over the test's bus, made after the portal is in place.
    std::unique_ptr<PortalAppearance> makeAppearance()
    {
        return std::make_unique<PortalAppearance>(m_bus->connect(QStringLiteral("app%1").arg(++m_connections)));
    }
    bool startPortal() { return m_portal->start(m_bus->address()); }
    // The colours of the Theme's roles in the appearance shown now, without their opacity.
    QSet<QRgb> roleColors(ViewHarness& harness)
    {
        QSet<QRgb> colors;
        QObject* theme = harness.theme();
        const QMetaObject* meta = theme->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (meta->property(i).metaType() == QMetaType::fromType<QColor>())
                colors.insert(opaque(meta->property(i).read(theme).value<QColor>()));
        }
        return colors;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakePortal> m_portal;
    int m_connections = 0;
};

void TestTheme::init()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->error()));
    m_portal = std::make_unique<FakePortal>();
}

void TestTheme::cleanup()
{
    DesktopAppearance::setShared(nullptr);
    m_portal.reset();
    m_bus.reset();
}

void TestTheme::readsTheSchemeAtStart_data()
{
    QTest::addColumn<bool>("portal");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("dark");
    QTest::newRow("prefers dark") << true << "u" << "1" << true;
    QTest::newRow("no preference") << true << "u" << "0" << false;
    QTest::newRow("prefers light") << true << "u" << "2" << false;
    QTest::newRow("a value the portal does not define") << true << "u" << "7" << false;
    QTest::newRow("not a number") << true << "s" << "dark" << false;
    QTest::newRow("a portal without the setting") << true << "none" << "" << false;
    QTest::newRow("no portal on the bus") << false << "" << "" << false;
}

void TestTheme::readsTheSchemeAtStart()
{
    QFETCH(bool, portal);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(bool, dark);
    if (portal) {
        QVERIFY(startPortal());
        QVERIFY(m_portal->setScheme(type, value));
    }

    auto appearance = makeAppearance();
    QSignalSpy changed(appearance.get(), &Appearance::darkChanged);
    if (portal)
        QTRY_COMPARE(m_portal->reads(), 1);
    // The answer (or the error) arrives without blocking the thread that asked.
    QTest::qWait(200);
    QCOMPARE(appearance->isDark(), dark);
    QCOMPARE(changed.count(), dark ? 1 : 0);
}

void TestTheme::followsSettingChanged()
{
    QVERIFY(startPortal());
    QVERIFY(m_portal->setScheme(QStringLiteral("u"), QStringLiteral("1")));
    auto appearance = makeAppearance();
    QSignalSpy changed(appearance.get(), &Appearance::darkChanged);
    QTRY_VERIFY(appearance->isDark());
    changed.clear();

    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 0u));
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(!appearance->isDark());

    // Other settings, and the same value again, change nothing.
    QVERIFY(m_portal->change(QStringLiteral("org.gnome.desktop.interface"), colorSchemeKey, 1u));
    QVERIFY(m_portal->change(appearanceNamespace, QStringLiteral("accent-color"), 1u));
    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 0u));
    QTest::qWait(200);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!appearance->isDark());

    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 1u));
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(appearance->isDark());
    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 2u));
    QTRY_COMPARE(changed.count(), 3);
    QVERIFY(!appearance->isDark());
}

void TestTheme::viewsSwitchWhileOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("onboardingStep");
    QTest::newRow("settings window, every tab") << QStringLiteral("Views/SettingsView.qml") << -1;
    QTest::newRow("panel") << QStringLiteral("Views/MenuBarView.qml") << -1;
    QTest::newRow("pill") << QStringLiteral("Views/RecordingPillView.qml") << -1;
    const char* steps[] = {"welcome", "permissions", "model download", "hotkey", "showcase", "done"};
    for (int step = 0; step < 6; ++step)
        QTest::addRow("onboarding, %s step", steps[step]) << QStringLiteral("Views/Onboarding/OnboardingView.qml") << step;
}

void TestTheme::viewsSwitchWhileOpen()
{
    QFETCH(QString, file);
    QFETCH(int, onboardingStep);
    QVERIFY(startPortal());
    QVERIFY(m_portal->setScheme(QStringLiteral("u"), QStringLiteral("1")));
    auto appearance = makeAppearance();
    QTRY_VERIFY(appearance->isDark());
    DesktopAppearance::setShared(appearance.get());

    OnboardingHarness h;
    QQuickItem* root = h.ViewHarness::show(file, h.appState.get(), {560, 700});
    QVERIFY(root);
    if (onboardingStep >= 0)
        root->setProperty("currentStep", onboardingStep);
    QVERIFY(h.theme());
    QVERIFY(h.themeRole("dark").toBool());

    const QSet<QRgb> dark = roleColors(h);
    // Settle first: the step's fade-in and the capsules' colour animation.
    QTest::qWait(400);
    const QList<ShownColor> before = shownColors(root);
    QVERIFY(!before.isEmpty());

    // The colours of the other look that an item still shows.
    const auto stale = [&](const QSet<QRgb>& otherLook) {
        QStringList found;
        for (const ShownColor& shown : shownColors(root)) {
            if (otherLook.contains(opaque(shown.color)))
                found.append(shown.where + QLatin1Char('=') + shown.color.name(QColor::HexArgb));
        }
        return found.join(QStringLiteral(", "));
    };

    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 0u));
    QTRY_VERIFY(!h.themeRole("dark").toBool());
    const QSet<QRgb> light = roleColors(h);
    QVERIFY(!(dark - light).isEmpty());
    QTRY_COMPARE(stale(dark - light), QString());

    // And back: every item shows again exactly what it showed before.
    QVERIFY(m_portal->change(appearanceNamespace, colorSchemeKey, 1u));
    QTRY_VERIFY(h.themeRole("dark").toBool());
    QTRY_COMPARE(stale(light - dark), QString());
    const auto differences = [&] {
        const QList<ShownColor> after = shownColors(root);
        if (after.size() != before.size())
            return QStringLiteral("%1 colours, %2 before").arg(after.size()).arg(before.size());
        QStringList changed;
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].where != before[i].where || after[i].color != before[i].color)
                changed.append(after[i].where + QLatin1Char('=') + after[i].color.name(QColor::HexArgb));
        }
        return changed.join(QStringLiteral(", "));
    };
    // (Colour animations may still be under way.)
    QTRY_COMPARE(differences(), QString());
    h.close();
}

PARLOVA_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
