// Which program the desktop settings backend starts for a privacy anchor, by desktop and by what
// is installed.
#include "Platform/Linux/LinuxSystemSettings.h"
#include "TestMain.h"

#include <QTest>

using Command = LinuxSystemSettings::Command;
Q_DECLARE_METATYPE(std::optional<Command>)

class TestLinuxSystemSettings : public QObject {
    Q_OBJECT

private slots:
    void command_data();
    void command();
    void nothingInstalledStartsNothing();
};

void TestLinuxSystemSettings::command_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<std::optional<Command>>("expected");

    const QString gnome = QStringLiteral("gnome-control-center");
    const QString plasma = QStringLiteral("systemsettings");
    const QString gnomePath = QStringLiteral("/usr/bin/gnome-control-center");
    const QString plasmaPath = QStringLiteral("/usr/bin/systemsettings");
    const QString mic = QStringLiteral("Privacy_Microphone");
    const QString ax = QStringLiteral("Privacy_Accessibility");
    const std::optional<Command> none;

    QTest::newRow("GNOME microphone") << "GNOME" << QStringList{gnome} << mic
                                      << std::optional(Command{gnomePath, {"sound"}});
    QTest::newRow("GNOME accessibility") << "ubuntu:GNOME" << QStringList{gnome} << ax
                                         << std::optional(Command{gnomePath, {"universal-access"}});
    QTest::newRow("Plasma microphone") << "KDE" << QStringList{plasma} << mic
                                       << std::optional(Command{plasmaPath, {"kcm_pulseaudio"}});
    QTest::newRow("Plasma accessibility") << "KDE" << QStringList{plasma} << ax
                                          << std::optional(Command{plasmaPath, {"kcm_access"}});
    QTest::newRow("both installed, Plasma running") << "KDE" << QStringList{gnome, plasma} << mic
                                                    << std::optional(Command{plasmaPath, {"kcm_pulseaudio"}});
    QTest::newRow("both installed, GNOME running") << "GNOME" << QStringList{gnome, plasma} << ax
                                                   << std::optional(Command{gnomePath, {"universal-access"}});
    QTest::newRow("other desktop takes what is installed") << "XFCE" << QStringList{plasma} << ax
                                                           << std::optional(Command{plasmaPath, {"kcm_access"}});
    QTest::newRow("nothing installed") << "GNOME" << QStringList{} << mic << none;
    QTest::newRow("unknown anchor") << "GNOME" << QStringList{gnome, plasma} << "Privacy_Camera" << none;
    QTest::newRow("anchor in another case") << "GNOME" << QStringList{gnome} << "privacy_microphone" << none;
}

void TestLinuxSystemSettings::command()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QString, anchor);
    QFETCH(std::optional<Command>, expected);

    const LinuxSystemSettings settings(desktop, [&](const QString& name) {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    });
    const std::optional<Command> found = settings.command(anchor);
    QCOMPARE(found.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(found->program, expected->program);
        QCOMPARE(found->arguments, expected->arguments);
    }
}

void TestLinuxSystemSettings::nothingInstalledStartsNothing()
{
    int lookups = 0;
    LinuxSystemSettings settings(QStringLiteral("GNOME"), [&](const QString&) {
        ++lookups;
        return QString();
    });
    settings.openPrivacyPane(QStringLiteral("Privacy_Microphone"));
    QCOMPARE(lookups, 2);
}

PARLOVA_TEST_GUILESS_MAIN(TestLinuxSystemSettings)

#include "tst_linuxsystemsettings.moc"
