#include "SystemSettings.h"

SystemSettings::~SystemSettings() = default;
