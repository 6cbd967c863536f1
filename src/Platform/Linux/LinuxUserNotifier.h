#pragma once

#include "Platform/UserNotifier.h"

// Posts notifications to the desktop's notification service (org.freedesktop.Notifications on the
// session bus) without waiting for its answer.
class LinuxUserNotifier : public UserNotifier {
public:
    void deliver(const QString& title, const QString& informativeText) override;
};
