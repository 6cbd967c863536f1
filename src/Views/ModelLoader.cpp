#include "ModelLoader.h"

#include "Managers/WhisperManager.h"

ModelLoader::ModelLoader(QObject* parent) : QObject(parent) { }

void ModelLoader::load(WhisperManager* manager, const QString& modelId)
{
    if (!manager)
        return;
    // The failure stays in the dropped future; nothing waits for it.
    manager->loadModel(modelId).onFailed([] { });
}
