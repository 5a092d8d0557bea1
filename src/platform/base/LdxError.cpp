/*
 * Keeps the description twice: converted for what(), then moved into its QString member.
 */
#include "platform/base/LdxError.h"

LdxError::LdxError(int32_t number, QString source, QString description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
{
}
