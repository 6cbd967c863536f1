#pragma once

#include "Platform/StatusItem.h"

class QSystemTrayIcon;

// The status icon through the desktop's system tray (the freedesktop tray protocol, via Qt).
class LinuxStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit LinuxStatusItem(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void show() override;
    std::optional<QRect> geometry() const override;

private:
    QSystemTrayIcon* m_trayIcon;
};
