#pragma once

#include "Platform/SystemSettings.h"

#include <QStringList>

// A settings application for tests: remembers each anchor it was asked to open.
class FakeSystemSettings : public SystemSettings {
public:
    void openPrivacyPane(const QString& anchor) override { m_openedAnchors.append(anchor); }

    const QStringList& openedAnchors() const { return m_openedAnchors; }

private:
    QStringList m_openedAnchors;
};
