#pragma once

#include <QObject>

// The desktop's light or dark appearance as the user chose it, followed while the app runs.
// Light unless the desktop asks for dark. Main thread only.
class Appearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isDark() const = 0;

signals:
    // isDark() now gives the other answer.
    void darkChanged();
};
