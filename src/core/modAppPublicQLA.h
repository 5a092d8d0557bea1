#pragma once

// Utilities over the accounting company's data: its date format, account
// names and analysis rules, and one-line forms of address texts.

#include <QString>

namespace modAppPublic {

// "MM.dd.yy" (A), "yy.MM.dd" (S) or "dd.MM.yy" (anything else).
QString GetQLADateFormat();
// The name part (before the first ":") of the account's Name_Address, trimmed.
QString GetQLAAccountName(const QString& account);
// The nominal account's analysis rule, else the default rule of its class
// (possibly blank).
QString GetAnalysisRule(const QString& account);

} // namespace modAppPublic
