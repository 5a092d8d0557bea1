// Carrier of the QtCore precompiled header.
