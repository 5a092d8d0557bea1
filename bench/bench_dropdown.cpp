// An open dropdown over 50,000 customers: the cost of one keystroke of the
// typed filter (filter the list view, rebind, redraw the list) against the
// same filter on the bare recordset.
#include "BenchMain.h"

#include "controls/binding/ZqDropdown.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QFrame>

using namespace ado;

namespace {

// Both benchmarks step through the same three filter texts over the same generated customers, one
// through an open dropdown and its drawn list, the other on the recordset alone. Each builds its
// recordset once, before its timed loop, so only filtering and what follows it are measured. The
// headlines report both times in milliseconds.
constexpr int Customers = 50000;

RecordsetPtr customers()
{
    static const char* words[] = {"North", "South", "Abbey", "Bright", "Castle", "Delta", "Eagle", "Field"};
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 10);
    rs->Fields().Append("Name", adVarChar, 60);
    rs->Fields().Append("Town", adVarChar, 40);
    rs->Open();
    for (int i = 0; i < Customers; ++i) {
        rs->AddNew();
        rs->Fields(0).setValue(QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')));
        // The divisors 1, 8 and 64 vary the three words independently: customer 10 is C000010,
        // "Abbey South Ltd 10", in town North. The combinations repeat after 512 rows, the number
        // keeps names distinct.
        rs->Fields(1).setValue(QStringLiteral("%1 %2 Ltd %3").arg(words[i % 8], words[(i / 8) % 8]).arg(i));
        rs->Fields(2).setValue(QString::fromLatin1(words[(i / 64) % 8]));
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

// Each text extends the one before, as in typing; after the third the cycle returns to the first
// and the filter widens again.
const QString Typed[] = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abb")};

void BM_DropdownTypedFilterKeystroke(benchmark::State& state)
{
    ZqDropdown dd;
    dd.resize(240, 22);
    dd.show();
    dd.setAllowFilter(true);
    dd.setRowSource(customers());
    dd.DropdownShow();
    int i = 0;
    for (auto _ : state) {
        dd.ApplyFilterText(Typed[i++ % 3]);
        benchmark::DoNotOptimize(dd.listWindow()->grab()); // the list drawn as the user sees it
    }
    dd.DropdownHide();
}
BENCHMARK(BM_DropdownTypedFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_BareRecordsetSameFilter(benchmark::State& state)
{
    RecordsetPtr rs = customers();
    int i = 0;
    for (auto _ : state) {
        const QString p = Typed[i++ % 3];
        // One arg call replaces all three markers, so "ab" gives Like '%ab%' on each column.
        rs->setFilter(QStringLiteral("Code Like '%1%' OR Name Like '%1%' OR Town Like '%1%'").arg(p));
        // Reading the count makes the filtered result used.
        benchmark::DoNotOptimize(rs->RecordCount());
    }
}
BENCHMARK(BM_BareRecordsetSameFilter)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("dropdown.keystroke_filter_redraw_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_DropdownTypedFilterKeystroke") * 1000.0;
});
LDX_HEADLINE("dropdown.bare_recordset_filter_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_BareRecordsetSameFilter") * 1000.0;
});

} // namespace
