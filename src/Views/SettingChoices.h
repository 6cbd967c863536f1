#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The choices that the settings' pickers offer, in declaration order, for the views.
class SettingChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The recording modes' raw values: "Hold to Talk", "Toggle".
    Q_PROPERTY(QStringList recordingModes READ recordingModes CONSTANT)
    // One map per language: "value" (the raw value), "name" (its display name) and "hint"
    // (empty for a language without one).
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    explicit SettingChoices(QObject* parent = nullptr);

    static QStringList recordingModes();
    static QVariantList languages();
};
