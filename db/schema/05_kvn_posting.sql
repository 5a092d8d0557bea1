-- Posting interface of the accounting product (its Oracle names). The program
-- only inserts into these tables; amounts are in units.

CREATE TABLE KVN.TRANS_INVOICE_HEADER (
  Invoice_Id INTEGER NOT NULL,
  Source CHAR(3),
  QLA_USER_ID CHAR(3),
  Company CHAR(3),
  Book_Date_YMD CHAR(6),
  Period_YYPP CHAR(4),
  Voucher_Group CHAR(2),
  Voucher_Number CHAR(6),
  Voucher_Date_YMD CHAR(6),
  Reference VARCHAR(12),
  Account CHAR(7),
  Currency CHAR(3),
  Book_Text VARCHAR(40),
  Discount_Perc INTEGER,
  Voucher_Type CHAR(2),
  Conversion_Rate CHAR(7),
  PRIMARY KEY (Invoice_Id)
);

CREATE TABLE KVN.TRANS_INVOICE_DETAIL (
  Invoice_Id INTEGER NOT NULL,
  Detail_Id INTEGER NOT NULL,
  Account CHAR(7),
  Debit_Or_Credit CHAR(1),
  Net_Amount_Home NUMERIC(19,4),
  VAT_Code CHAR(2),
  VAT_Home NUMERIC(19,4),
  Currency CHAR(3),
  Net_Amount_Actual NUMERIC(19,4),
  Book_Text VARCHAR(40),
  V_CODE CHAR(1),
  A_CODES VARCHAR(12),
  V_Code_2 CHAR(1),
  A_Codes_2 CHAR(12),
  Match_No CHAR(1),
  VAT_Actual NUMERIC(19,4),
  PRIMARY KEY (Invoice_Id, Detail_Id)
);

CREATE TABLE KVN.TRANS_INVOICE_TOTALS (
  Invoice_Id INTEGER NOT NULL,
  Due_Date_YMD CHAR(6),
  Discount_Date_YMD CHAR(6),
  Discount_Actual NUMERIC(19,4),
  Gross_Home NUMERIC(19,4),
  Gross_Actual NUMERIC(19,4),
  VAT_Home NUMERIC(19,4),
  VAT_Actual NUMERIC(19,4),
  VAT_Code CHAR(2),
  Match_No CHAR(1),
  PRIMARY KEY (Invoice_Id)
);

CREATE TABLE KVN.TRANS_GPV_HEADER (
  GPV_Id INTEGER NOT NULL,
  Source CHAR(3),
  QLA_USER_ID CHAR(3),
  Company CHAR(3),
  Book_Date_YMD CHAR(6),
  Period_YYPP CHAR(4),
  Voucher_Group CHAR(2),
  Voucher_Number CHAR(6),
  Voucher_Date_YMD CHAR(6),
  Account CHAR(7),
  Reverse CHAR(1),
  Tax_Required CHAR(1),
  FA_Disposal_Rate CHAR(1),
  Conversion_Rate CHAR(7),
  PRIMARY KEY (GPV_Id)
);

CREATE TABLE KVN.TRANS_GPV_DETAIL (
  GPV_Id INTEGER NOT NULL,
  Detail_Id INTEGER NOT NULL,
  Account CHAR(7),
  Debit_Or_Credit CHAR(1),
  Net_Amount_Home NUMERIC(19,4),
  VAT_Code CHAR(2),
  VAT_Home NUMERIC(19,4),
  Currency CHAR(3),
  Net_Amount_Actual NUMERIC(19,4),
  Book_Text VARCHAR(40),
  V_CODE CHAR(1),
  A_CODES VARCHAR(12),
  V_Code_2 CHAR(1),
  A_Codes_2 CHAR(12),
  Match_No CHAR(1),
  VAT_Actual NUMERIC(19,4),
  PRIMARY KEY (GPV_Id, Detail_Id)
);

CREATE TABLE KVN.TRANS_GRNI_HEADER (
  GRNI_ID INTEGER NOT NULL,
  Source CHAR(3),
  QLA_USER_ID CHAR(3),
  Company CHAR(3),
  Book_Date_YMD CHAR(6),
  Period_YYPP CHAR(4),
  Voucher_Group CHAR(2),
  Voucher_Number CHAR(6),
  Voucher_Date_YMD CHAR(6),
  Reference VARCHAR(12),
  Account CHAR(7),
  Currency CHAR(3),
  PO_Number CHAR(8),
  Buyer VARCHAR(10),
  ACCRUAL_ACCOUNT CHAR(7),
  VARIANCE_ACCOUNT CHAR(7),
  V_CODE CHAR(1),
  A_CODES CHAR(12),
  PRIMARY KEY (GRNI_ID)
);

CREATE TABLE KVN.TRANS_GRNI_DETAIL (
  GRNI_ID INTEGER NOT NULL,
  Detail_Id INTEGER NOT NULL,
  Account CHAR(7),
  Debit_Or_Credit CHAR(1),
  Net_Amount_Home NUMERIC(19,4),
  VAT_Code CHAR(2),
  VAT_Home NUMERIC(19,4),
  Currency CHAR(3),
  Net_Amount_Actual NUMERIC(19,4),
  Book_Text VARCHAR(40),
  V_CODE CHAR(1),
  A_CODES VARCHAR(12),
  V_Code_2 CHAR(1),
  A_Codes_2 CHAR(12),
  Match_No CHAR(1),
  VAT_Actual NUMERIC(19,4),
  PRIMARY KEY (GRNI_ID, Detail_Id)
);

CREATE TABLE KVN.TRANS_GRNI_PRODUCT (
  GRNI_ID INTEGER NOT NULL,
  PRODUCT_ARRIV_ID INTEGER NOT NULL,
  V_CODE CHAR(1),
  A_CODES CHAR(12),
  Product_Code VARCHAR(16),
  PRODUCT_DESC VARCHAR(30),
  Quantity NUMERIC(19,4),
  OUR_UOM VARCHAR(10),
  SUPPLIER_UOM CHAR(10),
  LINE_COST NUMERIC(19,4),
  OUR_UNIT_PRICE NUMERIC(19,4),
  SUPPLIER_UNIT_PRICE NUMERIC(19,4),
  WARN_FLAG CHAR(2),
  VARIANCE_ACCOUNT CHAR(7),
  PRIMARY KEY (GRNI_ID, PRODUCT_ARRIV_ID)
);

CREATE TABLE KVN.TRANS_GRNI_FREIGHT (
  GRNI_ID INTEGER NOT NULL,
  ACCRUAL_ACCOUNT CHAR(7),
  Currency CHAR(3),
  Amount NUMERIC(19,4),
  V_CODE CHAR(1),
  A_CODES CHAR(12),
  CARRIER_ACCOUNT CHAR(7),
  PRIMARY KEY (GRNI_ID)
);

-- Sequences are named without schema in the program's statements, so they
-- live in the default schema.
CREATE SEQUENCE KVN.Stock_Ledger_Id_Seq START WITH 1;
CREATE SEQUENCE KVN.Invoice_Id_Seq START WITH 1;
CREATE SEQUENCE KVN.GPV_Id_Seq START WITH 1;
CREATE SEQUENCE KVN.GRNI_Id_Seq START WITH 1;
CREATE SEQUENCE KVN.Report_Dest_Id_Seq START WITH 1;
CREATE SEQUENCE KVN.PICK_GROUP_ID_SEQ START WITH 1;
