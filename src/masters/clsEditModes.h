#pragma once

// The edit modes of a window that lists rows and edits one at a time: view,
// editing a row, adding one. In editing the browse buttons are off, Save and
// Cancel on, Save is the default button and Escape cancels; in view the
// reverse, with Escape closing. The keys reach the buttons through
// HandleKey, called from the window's keyPressEvent.

#include <initializer_list>
#include <vector>

class QKeyEvent;
class QPushButton;

class clsEditModes {
public:
    enum Mode { ViewMode, EditingMode, AddingMode };

    // `browse`: the buttons of view mode (off while editing); `save` and
    // `cancel` end an edit; `close` answers Escape in view mode.
    clsEditModes(std::initializer_list<QPushButton*> browse, QPushButton* save, QPushButton* cancel, QPushButton* close);

    Mode mode() const { return m_mode; }
    bool Editing() const { return m_mode != ViewMode; }
    static Mode ModeOf(bool Editing, bool Existing)
    {
        return !Editing ? ViewMode : (Existing ? EditingMode : AddingMode);
    }

    // Switches the buttons to the mode. In view mode every browse button is
    // on and `viewDefault` (may be null) becomes the default button: the
    // window then narrows the browse buttons to what the rows allow.
    void Set(Mode mode, QPushButton* viewDefault = nullptr);
    // Makes `button` the one default button among the window's buttons.
    void SetDefaultButton(QPushButton* button);

    // Escape clicks the cancel button of the mode, Return and Enter the
    // default button; true when the key was taken.
    bool HandleKey(QKeyEvent* event);

private:
    std::vector<QPushButton*> m_browse;
    QPushButton *m_save, *m_cancel, *m_close;
    QPushButton* m_escape;
    Mode m_mode = ViewMode;
};
