/*
 * Translates texts byte by byte through two tables that the constructor fills from one list of
 * pairs, one table for saving and one for reading. CharTranslateVar sorts out values that are not
 * text and hands the rest to CharTranslateStr, which first asks Translates whether the mode and
 * the shared connection call for any change.
 */
#include "services/clsCharTranslation.h"

#include "services/modCodePage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

namespace {

struct Pair {
    uint8_t ansi;
    uint8_t roman9;
};

// The characters translated, by Windows-1252 and HP Roman-9 code.
constexpr Pair Pairs[] = {
    {128, 186}, {163, 187}, {176, 179}, {192, 161}, {193, 224}, {194, 162}, {195, 225}, {196, 216},
    {197, 208}, {198, 211}, {199, 180}, {200, 163}, {201, 220}, {202, 164}, {203, 165}, {204, 230},
    {205, 229}, {206, 166}, {207, 167}, {208, 227}, {209, 182}, {210, 232}, {211, 231}, {212, 223},
    {213, 233}, {214, 218}, {216, 210}, {217, 173}, {218, 237}, {219, 174}, {220, 219}, {223, 222},
    {224, 200}, {225, 196}, {226, 192}, {227, 226}, {228, 204}, {229, 212}, {230, 215}, {231, 181},
    {232, 201}, {233, 197}, {234, 193}, {235, 205}, {236, 217}, {237, 213}, {238, 209}, {239, 221},
    {241, 183}, {242, 202}, {243, 198}, {244, 194}, {245, 234}, {246, 206}, {248, 214}, {249, 203},
    {250, 199}, {251, 195}, {252, 207}};
// The constructor subtracts 128 from ansi and 161 from roman9 to index its tables, so a pair with
// a lower code would write outside them.
static_assert(sizeof(Pairs) / sizeof(Pairs[0]) == 59);

// SQLite and PostgreSQL hold UTF-8 texts: nothing to translate there,
// whatever mode the host set.
bool sharedDatabaseIsUtf8()
{
    // Without a connection the answer is false, so the mode alone decides.
    const ado::Connection* cn = modDatabase::GetSharedConnection();
    return cn && (cn->backend() == ado::Backend::SQLite || cn->backend() == ado::Backend::PostgreSQL);
}

} // namespace

clsCharTranslation::clsCharTranslation()
{
    // Both tables start with every byte standing for itself, so a code without a pair passes
    // unchanged.
    for (int b = 0; b < 128; ++b)
        m_toRoman[size_t(b)] = uint8_t(128 + b);
    for (int b = 0; b < 95; ++b)
        m_fromRoman[size_t(b)] = uint8_t(161 + b);
    // Pair {196, 216} sets m_toRoman[68] to 216 and m_fromRoman[55] to 196.
    for (const Pair& p : Pairs) {
        m_toRoman[p.ansi - 128u] = p.roman9;
        m_fromRoman[p.roman9 - 161u] = p.ansi;
    }
    SetSharedCharTranslation(this);
}

clsCharTranslation::~clsCharTranslation() { ReleaseSharedCharTranslation(this); }

bool clsCharTranslation::Translates() const
{
    // The connection is looked up on each call, so a change of database takes effect with the next
    // text.
    return m_mode != ctmNoTranslation && !(m_mode == ctmANSItoRoman9 && sharedDatabaseIsUtf8());
}

QString clsCharTranslation::CharTranslateStr(const QString& Data, bool SavingToDB) const
{
    if (Data.isEmpty())
        return {};
    if (!Translates())
        return Data;
    // CharTranslateSetMode takes any int; a mode outside the enum ends here with an empty text.
    if (m_mode != ctmANSItoRoman9)
        return {};
    // One byte per character: when reading, the Roman-9 codes arrive as the ANSI characters of the
    // same number.
    QByteArray bytes = modCodePage::ToAnsi(Data);
    for (char& c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (SavingToDB && b >= 128)
            c = char(m_toRoman[b - 128u]);
        else if (!SavingToDB && b >= 161)
            c = char(m_fromRoman[b - 161u]);
    }
    return modCodePage::FromAnsi(bytes);
}

QVariant clsCharTranslation::CharTranslateVar(const QVariant& Data, bool SavingToDB) const
{
    if (modDatabase::IsNull(Data))
        return Data;
    // Objects and lists have no text form.
    const int type = Data.typeId();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList || type == QMetaType::QVariantMap
        || type == QMetaType::QObjectStar)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("clsCharTranslation.CharTranslateVar"),
                       QStringLiteral("Type mismatch"));
    // Trimming serves the test only; a translated text keeps its outer blanks.
    if (modDatabase::IsEmpty(Data) || type != QMetaType::QString || Data.toString().trimmed().isEmpty())
        return Data;
    return CharTranslateStr(Data.toString(), SavingToDB);
}
