// What the save of a return keeps between its steps.

#include "returns/clsSalesReturnSave.h"

#include "ledger/clsStockLedger.h"

clsSalesReturnSave::clsSalesReturnSave() = default;

clsSalesReturnSave::~clsSalesReturnSave() = default;
