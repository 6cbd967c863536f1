#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QIcon;

// The app's icon in the desktop's status area (the system tray). Main thread only.
class StatusItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void show() = 0;
    // Where the icon sits on screen (global, logical pixels); none when the tray host tells nothing.
    virtual std::optional<QRect> geometry() const = 0;

signals:
    // The user clicked the icon.
    void activated();
};
