#pragma once

#include <QString>

// Posts a desktop notification without sound. Fire and forget: never blocks, reports nothing.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;

    virtual void deliver(const QString& title, const QString& informativeText) = 0;
};
