// Parlova: dictation into any text field of the desktop.
#include "AppDelegate.h"
#include "Core/AppState.h"
#include "Core/SerialExecutor.h"
#include "Core/Recognizer.h"
#include "ParlovaApp.h"
#include "Platform/InstanceGuard.h"
#include "Platform/Platform.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifier.h"

#include <QApplication>
#include <QQuickStyle>
#include <QString>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

namespace {

int run(int argc, char* argv[])
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        const QString reason = desktopUnavailableReason();
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "Parlova needs an X11 desktop: %s.\n", qPrintable(reason));
            return 1;
        }
    }

    QApplication app(argc, argv);
    // The views are drawn for the plain style, whatever the desktop's theme.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication::setApplicationName(QStringLiteral("Parlova"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOVA_VERSION));

    // One app per user and display: a second start hands over to the running one and ends here,
    // before it reads or writes any of the user's files.
    std::unique_ptr<InstanceGuard> instance = createInstanceGuard();
    if (!instance->acquire())
        return 0;

    // Settings that cannot be written (a full disk) are held while the app runs; the user is told
    // once, before the app state first writes.
    const std::shared_ptr<UserNotifier> saveFailureNotifier = createUserNotifier();
    UserDefaults::standard().setSaveFailureHandler([saveFailureNotifier](const QString& reason) {
        saveFailureNotifier->deliver(
            QStringLiteral("Parlova"),
            QStringLiteral("Your settings and history could not be saved: %1. Parlova keeps them while it runs "
                           "and saves them with the next change it can write.")
                .arg(reason));
    });

    int status = 0;
    {
        AppDelegate delegate;
        ParlovaApp scenes(delegate.appState());

        // Quit in the panel, SIGINT and SIGTERM all end the app the same way, once.
        bool terminating = false;
        const auto terminate = [&] {
            if (terminating)
                return;
            terminating = true;
            if (delegate.applicationShouldTerminate())
                QCoreApplication::quit();
        };
        QObject::connect(&scenes, &ParlovaApp::terminateRequested, &app, terminate);
        TerminationSignals* termination = createTerminationSignals(&app);
        QObject::connect(termination, &TerminationSignals::terminationRequested, &app, terminate);
        QObject::connect(instance.get(), &InstanceGuard::showRequested, &scenes, &ParlovaApp::showItself);

        scenes.launch();
        delegate.applicationDidFinishLaunching();
        status = app.exec();
        delegate.applicationWillTerminate();
    }
    UserDefaults::standard().setSaveFailureHandler({});
    // The icon, the hotkey and the store are let go: a new start may run from here on.
    instance.reset();
    // A transcription still running at quit holds its engine on the engine's own thread: cut it
    // short and let the thread end before the process takes down what it computes with.
    Recognizer::abandonAll();
    SerialExecutor::waitForAllWorkers(std::chrono::seconds(5));
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    const int status = run(argc, argv);
    // Everything of the app has ended and its files are written. The process ends here, without
    // the libraries' own teardown: there Qt Multimedia disconnects from the sound server while the
    // connection's thread still runs, and the process aborts now and then on its way out.
    std::fflush(nullptr);
    std::_Exit(status);
}
