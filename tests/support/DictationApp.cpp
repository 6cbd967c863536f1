#include "DictationApp.h"

#include "DesktopTools.h"
#include "TestSupport.h"

#include <QDebug>
#include <QTest>

AppProcess* DictationApp::with(const QString& recordingMode, bool realtime, const QString& model)
{
    const QString settings
        = recordingMode + (realtime ? QStringLiteral("/realtime/") : QStringLiteral("/batch/")) + model;
    if (m_app && m_app->isRunning() && m_settings == settings)
        return m_app.get();
    stop();
    auto app = std::make_unique<AppProcess>();
    app->setSetting("parlova.hasCompletedOnboarding", true);
    app->setSetting("parlova.recordingMode", recordingMode);
    app->setSetting("parlova.enableRealtimeStreaming", realtime);
    // The default preset, Medium, runs the engine's "small" model.
    if (!app->addModel(testModelsDir() + '/' + model, "ggml-small.bin") || !app->start(m_binary))
        return nullptr;
    if (app->waitForLine("[HotkeyManager] Registered hotkey: Alt+Space") < 0
        || app->waitForLine("[WhisperContext] Model loaded: ", 0, hangGuardMs) < 0) {
        qWarning().noquote() << app->lines().join('\n') << app->errors();
        return nullptr;
    }
    m_app = std::move(app);
    m_settings = settings;
    return m_app.get();
}

void DictationApp::stop()
{
    const std::unique_ptr<AppProcess> app = std::move(m_app);
    if (app)
        QVERIFY2(app->terminate(), qPrintable(app->lines().join('\n')));
}

void DictationApp::endRow()
{
    runToEnd("xdotool", {"keyup", "alt", "space", "ctrl", "v"});
    if (QTest::currentTestFailed())
        dropAfterFailure();
}

QString DictationApp::writeSpeech(const QString& folder)
{
    const QString speech = folder + QStringLiteral("/speech.wav");
    return runToEnd("espeak-ng", {"-w", speech, "Hello world, this is a dictation test."}) ? speech : QString();
}

void DictationApp::dropAfterFailure()
{
    if (!m_app)
        return;
    qWarning().noquote() << m_app->lines().join('\n');
    m_app.reset();
}
