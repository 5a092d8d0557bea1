#pragma once

// Small helpers shared by the document windows' units.
#include "core/modTrace.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QString>

namespace docwin {

inline void trace(const QString& text) { modTrace::Trace(text); }

inline void yield() { QApplication::processEvents(); }

inline bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The frame a form shows in: its MDI sub-window, or the form itself.
inline QWidget* frameOf(QWidget* form) { return modForms::FrameOf(form); }

} // namespace docwin
