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
// Part 0: the first line of the address; 1: the other lines joined by ", ";
// 2: every line joined by ", "; other parts: empty. The trimmed address is
// character-translated first. Without a line break, part 0 is the whole
// text and part 1 is empty.
QString AddressToOneLine(int part, const QString& address);

} // namespace modAppPublic
