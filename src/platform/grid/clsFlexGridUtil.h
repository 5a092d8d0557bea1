#pragma once

#include <QString>

#include <functional>

class FlexGrid;
class QWidget;

// Grid helpers the control library offers its clients: columns arranged from
// a key list, header captions (given or looked up by language key), and a
// tooltip for cells too narrow for their text.
class clsFlexGridUtil {
public:
    // Moves the columns named in `columnList` to positions 0, 1, ... in that
    // order and hides every other column. A key that names no column raises
    // the grid's error.
    static void SetFGColumns(FlexGrid& fg, const QString& columnList, const QString& listSeparator = QStringLiteral(";"));
    // Item i of the list becomes the text of row 0, column i.
    static void SetFGColumnCaptions(FlexGrid& fg, const QString& columnCaptionList,
                                    const QString& listSeparator = QStringLiteral(";"));
    // As SetFGColumnCaptions with each item a language key; an unknown key gives an empty caption.
    static void SetFGColumnCaptionsLGS(FlexGrid& fg, const QString& lgsKeyList,
                                       const QString& listSeparator = QStringLiteral(";"));
    // Shows the cell's text as the grid's tooltip when it is wider than its
    // column (measured with `f`'s font); clears it over fixed cells.
    static void SetFGToolTip(const QWidget& f, FlexGrid& grid);

    // The language lookup of SetFGColumnCaptionsLGS (key -> text, empty when
    // unknown); the translation service installs it at start-up.
    using LanguageLookup = std::function<QString(const QString& key)>;
    static void setLanguageLookup(LanguageLookup lookup);
};
