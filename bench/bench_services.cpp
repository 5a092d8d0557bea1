// Shared services: the CSV reader against a plain getline split loop over
// the same 50 MB file; translation lookups in a small and a 5,000-key table.
#include "BenchMain.h"

#include "services/clsCSVFile.h"
#include "services/clsLanguage.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int CsvRecords = 500000;

// About 100 bytes per record, with a quoted field holding a comma and
// doubled quotes in every tenth record.
const std::string& csvPath()
{
    // The static is initialised on the first call, so the file is written once per process, and
    // later calls return the same path.
    static const std::string path = [] {
        const std::string p = ldxbench::scratchFolder() + "/bench.csv";
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < CsvRecords; ++i) {
            // Record 10 reads K10,Product description number 10,10.50,EUR,Warehouse 3,"Smith,
            // ""Jr""",2026-12-15,A,01234567890, which is nine fields when the quotes are honoured.
            out << 'K' << i << ",Product description number " << i % 977 << ',' << i % 13 << ".50,EUR,Warehouse "
                << i % 7;
            out << ((i % 10 == 0) ? ",\"Smith, \"\"Jr\"\"\"" : ",Smith and Sons Ltd");
            out << ",2026-12-15,A,01234567890\r\n";
        }
        return p;
    }();
    return path;
}

void BM_CsvReader(benchmark::State& state)
{
    const QString path = QString::fromStdString(csvPath());
    for (auto _ : state) {
        clsCSVFile csv;
        csv.OpenCSV(path, clsCSVFile::LockShared);
        // Summing the lengths makes the loop fetch each field, and DoNotOptimize keeps the sum
        // from being discarded.
        int64_t chars = 0;
        while (!csv.EOFCSV()) {
            const int n = csv.FieldsCount();
            for (int i = 0; i < n; ++i)
                chars += csv.Field(int16_t(i)).size();
            csv.MoveNext();
        }
        csv.CloseCSV();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_CsvReader)->Unit(benchmark::kMillisecond);

void BM_GetlineSplit(benchmark::State& state)
{
    for (auto _ : state) {
        // Binary mode, and getline drops only the \n, so the \r stays on the last field and is
        // counted.
        std::ifstream in(csvPath(), std::ios::binary);
        std::string line;
        std::vector<std::string> fields;
        int64_t chars = 0;
        while (std::getline(in, line)) {
            fields.clear();
            size_t start = 0;
            // Cuts at each comma without regard to quotes, so "Smith, ""Jr""" becomes two pieces
            // and every tenth record gives ten fields instead of nine. The character total is
            // therefore not comparable with the reader's.
            for (;;) {
                const size_t comma = line.find(',', start);
                if (comma == std::string::npos) {
                    // After a trailing comma start equals the line's length, which this
                    // constructor accepts and turns into an empty last field.
                    fields.emplace_back(line, start);
                    break;
                }
                fields.emplace_back(line, start, comma - start);
                start = comma + 1;
            }
            for (const auto& f : fields)
                chars += int64_t(f.size());
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(QString::fromStdString(csvPath())).size());
}
BENCHMARK(BM_GetlineSplit)->Unit(benchmark::kMillisecond);

// A language file of `keys` keys, looked up in a scattered order.
void BM_LanguageLookup(benchmark::State& state)
{
    const int keys = int(state.range(0));
    const std::string path = ldxbench::scratchFolder() + "/lang" + std::to_string(keys) + ".csv";
    {
        // The inner block closes the stream, and so flushes the file, before LanguageInitialise is
        // given its path.
        std::ofstream out(path, std::ios::binary);
        out << "Key,English,German\n";
        for (int i = 0; i < keys; ++i)
            out << "Key" << i << ",English text " << i << ",Deutscher Text " << i << "\n";
    }
    clsLanguage lang;
    lang.LanguageInitialise(langGerman, QString::fromStdString(path));
    std::vector<QString> ids;
    // The ids are built before timing. 7919 shares no factor with 50 or 5000, so 5000 keys give
    // 1000 different ids (Key0, Key2919, Key838), while 50 keys repeat after 50 (Key0, Key19,
    // Key38).
    for (int i = 0; i < 1000; ++i)
        ids.push_back(QStringLiteral("Key%1").arg(int((int64_t(i) * 7919) % keys)));
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lang.LGS(ids[n], QString(), tsColon));
        n = (n + 1) % ids.size();
    }
}
// The arguments become the /50 and /5000 suffixes by which the headlines below find these runs.
BENCHMARK(BM_LanguageLookup)->Arg(50)->Arg(5000);

LDX_HEADLINE("services.lgs_lookup_5000_keys", "ns", [](const ldxbench::Results& r) {
    return r.seconds("BM_LanguageLookup/5000") * 1e9;
});
// Near 1 when the lookup time does not grow with the table.
LDX_HEADLINE("services.lgs_5000_vs_50_keys", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_LanguageLookup/5000") / r.seconds("BM_LanguageLookup/50");
});

// Above 1 when the reader is slower than the plain split.
LDX_HEADLINE("services.csv_read_vs_getline", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_CsvReader") / r.seconds("BM_GetlineSplit");
});

} // namespace
