#pragma once

#include <QString>

// Folders the tests find their generated models and sources in.
inline QString testModelsDir() { return QStringLiteral(PARLOVA_TEST_MODELS_DIR); }
inline QString sourceDir() { return QStringLiteral(PARLOVA_SOURCE_DIR); }
