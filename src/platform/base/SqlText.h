#pragma once

// The one quoting routine for text written into SQL statements and recordset
// filter strings: inner apostrophes doubled.

#include <QString>

namespace sqltext {

// The text for use inside a literal: every ' doubled.
QString Escape(const QString& text);
// The whole literal, apostrophes included.
QString Quote(const QString& text);

} // namespace sqltext
