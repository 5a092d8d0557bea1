#pragma once

// Shared pieces of the fuzz targets: the input as text, the check that a
// refusal is one of the reader's own errors, and a failure that stops the run
// with the input's reason (libFuzzer keeps the input).

#include "platform/base/LdxError.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace fuzz {

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input up to its first line end, and the rest.
inline void splitFirstLine(const QString& all, QString& first, QString& rest)
{
    const qsizetype nl = all.indexOf(QLatin1Char('\n'));
    first = nl < 0 ? all : all.left(nl);
    rest = nl < 0 ? QString() : all.mid(nl + 1);
}

[[noreturn]] inline void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void check(bool ok, const char* what, const QString& detail = {})
{
    if (!ok)
        fail(what, detail);
}

// Runs f; a raised LdxError must carry one of the allowed numbers. Returns
// whether f ran through.
template <class F>
bool refusedOnlyWith(std::initializer_list<int32_t> allowed, F&& f)
{
    try {
        f();
        return true;
    } catch (const LdxError& e) {
        for (int32_t n : allowed)
            if (e.number() == n)
                return false;
        fail("unexpected error number",
             QStringLiteral("%1 %2: %3").arg(e.number()).arg(e.source(), e.description()));
    }
}

// The bytes as the file `name` in a folder of the run; its path.
inline QString inputFile(const char* name, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write the input file", path);
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// A widget application on the offscreen platform, made once.
inline void widgetApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

} // namespace fuzz
