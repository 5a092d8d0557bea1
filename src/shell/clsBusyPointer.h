#pragma once

// The busy pointer (hourglass) of the shared public object for the lifetime
// of the object; nothing when there is no shared public object.
class clsBusyPointer {
public:
    clsBusyPointer();
    ~clsBusyPointer();
    clsBusyPointer(const clsBusyPointer&) = delete;
    clsBusyPointer& operator=(const clsBusyPointer&) = delete;

private:
    bool m_pushed = false;
};
