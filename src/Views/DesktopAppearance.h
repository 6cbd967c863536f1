#pragma once

#include <QObject>
#include <QPointer>

class Appearance;

// The desktop's appearance for the views: the Theme singleton binds to it. The desktop's
// appearance is made with the first instance and followed while the app runs.
// QML: import Parlova.Desktop; DesktopAppearance.dark (one instance per engine). Main thread only.
class DesktopAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

public:
    explicit DesktopAppearance(QObject* parent = nullptr);
    ~DesktopAppearance() override;

    bool isDark() const;

    // Installs the appearance that every instance follows in place of the desktop's (tests
    // install a fake or a portal on a bus of their own); not owned. Null restores the desktop's.
    // Instances made before follow the new one at once.
    static void setShared(Appearance* appearance);

signals:
    void darkChanged();

private:
    void follow(Appearance* appearance);

    QPointer<Appearance> m_followed;
    bool m_dark = false;
};
