#pragma once

#include "AppProcess.h"

#include <QString>

#include <memory>

// The real app, past its onboarding and with the scripted "Hello world." model as the default
// preset's model, for end-to-end dictations. It stays running for the test rows that share its
// settings; a row with other settings starts it anew.
class DictationApp {
public:
    explicit DictationApp(QString binary) : m_binary(std::move(binary)) {}

    // The app in this recording mode ("Hold to Talk" or "Toggle") and streaming setting, once its
    // hotkey is registered and its model loaded; null when it would not get there. The model is
    // one of the generated test models.
    AppProcess* with(const QString& recordingMode, bool realtime, const QString& model = QStringLiteral("hello-en.bin"));
    // Ends the app; a failure of the current test when it does not end cleanly.
    void stop();
    // After a failed row: shows what the app printed and leaves it, so that the next row starts afresh.
    void dropAfterFailure();
    // The end of every row: lets go of the keys a row may have left down (the hotkey's, and the
    // paste keys), and after a failure drops the app.
    void endRow();

    // Writes the speech that the dictations play into the virtual microphone into folder; its
    // path, or empty when it could not be written.
    static QString writeSpeech(const QString& folder);

private:
    QString m_binary;
    std::unique_ptr<AppProcess> m_app;
    QString m_settings;
};
