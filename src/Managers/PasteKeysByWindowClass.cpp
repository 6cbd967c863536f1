#include "PasteKeysByWindowClass.h"

#include <QRegularExpression>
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
    // Emacs takes its class from the name it was started by, its first letter in capitals:
    // "Emacs", a versioned one ("Emacs-29", "Emacs29", "Emacs-29.1"), and either of them with the
    // name of a build after a dash, which each distribution chooses as it likes and which may
    // itself hold dashes and plus signs ("Emacs-gtk", "Emacs-lucid", "Emacs-pgtk", Debian's older
    // "Emacs23-x", Fedora's "Emacs-gtk+x11", "Emacs-snapshot"). A class that merely begins with
    // those letters ("Emacsnotes") is another application's. A frame of an Emacs server has the
    // class of the server's binary. The instance is whatever -name gave, and so tells nothing:
    // other applications may be named "emacs" by their own -name.
    static const QRegularExpression emacs(QStringLiteral("^emacs(-?[0-9]+(\\.[0-9]+)*)?(-.+)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return emacs.match(windowClass.value(1)).hasMatch();
}
