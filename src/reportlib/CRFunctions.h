#pragma once

#include <QString>

// The report user functions. Templates call QLADateFormat as
// "LDXCRFunctionsQLADateFormat".
class CRFunctions {
public:
    QString UFErrorText;

    // The date pattern of an accounting date format code ("E", "A", "S").
    static QString QLADateFormat(const QString& FormatCode);
    long UFInitialize() { return 0; }
    long UFTerminate() { return 0; }
    void UFStartJob(long) {}
    void UFEndJob(long) {}

    // Makes the functions known to the report engine (done by LDXFunctions).
    static void RegisterWithEngine();
};
