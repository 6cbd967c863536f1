// The app records from the microphone chosen in the desktop's sound settings: the sound server's
// default source. Two virtual microphones are added to the headless desktop's server; the default is
// set before the app starts and changed between two dictations, and each time the sound server's
// own list of recording streams must show the app's stream on the default source.
#include "AppProcess.h"
#include "Platform/Linux/PulseDefaultSourceProvider.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {
QByteArray pactl(const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool finished = process.waitForFinished(20000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

QJsonDocument pactlJson(const QStringList& arguments)
{
    return QJsonDocument::fromJson(pactl(QStringList{QStringLiteral("-f"), QStringLiteral("json")} + arguments));
}

QString serverDefaultSource()
{
    return pactlJson({QStringLiteral("info")}).object().value(QStringLiteral("default_source_name")).toString();
}

bool setServerDefaultSource(const QString& name)
{
    bool ok = false;
    pactl({QStringLiteral("set-default-source"), name}, &ok);
    return ok && serverDefaultSource() == name;
}

// The sources the recording streams of one process are connected to, as the sound server lists them.
QStringList sourcesRecordedBy(qint64 pid)
{
    QHash<int, QString> sourceNames;
    for (const QJsonValue& source : pactlJson({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}).array())
        sourceNames.insert(source[QStringLiteral("index")].toInt(), source[QStringLiteral("name")].toString());
    QStringList sources;
    for (const QJsonValue& stream : pactlJson({QStringLiteral("list"), QStringLiteral("source-outputs")}).array()) {
        if (stream[QStringLiteral("properties")][QStringLiteral("application.process.id")].toString() == QString::number(pid))
            sources.append(sourceNames.value(stream[QStringLiteral("source")].toInt(), QStringLiteral("?")));
    }
    return sources;
}

// Two microphones on the desktop's sound server, each a source of its own over the monitor of an
// output nobody plays into (the audio system lists no monitors as microphones). They go again, and
// the server's default is put back, when the test ends.
class VirtualMicrophones {
public:
    static inline const QStringList names{QStringLiteral("parlova_test_mic_a"), QStringLiteral("parlova_test_mic_b")};

    VirtualMicrophones()
        : m_previousDefault(serverDefaultSource())
    {
        for (const QString& name : names) {
            const QString sink = name + QStringLiteral("_out");
            load({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sink, QStringLiteral("rate=16000")});
            load({QStringLiteral("module-remap-source"), QStringLiteral("master=%1.monitor").arg(sink),
                QStringLiteral("source_name=") + name, QStringLiteral("channels=1"), QStringLiteral("channel_map=mono")});
        }
    }

    ~VirtualMicrophones()
    {
        if (!m_previousDefault.isEmpty())
            pactl({QStringLiteral("set-default-source"), m_previousDefault});
        for (auto module = m_modules.crbegin(); module != m_modules.crend(); ++module)
            pactl({QStringLiteral("unload-module"), *module});
    }

    bool isValid() const { return m_valid; }

private:
    void load(QStringList arguments)
    {
        bool ok = false;
        arguments.prepend(QStringLiteral("load-module"));
        const QString module = QString::fromUtf8(pactl(arguments, &ok)).trimmed();
        if (ok && !module.isEmpty())
            m_modules.append(module);
        else
            m_valid = false;
    }

    QString m_previousDefault;
    QStringList m_modules;
    bool m_valid = true;
};

bool pressHotkey()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
    return process.waitForFinished(20000) && process.exitCode() == 0;
}
} // namespace

class TestDefaultMicrophone : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<VirtualMicrophones> m_microphones;

private slots:
    void initTestCase()
    {
        m_microphones = std::make_unique<VirtualMicrophones>();
        QVERIFY(m_microphones->isValid());
    }

    void cleanupTestCase() { m_microphones.reset(); }

    void providerNamesTheServersDefault()
    {
        PulseDefaultSourceProvider provider;
        for (const QString& name : {VirtualMicrophones::names[1], VirtualMicrophones::names[0]}) {
            QVERIFY(setServerDefaultSource(name));
            QCOMPARE(provider.defaultSourceName(), std::optional<QString>(name));
        }
    }

    void recordsFromTheDefaultSourceOfEachDictation()
    {
        // Chosen before the app starts, and not the first microphone there is.
        QVERIFY(setServerDefaultSource(VirtualMicrophones::names[1]));

        AppProcess app;
        app.setSetting(QStringLiteral("parlova.hasCompletedOnboarding"), true);
        app.setSetting(QStringLiteral("parlova.recordingMode"), QStringLiteral("Toggle"));
        app.setSetting(QStringLiteral("parlova.requireTextFieldFocus"), false);
        QVERIFY(app.addModel(testModelsDir() + QStringLiteral("/hello-en.bin"), QStringLiteral("ggml-small.bin")));
        QVERIFY(app.start(QStringLiteral(PARLOVA_APP_BINARY)));
        QVERIFY2(app.waitForLine(QStringLiteral("[WhisperContext] Model loaded: "), 0, hangGuardMs) >= 0,
            qPrintable(app.lines().join('\n') + app.errors()));
        QVERIFY(app.waitForLine(QStringLiteral("[HotkeyManager] Registered hotkey: ")) >= 0);

        // The second dictation follows the sound settings as they are then, without a restart.
        for (const QString& microphone : {VirtualMicrophones::names[1], VirtualMicrophones::names[0]}) {
            QVERIFY(setServerDefaultSource(microphone));
            const qsizetype from = app.lines().size();
            QVERIFY(pressHotkey());
            QVERIFY2(app.waitForLine(QStringLiteral("[Dictation] Started recording in batch mode"), from) >= 0,
                qPrintable(app.lines().mid(from).join('\n')));
            QTRY_COMPARE_WITH_TIMEOUT(sourcesRecordedBy(app.pid()), QStringList{microphone}, 10000);
            QVERIFY(pressHotkey());
            QVERIFY2(app.waitForLine(QStringLiteral("[RecordingPill] Window hidden"), from, hangGuardMs) >= 0,
                qPrintable(app.lines().mid(from).join('\n')));
            QTRY_COMPARE_WITH_TIMEOUT(sourcesRecordedBy(app.pid()), QStringList(), 10000);
        }
        QVERIFY2(app.terminate(), qPrintable(app.ending() + "\n" + app.lines().join('\n')));
    }
};

PARLOVA_TEST_GUILESS_MAIN(TestDefaultMicrophone)
#include "tst_defaultmicrophone.moc"
