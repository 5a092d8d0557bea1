/*
 * Checks three lookups used when the program starts: options on the command line, the server name
 * in the shared connection's string, and a visible window by its object name. The first two read
 * state kept outside the test, set through SetCommandLine and SetSharedConnection, so those tests
 * reset it at their end.
 */
#include "core/modAppPublic.h"
#include "platform/ado/Connection.h"
#include "services/modDatabase.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace modAppPublic;

namespace {

struct CommandLineCase {
    const char* commandLine;
    const char* name;
    const char* defaultValue;
    const char* expected;
};

// A name must match as a whole, but its letter case and surrounding blanks do not count, so /User
// passes over /User_Type and finds AB. A missing option, or one with no value after it, gives the
// default; an empty or blank name gives an empty string instead.
TEST(StartupCommandLine, OptionsAreFoundByNameWithTheirValue)
{
    const CommandLineCase cases[] = {
        {"/OracleAlias DEMO /Company 001 /User AB /User_Type XU", "/User", "", "AB"},
        {"/OracleAlias DEMO /Company 001 /User AB /User_Type XU", "/User_Type", "3", "XU"},
        {"/User_Type XU /User AB", "/User", "", "AB"},
        {"/company 001 /user adm", "/Company", "", "001"},
        {"/Company 001", "  /COMPANY  ", "", "001"},
        {"/Company   001   /User ADM", "/Company", "", "001"},
        {"/Company 001", "/Language", "0", "0"},
        {"/Company 001 /User", "/User", "none", "none"},
        {"/Company 001 /User_Type", "/User_Type", "3", "3"},
        {"/Company 001", "", "x", ""},
        {"/Company 001", "   ", "x", ""},
        {"", "/Company", "dflt", "dflt"},
        {"/OracleAlias Provider=SQLOLEDB;Data_Source=srv; /Company 002", "/OracleAlias", "",
         "Provider=SQLOLEDB;Data_Source=srv;"},
    };
    for (const auto& c : cases) {
        SetCommandLine(QLatin1String(c.commandLine));
        EXPECT_EQ(GetCommandLineArg(QLatin1String(c.name), QLatin1String(c.defaultValue)), QLatin1String(c.expected))
            << c.commandLine << " / " << c.name;
    }
    ResetCommandLine();
}

TEST(StartupServerName, DataSourceOrHostOfTheConnectString)
{
    const struct {
        const char* connectString;
        const char* expected;
    } cases[] = {
        {"Provider=MSDAORA;Data Source=DEMO;", "DEMO"},
        {"Provider=MSDAORA;Data Source=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost.example)(PORT=1521))"
         "(CONNECT_DATA=(SID=ORCL)));",
         "dbhost.example"},
        {"Provider=SQLOLEDB;Data Source=sqlsrv01;Initial Catalog=QLA;", "sqlsrv01"},
        {"Provider=MSDAORA;", ""},
    };
    for (const auto& c : cases) {
        ado::Connection cn;
        // The connection is not opened; the name comes from the string alone.
        cn.setConnectionString(QLatin1String(c.connectString));
        modDatabase::SetSharedConnection(&cn);
        EXPECT_EQ(GetServerName(), QLatin1String(c.expected)) << c.connectString;
    }
    // The last connection went out of scope with its loop pass, so its pointer is dropped before
    // the next lookup.
    modDatabase::SetSharedConnection(nullptr);
    EXPECT_EQ(GetServerName(), QString());
}

TEST(StartupWindows, FindVisibleFormStopsAtTheFirstWindowOfTheName)
{
    QWidget splash(nullptr, Qt::Window);
    splash.setObjectName(QStringLiteral("frmLogin"));
    QWidget* found = nullptr;
    EXPECT_FALSE(FindVisibleForm(QStringLiteral("frmLogin"), found)) << "hidden";
    splash.show();
    // Showing the window is what makes it findable; the name matches in other letter case.
    EXPECT_TRUE(FindVisibleForm(QStringLiteral("FRMLOGIN"), found));
    EXPECT_EQ(found, &splash);
    EXPECT_FALSE(FindVisibleForm(QStringLiteral("frmMDI"), found));
    EXPECT_TRUE(LoadedWindows().contains(&splash));
}

} // namespace
