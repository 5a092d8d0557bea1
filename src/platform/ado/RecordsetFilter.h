#pragma once

// The criteria texts of Filter and Find: comparisons (=, <>, <, >, <=, >=,
// Like with % or * at either end of the pattern), AND-groups joined by OR,
// parentheses, quoted texts with '' for a quote, numbers, #dates#, Null.
// Text compares ignoring case.

#include "platform/ado/RowStore.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace ado {

struct Criterion {
    enum Op { Eq, Ne, Lt, Le, Gt, Ge, Like };
    int col = -1;
    Op op = Eq;
    bool literalNull = false;
    QVariant literal;     // as written (text, number or date)
    // The literal converted for the field's kind.
    QString text;         // text fields and Like patterns (without wildcards)
    double number = 0;    // numeric fields
    int64_t raw = 0;      // Money fields (x 10,000), dates (ms)
    bool literalUsable = true; // false when the literal has no reading for the field
    bool anyStart = false, anyEnd = false; // Like wildcards
};

class CompiledFilter {
public:
    // Raises LdxError (3001, "Arguments are of the wrong type…") on a text that
    // does not parse or names an unknown field.
    static std::shared_ptr<const CompiledFilter> parse(QStringView text, const RowStore& store);
    bool matches(const RowStore& store, uint32_t row) const;
    // The single comparison of a Find criterion (null when the text has more).
    const Criterion* single() const;
    // The comparisons every row the filter takes passes: the only one, or
    // those standing alone in its top AND-group.
    std::vector<const Criterion*> required() const;

    struct Node {
        enum Kind { Leaf, And, Or } kind = Leaf;
        Criterion leaf;
        std::vector<Node> kids;
    };

private:
    Node m_root;
};

bool criterionMatches(const Criterion& c, const RowStore& store, uint32_t row);

// Sort text "a, [b] Desc": the columns and directions (SortKey); raises on unknown names.
std::vector<SortKey> parseSort(QStringView text, const RowStore& store);
// Stable sort of row numbers by the keys (Null first ascending, text ignoring case).
void sortRows(std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RowStore& store);
// Every row of the store sorted by the keys from row order, as sortRows gives
// it; kept in the store until a row appears, leaves or changes.
const std::vector<uint32_t>& sortedOrder(const RowStore& store, const std::vector<SortKey>& keys);
// Where row goes among rows in the order sortRows gives rows that start in
// row order (row order without keys): the first place whose row does not
// come before it.
size_t sortedPosition(const std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RowStore& store,
                      uint32_t row);

} // namespace ado
