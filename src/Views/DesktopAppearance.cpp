#include "DesktopAppearance.h"

#include "Platform/Appearance.h"
#include "Platform/Platform.h"

#include <QCoreApplication>
#include <QList>
#include <QUrl>
#include <QtQml/qqml.h>

// The module's type registration, generated with the module.
void qml_register_types_Parlova();

namespace {
Appearance* sharedAppearance = nullptr;
// The desktop's own, made on first use and kept with the application object: every engine's
// instance follows the same one.
QPointer<Appearance>& desktopAppearance()
{
    static QPointer<Appearance> appearance;
    return appearance;
}
QList<DesktopAppearance*>& instances()
{
    static QList<DesktopAppearance*> list;
    return list;
}
Appearance* currentAppearance()
{
    if (sharedAppearance)
        return sharedAppearance;
    QPointer<Appearance>& desktop = desktopAppearance();
    if (!desktop) {
        desktop = createAppearance().release();
        desktop->setParent(QCoreApplication::instance());
    }
    return desktop;
}

// The Theme singleton, for every engine: the views load their files straight from the module's
// resources, where no engine looks for the module's qmldir that declares it. Theme itself finds
// the appearance under a name of its own, so that it need not import the module it belongs to.
void registerTheme()
{
    // The module's own types first: once the module has a type, an import no longer registers the rest.
    qml_register_types_Parlova();
    qmlRegisterSingletonType<DesktopAppearance>("Parlova.Desktop", 1, 0, "DesktopAppearance",
                                                [](QQmlEngine*, QJSEngine*) { return new DesktopAppearance; });
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Parlova/Views/Style/Theme.qml")), "Parlova", 1, 0, "Theme");
}
}

Q_COREAPP_STARTUP_FUNCTION(registerTheme)

DesktopAppearance::DesktopAppearance(QObject* parent)
    : QObject(parent)
{
    instances().append(this);
    follow(currentAppearance());
}

DesktopAppearance::~DesktopAppearance()
{
    instances().removeAll(this);
}

bool DesktopAppearance::isDark() const
{
    return m_dark;
}

void DesktopAppearance::setShared(Appearance* appearance)
{
    sharedAppearance = appearance;
    if (instances().isEmpty())
        return;
    Appearance* current = currentAppearance();
    for (DesktopAppearance* instance : instances())
        instance->follow(current);
}

void DesktopAppearance::follow(Appearance* appearance)
{
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = appearance;
    const auto update = [this] {
        const bool dark = m_followed && m_followed->isDark();
        if (m_dark == dark)
            return;
        m_dark = dark;
        emit darkChanged();
    };
    if (appearance)
        connect(appearance, &Appearance::darkChanged, this, update);
    update();
}
