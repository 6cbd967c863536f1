#include "TerminalWindowClasses.h"

#include <QSet>

namespace {
bool contains(const QSet<QString>& names, const QStringList& windowClass)
{
    for (const QString& name : windowClass) {
        if (names.contains(name.toLower()))
            return true;
    }
    return false;
}
} // namespace

bool isTerminalWindowClass(const QStringList& windowClass)
{
    // Terminals whose default paste keys are Ctrl+Shift+V.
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
    return contains(terminals, windowClass);
}

bool isTerminalWithoutPasteKeys(const QStringList& windowClass)
{
    static const QSet<QString> terminals{
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("rxvt"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt-unicode"),
    };
    return contains(terminals, windowClass);
}

bool isEmacsWindowClass(const QStringList& windowClass)
{
    static const QSet<QString> emacs{QStringLiteral("emacs")};
    return contains(emacs, windowClass);
}
