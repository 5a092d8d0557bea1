/*
 * Runs a text command on a connection it does not own, after working out a value for each
 * placeholder. The connection's rewrite names the placeholders in order, boundValues matches them
 * with the values passed in or the stored parameters, and the resulting list goes to the
 * connection's run. A connection must be set before executing, or an error is raised.
 */
#include "platform/ado/Command.h"
#include "platform/ado/RecordsetShape.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"

#include "platform/base/LdxError.h"

#include <QSqlQuery>

namespace ado {

Command::Command(Connection* connection, const QString& commandText)
    : m_connection(connection), m_commandText(commandText)
{
}

Connection* Command::ActiveConnection() const { return m_connection; }

void Command::setActiveConnection(Connection* connection) { m_connection = connection; }

void Command::setCommandType(CommandTypeEnum type)
{
    // Unknown and unspecified are accepted along with text; other types raise an error and leave
    // the current type unchanged.
    if (type != adCmdText && type != adCmdUnknown && type != adCmdUnspecified)
        throw LdxError(errors::adErrInvalidArgument, QStringLiteral("Command.CommandType"),
                       QStringLiteral("Only text commands are supported."));
    m_commandType = type;
}

Parameter Command::CreateParameter(const QString& name, DataTypeEnum type, ParameterDirectionEnum direction,
                                   qint64 size, const QVariant& value)
{
    Parameter p;
    p.Name = name;
    p.Type = type;
    p.Direction = direction;
    p.Size = size;
    p.Value = value;
    return p;
}

Connection& Command::connection(const char* member) const
{
    // This tests for a null pointer and does not ask whether the connection is open. The member
    // name becomes the source of the error.
    if (!m_connection)
        throw LdxError(errors::adErrObjectClosed, QString::fromLatin1(member),
                       QStringLiteral("The connection cannot be used to perform this operation. "
                                      "It is either closed or invalid in this context."));
    return *m_connection;
}

QVariantList Command::boundValues() const
{
    return boundValues({});
}

QVariantList Command::boundValues(const QVariantList& overrideValues) const
{
    // A shape command's parameters are those of its select.
    const QString sql = isShapeCommand(m_commandText) ? parseShape(m_commandText).select : m_commandText;
    const RewrittenSql& rw = connection("Command.Execute").rewrite(sql);
    auto missing = [&](const QString& which) {
        return LdxError(errors::adErrParameterMissing, QStringLiteral("Command.Execute"),
                        QStringLiteral("No value given for one or more required parameters (%1): %2")
                            .arg(which, m_commandText));
    };
    QVariantList values;
    values.reserve(rw.parameterNames.size());
    int position = 0;
    for (const QString& name : rw.parameterNames) {
        if (name.isEmpty()) {
            // Passed values win over stored parameters position by position. With two question
            // marks, one passed value A and stored parameters X and Y, the result is A, Y; a third
            // question mark would raise the error with number 3.
            if (position < overrideValues.size())
                values.append(overrideValues[position]);
            else if (position < m_parameters.Count())
                values.append(m_parameters.Item(position).Value);
            else
                throw missing(QString::number(position + 1));
            ++position;
        } else {
            // A named placeholder must exist among the stored parameters even when values are
            // passed, because its index there picks the passed value. With fewer passed values
            // than that, the stored one is used.
            const int i = m_parameters.indexOf(name);
            if (i < 0)
                throw missing(name);
            values.append(i < overrideValues.size() ? overrideValues[i] : m_parameters.Item(i).Value);
        }
    }
    return values;
}

qint64 Command::Execute()
{
    return Execute({});
}

qint64 Command::Execute(const QVariantList& values)
{
    Connection& cn = connection("Command.Execute");
    cn.run(m_commandText, boundValues(values));
    // The count is held by the connection, so it is read directly after this command's run.
    return cn.lastRecordsAffected();
}

QSqlQuery Command::executeQuery()
{
    // Values come from the stored parameters alone, and the caller gets the query itself to read
    // rows from.
    return connection("Command.Execute").run(m_commandText, boundValues());
}

} // namespace ado
