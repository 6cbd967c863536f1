#include "Platform.h"

#include "Linux/JsonFileUserDefaults.h"
#include "Linux/LinuxSoftwareUpdater.h"
#include "Linux/LinuxStatusItem.h"
#include "Linux/LinuxWindowSystem.h"

UserDefaults* createStandardUserDefaults()
{
    return new JsonFileUserDefaults(JsonFileUserDefaults::standardFilePath());
}

WindowSystem* createWindowSystem()
{
    return new LinuxWindowSystem;
}

StatusItem* createStatusItem(QObject* parent)
{
    return new LinuxStatusItem(parent);
}

SoftwareUpdater* createSoftwareUpdater()
{
    return new LinuxSoftwareUpdater;
}
