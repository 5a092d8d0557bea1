// ldx-db: makes the databases the program runs on.
//
//   ldx-db create   (--sqlite FILE | --postgresql CONNINFO)   schema and fixed rows
//   ldx-db demo     (--sqlite FILE | --postgresql CONNINFO)   the same plus the demo companies
//   ldx-db upgrade  (--sqlite FILE | --postgresql CONNINFO)   adds what a database of an earlier release lacks
//   ldx-db demo-secrets FILE   the signing secrets of the demo certificate, unless FILE exists
//   ldx-db alias NAME (--sqlite FILE | --postgresql CONNINFO) [--connections FILE]
//   ldx-db generate (--sqlite FILE | --postgresql CONNINFO) [--company C] [--products N]
//                   [--customers N] [--ledger-rows N] [--warehouses N] [--order-lines N] [--orders N]
//                   [--product-groups N] [--pick-groups M] [--accounts N]
//                   [--delivery-addresses N] [--buyers N] [--suppliers N] [--contacts N] [--po-buyers N]
//                   [--accounting-users N]
//                   [--price-bands N] [--prices-per-band N]
//                   [--purchase-orders N] [--credit-notes N] [--credit-note-lines N] [--ledger-end now|yesterday]

#include "DataGenerator.h"
#include "DemoCertificate.h"
#include "DemoLetterheads.h"
#include "DbTarget.h"
#include "HistoryGenerator.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/base/LdxError.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Printed to stdout for a help command, and to stderr after the message of a UsageError.
const char* const Usage =
    "usage:\n"
    "  ldx-db create   (--sqlite FILE | --postgresql CONNINFO)\n"
    "  ldx-db demo     (--sqlite FILE | --postgresql CONNINFO)\n"
    "  ldx-db upgrade  (--sqlite FILE | --postgresql CONNINFO)\n"
    "  ldx-db demo-secrets FILE\n"
    "  ldx-db alias NAME (--sqlite FILE | --postgresql CONNINFO) [--connections FILE]\n"
    "  ldx-db generate (--sqlite FILE | --postgresql CONNINFO) [--company C] [--products N]\n"
    "                  [--customers N] [--ledger-rows N] [--warehouses N] [--order-lines N] [--orders N]\n"
    "                  [--product-groups N] [--pick-groups M] [--accounts N]\n"
    "                  [--delivery-addresses N] [--buyers N] [--suppliers N] [--contacts N] [--po-buyers N]\n"
    "                  [--accounting-users N]\n"
    "                  [--price-bands N] [--prices-per-band N]\n"
    "                  [--purchase-orders N] [--credit-notes N] [--credit-note-lines N] [--ledger-end now|yesterday]\n"
    "CONNINFO is a libpq text such as \"host=localhost port=5432 dbname=ldx user=kvn\".\n";

// Signals a command line that cannot be used. It is a type of its own so that main() can print the
// usage and exit with 2, where an LdxError from the work itself prints its description alone and
// exits with 1.
struct UsageError {
    QString text;
};

// Hands out the command's arguments by removing what it reads, so whatever is left once a command
// has taken its options is unknown or given twice. run() relies on this: it takes first, then
// calls requireEmpty(), and does so before it opens a database.
class Arguments {
public:
    explicit Arguments(QStringList args) : m_args(std::move(args)) {}

    // The value of "--name VALUE", removed from the list.
    std::optional<QString> take(const QString& name)
    {
        // Finds the first occurrence; "--orders 5 --orders 9" yields 5 and leaves the second pair
        // for requireEmpty() to report.
        const qsizetype i = m_args.indexOf(name);
        if (i < 0)
            return std::nullopt;
        if (i + 1 >= m_args.size())
            throw UsageError{QStringLiteral("%1 needs a value.").arg(name)};
        const QString value = m_args[i + 1];
        m_args.remove(i, 2);
        return value;
    }
    qint64 takeNumber(const QString& name, qint64 fallback)
    {
        const auto text = take(name);
        if (!text)
            return fallback;
        bool ok = false;
        // Text such as "1e3", "2.5" or an empty value leaves ok false; zero passes the check
        // below, a negative number does not.
        const qint64 n = text->toLongLong(&ok);
        if (!ok || n < 0)
            throw UsageError{QStringLiteral("%1 needs a whole number, not \"%2\".").arg(name, *text)};
        return n;
    }
    DbTarget takeTarget()
    {
        const auto sqlite = take(QStringLiteral("--sqlite"));
        const auto pg = take(QStringLiteral("--postgresql"));
        // Equal flags mean that both options or neither were given, and a command works on exactly
        // one database.
        if (sqlite.has_value() == pg.has_value())
            throw UsageError{QStringLiteral("Give either --sqlite FILE or --postgresql CONNINFO.")};
        return sqlite ? DbTarget::sqlite(*sqlite) : DbTarget::postgresql(*pg);
    }
    void requireEmpty() const
    {
        if (!m_args.isEmpty())
            throw UsageError{QStringLiteral("Unexpected argument: %1").arg(m_args.front())};
    }
    QString takeFirst()
    {
        // The name or file has to be typed ahead of the options: "alias --sqlite f.db main" fails
        // here, as its first word starts with dashes.
        if (m_args.isEmpty() || m_args.front().startsWith(u"--"))
            throw UsageError{QStringLiteral("Missing argument.")};
        return m_args.takeFirst();
    }

private:
    QStringList m_args;
};

