#pragma once

#include "controls/widgets/modGraphics.h"

#include <QVariantMap>
#include <QWidget>

// Reads and writes a control's saved properties: a value equal to its
// default is not stored, and a missing entry reads as the default.
namespace PropertyBag {
QVariant read(const QVariantMap& bag, const QString& name, const QVariant& def);
void write(QVariantMap& bag, const QString& name, const QVariant& value, const QVariant& def);
} // namespace PropertyBag

// Base of the library's widget controls: the change notice every setter of a
// saved property sends to its container.
class ZqControlBase : public QWidget {
    Q_OBJECT
public:
    explicit ZqControlBase(QWidget* parent = nullptr);

    virtual void ReadProperties(const QVariantMap& bag) = 0;
    virtual QVariantMap WriteProperties() const = 0;

    // Whether moving the focus to the widget validates the control left: the
    // CausesValidation of the widget or of the first of its containers that
    // says (a Cancel button says false); true when none says.
    static bool CausesValidationOf(QWidget* w);

signals:
    void PropertyChanged(const QString& name);

protected:
    void propertyChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }
    static void setColours(QWidget* w, OleColor back, OleColor fore);
};
