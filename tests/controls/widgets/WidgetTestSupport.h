/*
 * Helpers for widget tests: a language table loaded from a temporary file, a recorder for the
 * trace lines of the controls, and functions that send mouse events straight to a widget. The two
 * classes work through their lifetime, so a test keeps the object alive as long as it needs the
 * effect.
 */
#pragma once

#include "services/clsLanguage.h"
#include "services/modPublic.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <utility>
#include <vector>

namespace widgettest {

// A language table of the given rows (key, English text), shared for the object's lifetime.
class LanguageTable {
public:
    explicit LanguageTable(const std::vector<std::pair<QString, QString>>& rows)
    {
        const QString path = dir.filePath(QStringLiteral("Language.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        out << "Key,English,German,French,American,Dutch\n";
        // Texts are written without quotes, so a comma or line break in one would upset the
        // columns.
        for (const auto& [key, text] : rows)
            out << key << ',' << text << ",,,,\n";
        // The stream must be emptied and the file closed before the table is read back from the
        // same path.
        out.flush();
        f.close();
        language.LanguageInitialise(0, path);
    }
    QTemporaryDir dir;
    clsLanguage language;
};

// A host main window that records every trace line of the controls.
class TraceRecorder : public QObject {
    Q_OBJECT
public:
    // The host is one global setting and the destructor sets it to null, not to an earlier host,
    // so recorders must not overlap.
    TraceRecorder() { modPublic::SetHostMainWindow(this); }
    ~TraceRecorder() override { modPublic::SetHostMainWindow(nullptr); }
    Q_INVOKABLE void TraceFromZqControls2(const QString& line, float) { lines.push_back(line); }
    std::vector<QString> lines;
};

inline void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void move(QWidget* w, QPointF pos, Qt::MouseButtons held = Qt::NoButton)
{
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void press(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton)
{
    // A press lists its button among those held; a release no longer does, as in real Qt events.
    mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void release(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}

} // namespace widgettest
