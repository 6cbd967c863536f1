#include "AtspiRoleNames.h"

#include <QHash>

// AT-SPI role (untranslated name)        role name
// text, single-line or without state      AXTextField
// text, multi-line                        AXTextArea
// document text, terminal                 AXTextArea
// combo box                               AXComboBox
// label, static                           AXStaticText
// push button, toggle button              AXButton
// check box                               AXCheckBox
// radio button                            AXRadioButton
// menu item                               AXMenuItem
// list, list box                          AXList
// frame, window, dialog                   AXWindow
// anything else                           AXUnknown
QString roleNameForAtspiRole(const QString& atspiRoleName, bool multiLine)
{
    static const QHash<QString, QString> table{
        {"entry", "AXTextField"},
        {"password text", "AXTextField"},
        {"document text", "AXTextArea"},
        {"terminal", "AXTextArea"},
        {"combo box", "AXComboBox"},
        {"label", "AXStaticText"},
        {"static", "AXStaticText"},
        {"push button", "AXButton"},
        {"toggle button", "AXButton"},
        {"check box", "AXCheckBox"},
        {"radio button", "AXRadioButton"},
        {"menu item", "AXMenuItem"},
        {"list", "AXList"},
        {"list box", "AXList"},
        {"frame", "AXWindow"},
        {"window", "AXWindow"},
        {"dialog", "AXWindow"},
    };
    if (atspiRoleName == QLatin1String("text"))
        return multiLine ? QStringLiteral("AXTextArea") : QStringLiteral("AXTextField");
    return table.value(atspiRoleName, QStringLiteral("AXUnknown"));
}
