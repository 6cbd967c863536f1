#include "TerminalWindowClasses.h"

#include <QSet>

bool isTerminalWindowClass(const QStringList& windowClass)
{
    // Terminals whose default paste keys are Ctrl+Shift+V. Those that paste with other keys
    // (xterm, rxvt) are not listed: Ctrl+Shift+V reaches their shell as Ctrl+V.
    static const QSet<QString> terminals{
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("terminator"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminology"),
        QStringLiteral("sakura"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("cool-retro-term"),
    };
    for (const QString& name : windowClass) {
        if (terminals.contains(name.toLower()))
            return true;
    }
    return false;
}
