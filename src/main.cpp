// Parlova: dictation into any text field of the desktop.
#include "Core/AppState.h"
#include "ParlovaApp.h"
#include "Platform/Platform.h"
#include "Platform/TerminationSignals.h"

#include <QApplication>
#include <QQuickStyle>
#include <QString>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

int main(int argc, char* argv[])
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
    // An accessory app: no main window, so closing the last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    AppState appState;
    ParlovaApp scenes(appState);
    QObject::connect(&scenes, &ParlovaApp::terminateRequested, &app, &QCoreApplication::quit);
    TerminationSignals* termination = createTerminationSignals(&app);
    QObject::connect(termination, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    scenes.launch();
    return app.exec();
}
