#pragma once

// A statement with parameters, run on a connection. The text is in the Oracle
// dialect and marks its parameters either by position ("?", bound in the order
// of Parameters) or by name (":Name", bound to the parameter of that name,
// without letter case; a name may appear more than once). The two kinds do not
// mix in one statement.

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Parameter.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

namespace ado {

class Connection;

class Command {
public:
    Command() = default;
    explicit Command(Connection* connection, const QString& commandText = {});

    Connection* ActiveConnection() const;
    void setActiveConnection(Connection* connection);
    const QString& CommandText() const { return m_commandText; }
    void setCommandText(const QString& text) { m_commandText = text; }
    CommandTypeEnum CommandType() const { return m_commandType; }
    // Only adCmdText (and adCmdUnknown, read as text) are supported.
    void setCommandType(CommandTypeEnum type);
    bool Prepared() const { return m_prepared; }
    void setPrepared(bool prepared) { m_prepared = prepared; }

    ado::Parameters& Parameters() { return m_parameters; }
    const ado::Parameters& Parameters() const { return m_parameters; }
    static Parameter CreateParameter(const QString& name = {}, DataTypeEnum type = adVariant,
                                     ParameterDirectionEnum direction = adParamInput,
                                     qint64 size = 0, const QVariant& value = {});

    // Runs the statement; returns the rows affected (-1 for a query).
    qint64 Execute();
    // Runs it with these values in place of the parameters' values (by position).
    qint64 Execute(const QVariantList& values);

    // --- Hooks for recordsets -----------------------------------------------
    // The values in the order the rewritten statement binds them.
    QVariantList boundValues() const;
    QVariantList boundValues(const QVariantList& overrideValues) const;
    // Runs the statement and returns the executed forward-only query.
    QSqlQuery executeQuery();

private:
    Connection& connection(const char* member) const;

    QPointer<Connection> m_connection;
    QString m_commandText;
    CommandTypeEnum m_commandType = adCmdText;
    bool m_prepared = false;
    ado::Parameters m_parameters;
};

} // namespace ado
