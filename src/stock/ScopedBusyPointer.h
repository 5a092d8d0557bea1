#pragma once

// The busy pointer of the session for the length of a scope.

class clsPublic;

class ScopedBusyPointer {
public:
    ScopedBusyPointer();
    ~ScopedBusyPointer();
    ScopedBusyPointer(const ScopedBusyPointer&) = delete;
    ScopedBusyPointer& operator=(const ScopedBusyPointer&) = delete;

private:
    clsPublic* m_pub = nullptr;
};
