import QtQuick
import Parlova

// A symbol image by name, drawn from the icon font (see SymbolImage).
Text {
    id: symbol

    property string name
    property real size: Theme.body

    text: SymbolImage.text(name)
    font.family: SymbolImage.fontFamily
    font.pixelSize: size
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
