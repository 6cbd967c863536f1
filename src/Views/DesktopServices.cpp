#include "DesktopServices.h"

#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "Platform/SystemSettings.h"

namespace {
Pasteboard* pasteboardOverride = nullptr;
SystemSettings* settingsOverride = nullptr;
} // namespace

DesktopServices::DesktopServices(QObject* parent)
    : QObject(parent)
{
}

DesktopServices::~DesktopServices() = default;

void DesktopServices::copyText(const QString& text)
{
    pasteboard().setString(text);
}

void DesktopServices::openPrivacySettings(const QString& anchor)
{
    systemSettings().openPrivacyPane(anchor);
}

void DesktopServices::setPasteboard(Pasteboard* pasteboard)
{
    pasteboardOverride = pasteboard;
}

void DesktopServices::setSystemSettings(SystemSettings* settings)
{
    settingsOverride = settings;
}

Pasteboard& DesktopServices::pasteboard()
{
    if (pasteboardOverride)
        return *pasteboardOverride;
    if (!m_desktopPasteboard)
        m_desktopPasteboard = createPasteboard();
    return *m_desktopPasteboard;
}

SystemSettings& DesktopServices::systemSettings()
{
    if (settingsOverride)
        return *settingsOverride;
    if (!m_desktopSettings)
        m_desktopSettings = createSystemSettings();
    return *m_desktopSettings;
}
