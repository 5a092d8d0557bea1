/*
 * Keeps default values out of saved properties, searches a widget's parents for their say on
 * validation, and sets a widget's palette from two colours.
 */
#include "controls/widgets/ZqControlBase.h"

namespace PropertyBag {

QVariant read(const QVariantMap& bag, const QString& name, const QVariant& def)
{
    const auto it = bag.constFind(name);
    return it == bag.constEnd() ? def : it.value();
}

// Give read the same default: if 0 is left out here and read falls back on 1, a saved 0 comes back
// as 1.
void write(QVariantMap& bag, const QString& name, const QVariant& value, const QVariant& def)
{
    if (value != def)
        bag.insert(name, value);
}

} // namespace PropertyBag

ZqControlBase::ZqControlBase(QWidget* parent) : QWidget(parent) {}

bool ZqControlBase::CausesValidationOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("CausesValidation");
        if (v.isValid())
            return v.toBool();
        // The window itself has been asked by now; the window that owns it is not.
        if (w->isWindow())
            break;
    }
    return true;
}

void ZqControlBase::setColours(QWidget* w, OleColor back, OleColor fore)
{
    QPalette pal = w->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
        pal.setColor(role, modGraphics::toQColor(back));
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(role, modGraphics::toQColor(fore));
    w->setPalette(pal);
}
