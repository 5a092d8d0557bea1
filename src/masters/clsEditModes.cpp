/*
 * Turns one mode value into the enabled, default and Escape buttons of a window, and later turns
 * key presses into clicks on whichever buttons that left on.
 */
#include "masters/clsEditModes.h"

#include <QKeyEvent>
#include <QPushButton>

clsEditModes::clsEditModes(std::initializer_list<QPushButton*> browse, QPushButton* save, QPushButton* cancel,
                           QPushButton* close)
    : m_browse(browse), m_save(save), m_cancel(cancel), m_close(close), m_escape(close)
{
}

void clsEditModes::SetDefaultButton(QPushButton* button)
{
    // Each button is set either way, so the previous default is cleared and a null `button` leaves
    // no default at all.
    for (QPushButton* b : m_browse)
        b->setDefault(b == button);
    m_save->setDefault(m_save == button);
    m_cancel->setDefault(m_cancel == button);
}

void clsEditModes::Set(Mode mode, QPushButton* viewDefault)
{
    m_mode = mode;
    const bool editing = mode != ViewMode;
    for (QPushButton* b : m_browse)
        b->setEnabled(!editing);
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    SetDefaultButton(editing ? m_save : viewDefault);
    m_escape = editing ? m_cancel : m_close;
}

bool clsEditModes::HandleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!m_escape || !m_escape->isEnabled())
            return false;
        m_escape->click();
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // A disabled default button is passed over: Return is then reported as not taken and the
    // window handles the key itself.
    for (QPushButton* b : m_browse)
        if (b->isDefault() && b->isEnabled()) {
            b->click();
            return true;
        }
    if (m_save->isDefault() && m_save->isEnabled()) {
        m_save->click();
        return true;
    }
    return false;
}
