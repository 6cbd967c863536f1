// Qt Quick Test over the QML views. Each test file gets `testAppState`, a real AppState over an
// in-memory store, and `SymbolImage` from the Parlova module.
#include "Core/AppState.h"
#include "Platform/Fake/MemoryUserDefaults.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(ParlovaPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // A fresh state per test file, so that the files do not see each other's settings.
        m_defaults = std::make_unique<MemoryUserDefaults>();
        m_appState = std::make_unique<AppState>(*m_defaults);
        engine->rootContext()->setContextProperty(QStringLiteral("testAppState"), m_appState.get());
    }

private:
    std::unique_ptr<MemoryUserDefaults> m_defaults;
    std::unique_ptr<AppState> m_appState;
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)

#include "tst_qml.moc"
