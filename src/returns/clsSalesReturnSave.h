#pragma once

// What the save of a return keeps between its steps: the stock ledger the
// return's goods are received through (the window's StockLedger refers to
// it; the stock-value posting reads it through the window).
//
// The checks of the steps and the save itself (credit-note number, the
// Returns, Return_Lines and Return_VAT rows, the vouchers and the stock
// receipts in one transaction) are written by the window's save unit
// (frmSalesReturnsSave.cpp), which keeps its state here.

#include <memory>

class clsStockLedger;

class clsSalesReturnSave {
public:
    clsSalesReturnSave();
    ~clsSalesReturnSave();
    clsSalesReturnSave(const clsSalesReturnSave&) = delete;
    clsSalesReturnSave& operator=(const clsSalesReturnSave&) = delete;

    std::unique_ptr<clsStockLedger>& stockHolder() { return m_stock; }

private:
    std::unique_ptr<clsStockLedger> m_stock;
};
