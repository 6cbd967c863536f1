import QtQuick
import QtQuick.Controls
import Parlova

// A plain button that shows one symbol and a tool tip.
AbstractButton {
    id: button

    property string symbol
    property color symbolColor: Theme.text
    property real symbolSize: Theme.title3
    property string helpText

    implicitWidth: 20
    implicitHeight: 20
    hoverEnabled: true
    opacity: pressed ? 0.6 : 1

    ToolTip.visible: hovered && helpText.length > 0
    ToolTip.delay: 600
    ToolTip.text: helpText

    contentItem: Symbol {
        name: button.symbol
        size: button.symbolSize
        color: button.symbolColor
    }
}
