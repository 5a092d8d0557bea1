#pragma once

// The grid's own rows, columns and cell styles: for the grid's units only.

#include "platform/grid/FlexGrid.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

struct FlexGrid::CellStyle {
    QColor back, fore, borderColor;
    int alignment = -1;
    QString fontName;
    double fontSize = 0;
    signed char bold = -1, italic = -1, underline = -1, strike = -1;
    unsigned char borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
    QPixmap picture;
    QVariant data;
};

struct FlexGrid::RowAttr {
    QHash<int, CellStyle> styles;
    QVariant data;
    int height = -1;
    short outlineLevel = 0;
    bool hidden = false, subtotal = false, collapsed = false, merge = false;
    bool isDefault() const;
};

struct FlexGrid::Row {
    QStringList cells;
    RowAttr attr;
};

struct FlexGrid::Column {
    QString key, format, comboList;
    QStringList comboCodes, comboTexts; // "#code;text" items
    QStringList comboRows;              // the same as the editor's list shows them (tab columns)
    QStringList comboItems;             // plain items
    QHash<QString, QString> codeNames;  // setColCodeNames: code -> text
    bool checkBox = false;
    bool comboButton = false;           // "..." list: a cell button
    int alignment = AlignGeneral, dataType = 8, sort = 0, field = -1, width = -1;
    int pendingFit = -1; // extra space of a fit left until the hidden column is shown or read
    bool hidden = false, merge = false;
};
