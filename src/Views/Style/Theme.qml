pragma Singleton
import QtQuick
import Parlova.Desktop

// The views' look in one place: semantic colours that follow the desktop's light or dark
// appearance, and the type, symbol, spacing and radius scales. Views name a role by what it is
// for (Theme.secondaryText, Theme.destructive), never a colour or a size of their own.
QtObject {
    id: theme

    // The desktop asks for dark (the freedesktop appearance setting); light otherwise.
    readonly property bool dark: DesktopAppearance.dark

    function pick(light, dark) { return theme.dark ? dark : light }

    // The colour with another opacity, for tinted fills and badges (e.g. the accent at 0.1
    // behind a selected row).
    function tint(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }

    // A neutral overlay of the given opacity: black over light backgrounds, white over dark ones.
    // For hover and pressed fills, faint boxes and outlines.
    function overlay(alpha) { return theme.dark ? Qt.rgba(1, 1, 1, alpha) : Qt.rgba(0, 0, 0, alpha) }

    // --- Text
    readonly property color text: pick("#1d1d1f", Qt.rgba(1, 1, 1, 0.85))
    readonly property color secondaryText: pick("#6e6e73", Qt.rgba(1, 1, 1, 0.55))
    readonly property color tertiaryText: pick("#aeaeb2", Qt.rgba(1, 1, 1, 0.25))
    // Disabled controls' titles and entries that cannot be chosen.
    readonly property color disabledText: pick("#a1a1a6", Qt.rgba(1, 1, 1, 0.25))
    // Titles and symbols on the accent colour (prominent buttons, selected cards).
    readonly property color textOnAccent: "#ffffff"

    // --- Tints
    readonly property color accent: pick("#007aff", "#0a84ff")
    readonly property color accentPressed: pick("#0062cc", "#0070e0")
    readonly property color success: pick("#34c759", "#30d158")
    readonly property color warning: pick("#ff9500", "#ff9f0a")
    readonly property color destructive: pick("#ff3b30", "#ff453a")
    readonly property color destructivePressed: pick("#c4302b", "#d63a31")
    // Further tints the views use by name: the Large preset, ratings, the gradients.
    readonly property color purple: pick("#af52de", "#bf5af2")
    readonly property color pink: pick("#ff2d55", "#ff375f")
    readonly property color yellow: pick("#ffcc00", "#ffd60a")
    readonly property color gray: "#8e8e93"

    // --- Backgrounds
    // The settings window.
    readonly property color windowBackground: pick("#ececec", "#323232")
    // The panel under the status icon and the onboarding window.
    readonly property color panelBackground: pick("#f5f5f7", "#282828")
    // The boxes of a grouped form.
    readonly property color groupedBackground: pick("#ffffff", "#3c3c3c")
    // Pop-up menus.
    readonly property color menuBackground: pick("#fbfbfd", "#2c2c2e")
    // The grey that faint boxes and menu buttons are filled with, at a low opacity (see tint()).
    readonly property color secondaryFill: pick(Qt.rgba(0.431, 0.431, 0.451, 1), "#ffffff")
    readonly property color separator: overlay(0.1)
    // Outlines of buttons, menus and the panel.
    readonly property color border: overlay(0.15)

    // --- Controls
    // The face of a bordered button or a segment that is not selected.
    readonly property color controlBackground: pick("#ffffff", "#5a5a5e")
    readonly property color controlPressed: pick("#e5e5ea", "#6e6e72")
    // The inside of a text field.
    readonly property color fieldBackground: pick("#ffffff", "#1e1e1e")
    // A switch that is off, and the empty part of a progress bar.
    readonly property color switchTrack: pick("#d1d1d6", "#48484a")
    readonly property color switchKnob: pick("#ffffff", "#e5e5ea")

    // --- The recording pill: a dark floating panel in either appearance, over whatever the
    // desktop shows below it.
    readonly property color hudBackground: Qt.rgba(0.16, 0.16, 0.18, 0.82)
    readonly property color hudBorder: Qt.rgba(1, 1, 1, 0.15)
    readonly property color hudText: "#ffffff"
    readonly property color hudSecondaryText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color hudAccent: "#0a84ff"

    // --- Type scale (pixel sizes)
    readonly property int caption2: 10
    readonly property int caption: 11
    readonly property int callout: 12
    readonly property int body: 13
    readonly property int headline: 13
    readonly property int title3: 15
    readonly property int title2: 17
    readonly property int title: 22
    readonly property int largeTitle: 26
    // The label of a large control (the onboarding hotkey field).
    readonly property int largeControl: 18

    // --- Symbol sizes beyond the type scale (a symbol in a text's style takes that text's size)
    readonly property int symbolTiny: 8
    readonly property int symbolSmall: 14
    readonly property int symbolMedium: 16
    readonly property int symbolLarge: 18
    readonly property int symbolExtraLarge: 20
    readonly property int symbolEmptyState: 26
    readonly property int symbolEmptyStateLarge: 40
    // The large symbols that open the onboarding steps.
    readonly property int symbolHeroSmall: 50
    readonly property int symbolHero: 60
    readonly property int symbolHeroLarge: 80

    // --- Spacing steps
    readonly property int spacing2: 2
    readonly property int spacing4: 4
    readonly property int spacing6: 6
    readonly property int spacing8: 8
    readonly property int spacing12: 12
    readonly property int spacing16: 16
    readonly property int spacing20: 20
    readonly property int spacing24: 24

    // --- Corner radii
    readonly property int radiusSmall: 4
    readonly property int radiusButton: 5
    readonly property int radiusControl: 6
    readonly property int radiusBox: 8
    readonly property int radiusLarge: 10
    readonly property int radiusCard: 12
}
