#pragma once

// Constants of the data-access layer, with the numbers callers compare with.

#include <QVariant>

namespace ado {

// Null as the layer hands it out (a typed null); an invalid QVariant is Empty.
inline QVariant nullVariant() { return QVariant::fromValue(nullptr); }
inline bool isNullValue(const QVariant& v) { return v.isValid() && v.isNull(); }

enum DataTypeEnum {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum CursorLocationEnum {
    adUseNone = 1,
    adUseServer = 2,
    adUseClient = 3,
};

enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum ObjectStateEnum {
    adStateClosed = 0,
    adStateOpen = 1,
    adStateConnecting = 2,
    adStateExecuting = 4,
    adStateFetching = 8,
};

enum CommandTypeEnum {
    adCmdUnspecified = -1,
    adCmdUnknown = 8,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdFile = 256,
    adCmdTableDirect = 512,
};

enum ExecuteOptionEnum {
    adOptionUnspecified = -1,
    adAsyncExecute = 0x10,
    adAsyncFetch = 0x20,
    adAsyncFetchNonBlocking = 0x40,
    adExecuteNoRecords = 0x80,
    adExecuteStream = 0x400,
    adExecuteRecord = 0x800,
};

enum EventStatusEnum {
    adStatusOK = 1,
    adStatusErrorsOccurred = 2,
    adStatusCantDeny = 3,
    adStatusCancel = 4,
    adStatusUnwantedEvent = 5,
};

enum ParameterDirectionEnum {
    adParamUnknown = 0,
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

enum ParameterAttributesEnum {
    adParamSigned = 0x10,
    adParamNullable = 0x40,
    adParamLong = 0x80,
};

enum IsolationLevelEnum {
    adXactUnspecified = -1,
    adXactReadCommitted = 0x1000,
    adXactSerializable = 0x100000,
};

// The database a connection is open on.
enum class Backend { None, SQLite, PostgreSQL, SQLServer };

// Error numbers the providers raise (HRESULT values as signed 32-bit numbers).
namespace errors {
constexpr int adErrProviderGeneral = int(0x80004005u);     // lost or refused connection
constexpr int adErrCommandText = int(0x80040E14u);         // the statement failed
constexpr int adErrIntegrity = int(0x80040E2Fu);           // constraint violated
constexpr int adErrProviderNotFound = int(0x800A0E7Au);    // no such provider
constexpr int adErrObjectClosed = int(0x800A0E78u);        // operation needs an open object
constexpr int adErrObjectOpen = int(0x800A0E79u);          // operation needs a closed object
constexpr int adErrNoTransaction = int(0x8004D00Eu);       // commit or rollback without a transaction
constexpr int adErrTransactionExists = int(0x8004D013u);   // nested transaction
constexpr int adErrTransactionAborted = int(0x8004D019u);  // commit of a transaction the server rolled back
constexpr int adErrItemNotFound = int(0x800A0CC1u);        // no item with that name or index
constexpr int adErrInvalidArgument = int(0x800A0BB9u);     // argument of the wrong type or out of range
constexpr int adErrParameterMissing = int(0x80040E10u);    // a statement parameter has no value
} // namespace errors

} // namespace ado