void say(const QString& text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); }

// Creates the database and builds it; on failure nothing is left behind.
void build(const DbTarget& target, bool demo)
{
    // Stands outside the try block: when this step fails, drop() is not run, so a database that
    // was there before is not removed by this call.
    target.createEmpty();
    try {
        // Declared inside the block, so on an exception this handle is destroyed before the
        // handler drops the database.
        auto connection = target.open();
        SchemaBuilder::createSchema(*connection);
        // The demo rows need the tables of createSchema(), and the trading history comes after the
        // companies loadDemo() brings in. Only company 001 gets a certificate and letterheads.
        if (demo) {
            SchemaBuilder::loadDemo(*connection);
            HistoryGenerator::writeDemo(*connection);
            DemoCertificate::add(*connection, QStringLiteral("001"));
            DemoLetterheads::add(*connection, QStringLiteral("001"));
        }
        connection->Close();
    } catch (...) {
        target.drop();
        // The cause goes on to main(), which prints it and sets the exit code.
        throw;
    }
    say(QStringLiteral("Created %1 with the schema%2.")
            .arg(target.describe(), demo ? QStringLiteral(" and the demo companies 001 and 002 with their trading history")
                                        : QString()));
}

// Carries out one command and returns 0; failures leave as exceptions for main() to turn into exit
// codes. The branches that work on a database or a file check their arguments in full before they
// act, so a typing error changes nothing.
int run(const QStringList& all)
{
    if (all.isEmpty())
        throw UsageError{QStringLiteral("No command given.")};
    const QString command = all.front();
    Arguments args(all.mid(1));
    if (command == u"create" || command == u"demo") {
        const DbTarget target = args.takeTarget();
        args.requireEmpty();
        build(target, command == u"demo");
    } else if (command == u"upgrade") {
        const DbTarget target = args.takeTarget();
        args.requireEmpty();
        // Comes before open(), so a missing database ends the command before upgradeSchema() runs.
        target.requireExisting();
        auto connection = target.open();
        const QStringList added = SchemaBuilder::upgradeSchema(*connection);
        connection->Close();
        say(added.isEmpty() ? QStringLiteral("%1 is up to date.").arg(target.describe())
                            : QStringLiteral("Upgraded %1: added %2.").arg(target.describe(), added.join(QStringLiteral(", "))));
    } else if (command == u"demo-secrets") {
        const QString file = args.takeFirst();
        args.requireEmpty();
        // A file that is already there makes writeSecretsFile() answer false, which still counts
        // as success: the exit code stays 0.
        say(DemoCertificate::writeSecretsFile(file) ? QStringLiteral("Wrote the demo signing secrets to %1.").arg(file)
                                                    : QStringLiteral("%1 exists and is kept.").arg(file));
    } else if (command == u"alias") {
        const QString name = args.takeFirst();
        const DbTarget target = args.takeTarget();
        const QString file = args.take(QStringLiteral("--connections")).value_or(ado::ConnectionsFile::defaultPath());
        args.requireEmpty();
        // Brackets, spaces at either end and an empty name are refused; "Main Site" passes, "
        // Main" does not.
        if (name.contains(u'[') || name.contains(u']') || name.trimmed() != name || name.isEmpty())
            throw UsageError{QStringLiteral("The alias \"%1\" must be a plain name.").arg(name)};
        // A PostgreSQL target is registered without this check, so its alias may be made ahead of
        // the database.
        if (target.kind == DbTarget::Kind::SQLite)
            target.requireExisting();
        ado::ConnectionsFile::registerAlias(target.dataSource(name), QFileInfo(file).absoluteFilePath());
        say(QStringLiteral("The alias %1 names %2 in %3.").arg(name, target.describe(), QFileInfo(file).absoluteFilePath()));
    } else if (command == u"generate") {
        const DbTarget target = args.takeTarget();
        // Starts with the built-in defaults; each is passed back in as the fallback, so an omitted
        // option keeps its value.
        GeneratorOptions o;
        o.company = args.take(QStringLiteral("--company")).value_or(o.company);
        o.products = int(args.takeNumber(QStringLiteral("--products"), o.products));
        o.customers = int(args.takeNumber(QStringLiteral("--customers"), o.customers));
        o.ledgerRows = args.takeNumber(QStringLiteral("--ledger-rows"), o.ledgerRows);
        o.warehouses = int(args.takeNumber(QStringLiteral("--warehouses"), o.warehouses));
        o.orderLines = args.takeNumber(QStringLiteral("--order-lines"), o.orderLines);
        o.orders = args.takeNumber(QStringLiteral("--orders"), o.orders);
        o.productGroups = int(args.takeNumber(QStringLiteral("--product-groups"), o.productGroups));
        o.pickGroups = int(args.takeNumber(QStringLiteral("--pick-groups"), o.pickGroups));
        o.deliveryAddresses = int(args.takeNumber(QStringLiteral("--delivery-addresses"), o.deliveryAddresses));
        o.buyers = int(args.takeNumber(QStringLiteral("--buyers"), o.buyers));
        o.suppliers = int(args.takeNumber(QStringLiteral("--suppliers"), o.suppliers));
        o.contacts = int(args.takeNumber(QStringLiteral("--contacts"), o.contacts));
        o.poBuyers = int(args.takeNumber(QStringLiteral("--po-buyers"), o.poBuyers));
        o.accounts = int(args.takeNumber(QStringLiteral("--accounts"), o.accounts));
        o.accountingUsers = int(args.takeNumber(QStringLiteral("--accounting-users"), o.accountingUsers));
        o.priceBands = int(args.takeNumber(QStringLiteral("--price-bands"), o.priceBands));
        o.pricesPerBand = int(args.takeNumber(QStringLiteral("--prices-per-band"), o.pricesPerBand));
        o.purchaseOrders = args.takeNumber(QStringLiteral("--purchase-orders"), o.purchaseOrders);
        o.creditNotes = int(args.takeNumber(QStringLiteral("--credit-notes"), o.creditNotes));
        o.creditNoteLines = int(args.takeNumber(QStringLiteral("--credit-note-lines"), o.creditNoteLines));
        if (const auto ledgerEnd = args.take(QStringLiteral("--ledger-end"))) {
            if (*ledgerEnd == u"yesterday")
                o.end = QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(-60);
            else if (*ledgerEnd != u"now")
                throw UsageError{QStringLiteral("--ledger-end needs now or yesterday, not \"%1\".").arg(*ledgerEnd)};
        }
        args.requireEmpty();
        target.requireExisting();
        auto connection = target.open();
        const GeneratorResult r = DataGenerator::generate(*connection, o);
        connection->Close();
        say(QStringLiteral("Generated company %1 in %2: %3 rows, %4 of them ledger rows, in %5 s (%6 ledger rows/s).")
                .arg(o.company, target.describe())
                .arg(r.rows)
                .arg(r.ledgerRows)
                .arg(r.seconds, 0, 'f', 2)
                .arg(qint64(r.ledgerRowsPerSecond)));
        // The second line appears when order lines or purchase orders were asked for. Its rate
        // counts the rows of the whole run, 5000 rows in 2.5 s giving 2000, and is 0 when no time
        // was measured.
        if (o.orderLines > 0 || o.purchaseOrders > 0)
            say(QStringLiteral("The history holds %1 order lines, %2 credit notes and %3 purchase orders; %4 rows/s in all.")
                    .arg(r.orderLines)
                    .arg(r.creditNotes)
                    .arg(r.purchaseOrders)
                    .arg(qint64(r.seconds > 0 ? r.rows / r.seconds : 0)));
    } else if (command == u"--help" || command == u"-h" || command == u"help") {
        // Asking for help is a success: the text goes to stdout and the exit code is 0.
        std::fputs(Usage, stdout);
    } else {
        throw UsageError{QStringLiteral("Unknown command \"%1\".").arg(command)};
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, so that local times taken from then on use it; the
    // leading colon tells the C library to read the zone from the file named after it. A TZ the
    // user has set is kept.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The demo letterheads are drawn with fonts: a window system is needed, none shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Read after QGuiApplication has taken out the options Qt handles itself, such as -platform;
    // the program name is then removed, leaving the command in front.
    QStringList args = app.arguments();
    args.removeFirst();
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "ldx-db: %s\n%s", e.text.toLocal8Bit().constData(), Usage);
        return 2;
    } catch (const LdxError& e) {
        std::fprintf(stderr, "ldx-db: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
}
