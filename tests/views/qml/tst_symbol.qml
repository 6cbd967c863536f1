import QtQuick
import QtTest
import Parlova

TestCase {
    name: "Symbol"

    function test_knownNameDrawsAGlyph() {
        verify(SymbolImage.fontFamily.length > 0)
        compare(SymbolImage.text("trash").length, 1)
    }
}
