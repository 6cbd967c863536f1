#pragma once

#include "Managers/WhisperManager.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Starts a model load for a view that does not wait for it. QML: ModelLoader.load(manager, "base").
class ModelLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ModelLoader(QObject* parent = nullptr);

    // Asks the model service to load the model and drops the outcome: a failed load changes nothing
    // the view shows, and a successful one moves the service's selectedModelId. Every call starts
    // another load.
    Q_INVOKABLE static void load(WhisperManager* manager, const QString& modelId);
};
