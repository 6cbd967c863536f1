#include "LinuxSystemSettings.h"

#include <QProcess>
#include <QStandardPaths>

#include <array>

namespace {

struct Page {
    QString desktop; // as XDG_CURRENT_DESKTOP names it
    QString program;
    QString microphonePage;
    QString accessibilityPage;
};

const std::array<Page, 2>& pages()
{
    // The microphone's page is the sound panel: the input device and its level are set there.
    static const std::array<Page, 2> table{{
        {QStringLiteral("GNOME"), QStringLiteral("gnome-control-center"), QStringLiteral("sound"),
         QStringLiteral("universal-access")},
        {QStringLiteral("KDE"), QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio"),
         QStringLiteral("kcm_access")},
    }};
    return table;
}

QString pageFor(const Page& page, const QString& anchor)
{
    if (anchor == SystemSettings::microphoneAnchor)
        return page.microphonePage;
    if (anchor == SystemSettings::accessibilityAnchor)
        return page.accessibilityPage;
    return {};
}

bool isCurrent(const Page& page, const QString& currentDesktop)
{
    // A colon-separated list, e.g. "ubuntu:GNOME".
    return currentDesktop.split(QLatin1Char(':')).contains(page.desktop, Qt::CaseInsensitive);
}

} // namespace

LinuxSystemSettings::LinuxSystemSettings()
    : LinuxSystemSettings(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                          [](const QString& name) { return QStandardPaths::findExecutable(name); })
{
}

LinuxSystemSettings::LinuxSystemSettings(const QString& currentDesktop, ExecutableFinder findExecutable)
    : m_currentDesktop(currentDesktop)
    , m_findExecutable(std::move(findExecutable))
{
}

void LinuxSystemSettings::openPrivacyPane(const QString& anchor)
{
    if (const auto found = command(anchor))
        QProcess::startDetached(found->program, found->arguments);
}

std::optional<LinuxSystemSettings::Command> LinuxSystemSettings::command(const QString& anchor) const
{
    QList<const Page*> candidates;
    for (const Page& page : pages())
        isCurrent(page, m_currentDesktop) ? candidates.prepend(&page) : candidates.append(&page);

    for (const Page* page : candidates) {
        const QString name = pageFor(*page, anchor);
        if (name.isEmpty())
            return std::nullopt;
        const QString path = m_findExecutable(page->program);
        if (!path.isEmpty())
            return Command{path, {name}};
    }
    return std::nullopt;
}
