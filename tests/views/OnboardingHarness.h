#pragma once

// A fixture for the onboarding views: a real AppState over an in-memory store and a model service
// over a temporary models folder that downloads from a loopback server, the shared hotkey service
// over a fake desktop hotkey, fake permission services, and one onboarding view in an offscreen
// window.
#include "Core/AppState.h"
#include "LoopbackHttpServer.h"
#include "Managers/HotkeyManager.h"
#include "Models/ModelCatalog.h"
#include "Platform/Fake/FakeAccessibility.h"
#include "Platform/Fake/FakeGlobalHotkey.h"
#include "Platform/Fake/FakeMicrophoneAuthorization.h"
#include "Platform/Fake/MemoryUserDefaults.h"
#include "TestModelFiles.h"
#include "ViewHarness.h"
#include "Views/OnboardingPermissions.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class OnboardingHarness : public ViewHarness {
public:
    static inline const QString repositoryPath = QStringLiteral("/models/");
    // The model behind the Medium preset unless the user assigned another.
    static inline const QString mediumModelId = QStringLiteral("small-q8_0");

    OnboardingHarness()
    {
        UserDefaults::setStandard(&defaults);
        hotkeys = std::make_unique<HotkeyManager>(std::make_unique<FakeGlobalHotkey>());
        HotkeyManager::setShared(hotkeys.get());
        accessibility.trusted = false;
        OnboardingPermissions::setServices(&microphone, &accessibility);
        auto* manager = new WhisperManager(modelsDir(), QUrl(server.baseUrl().toString() + repositoryPath.mid(1)));
        manager->setFileExpectations(anyModelFile);
        appState = std::make_unique<AppState>(defaults, manager);
    }

    ~OnboardingHarness()
    {
        close();
        appState.reset();
        OnboardingPermissions::setServices(nullptr, nullptr);
        HotkeyManager::setShared(nullptr);
        hotkeys.reset();
        UserDefaults::setStandard(nullptr);
    }

    QString modelsDir() const { return tempDir.filePath(QStringLiteral("Models")); }
    static QString fileName(const QString& modelId) { return ModelCatalog::model(modelId)->fileName; }
    QString modelFile(const QString& modelId) const { return modelsDir() + QLatin1Char('/') + fileName(modelId); }

    void serve(const QString& modelId, const LoopbackHttpServer::Response& response)
    {
        server.setResponse(repositoryPath + fileName(modelId), response);
    }
    int requests(const QString& modelId) const { return server.requestCount(repositoryPath + fileName(modelId)); }

    // A body that takes about `seconds` to arrive.
    static LoopbackHttpServer::Response slowBody(double seconds, qint64 size = 256 * 1024)
    {
        LoopbackHttpServer::Response response;
        response.body = ggmlBody(size);
        response.chunkSize = 8 * 1024;
        response.chunkDelayMs = int(seconds * 1000 / (size / response.chunkSize));
        return response;
    }

    // Shows the view of Views/Onboarding/<name>.qml, created with this state.
    QQuickItem* show(const QString& name)
    {
        return ViewHarness::show(QStringLiteral("Views/Onboarding/%1.qml").arg(name), appState.get(), {500, 580});
    }

    int currentStep() const { return root()->property("currentStep").toInt(); }

    QTemporaryDir tempDir;
    MemoryUserDefaults defaults;
    LoopbackHttpServer server;
    std::unique_ptr<HotkeyManager> hotkeys;
    FakeMicrophoneAuthorization microphone;
    FakeAccessibility accessibility;
    std::unique_ptr<AppState> appState;
};
