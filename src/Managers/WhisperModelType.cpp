#include "WhisperModelType.h"

QString id(WhisperModelType type)
{
    switch (type) {
    case WhisperModelType::tiny: return QStringLiteral("tiny");
    case WhisperModelType::base: return QStringLiteral("base");
    case WhisperModelType::small: return QStringLiteral("small");
    case WhisperModelType::medium: return QStringLiteral("medium");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(WhisperModelType type)
{
    const QString name = id(type);
    return name.left(1).toUpper() + name.mid(1);
}
