#include "Platform.h"

#include "Linux/JsonFileUserDefaults.h"

UserDefaults* createStandardUserDefaults()
{
    return new JsonFileUserDefaults(JsonFileUserDefaults::standardFilePath());
}
