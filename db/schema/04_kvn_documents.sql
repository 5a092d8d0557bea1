-- Documents: sales orders, purchase orders, returns, the stock ledger and the
-- stock count sheet.

CREATE TABLE KVN.Orders (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Account CHAR(7) NOT NULL,
  Invoice_Address TEXT,
  VAT_Reg_No VARCHAR(20),
  Buyer_Name VARCHAR(50),
  Telephone VARCHAR(30),
  Telephone_ext VARCHAR(30),
  Mobile VARCHAR(30),
  Fax VARCHAR(30),
  Email VARCHAR(100),
  PO_Ref VARCHAR(30),
  PO_Date TIMESTAMP,
  Order_Method INTEGER,
  Hide_Line_Prices SMALLINT DEFAULT 0 NOT NULL,
  Order_Date TIMESTAMP NOT NULL,
  Ordered_By INTEGER NOT NULL,
  Language_Id INTEGER,
  Ext_Order_Number VARCHAR(20),
  Orig_Cust_Name VARCHAR(100),
  Country_Code CHAR(2),
  UPDATED_BY INTEGER,
  UPDATED_AT TIMESTAMP,
  PRIMARY KEY (Company, Order_Number)
);
CREATE INDEX IX_ORDERS_ACCOUNT ON KVN.Orders (Company, Account);
CREATE INDEX IX_ORDERS_DATE ON KVN.Orders (Company, Order_Date);

-- One delivery of an order. Status -100 Cancelled, 0 Draft, 5 Quotation,
-- 10 On Hold, 20 In Picking, 100 Completed.
CREATE TABLE KVN.Order_Sub (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Order_Sub_Id SMALLINT NOT NULL,
  Order_Sub_Status INTEGER DEFAULT 0 NOT NULL,
  Invoice_Notes TEXT,
  Delivery_Notes TEXT,
  FAO VARCHAR(50),
  Delivery_Type SMALLINT,
  Delivery_Address TEXT,
  Warehouse_Id INTEGER,
  Despatch_Date TIMESTAMP,
  Hold_Review_Date TIMESTAMP,
  Total_Line_Weight NUMERIC(19,4),
  Total_Line_Value NUMERIC(19,4),
  Freight_Cost NUMERIC(19,4),
  Invoice_Net NUMERIC(19,4),
  VAT NUMERIC(19,4),
  Invoice_Total NUMERIC(19,4),
  Country_Code CHAR(2),
  Currency CHAR(3),
  Invoice_Type SMALLINT,
  Invoice_Number CHAR(6),
  Invoice_Date TIMESTAMP,
  Due_Date TIMESTAMP,
  Payment_Terms VARCHAR(255),
  FREIGHT_VAT_RATE REAL,
  FREIGHT_VAT_AMOUNT NUMERIC(19,4),
  Cancelled_By INTEGER,
  Cancelled_At TIMESTAMP,
  Payment_Status SMALLINT,
  UPDATED_BY INTEGER,
  UPDATED_AT TIMESTAMP,
  PRIMARY KEY (Company, Order_Number, Order_Sub_Id)
);
CREATE INDEX IX_ORDER_SUB_STATUS ON KVN.Order_Sub (Company, Order_Sub_Status);
CREATE INDEX IX_ORDER_SUB_INVOICE ON KVN.Order_Sub (Company, Invoice_Number);
CREATE INDEX IX_ORDER_SUB_WAREHOUSE ON KVN.Order_Sub (Company, Warehouse_Id, Order_Sub_Status);

CREATE TABLE KVN.Order_Sub_Lines (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Order_Sub_Id SMALLINT NOT NULL,
  Order_Line_Id INTEGER NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Quantity NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Discount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Unit_Price NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Unit_Price_Gross NUMERIC(19,4),
  Line_Value NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Unit_Weight NUMERIC(19,4),
  Line_Weight NUMERIC(19,4),
  VAT_Code CHAR(2),
  VAT_Rate NUMERIC(19,4) DEFAULT 0 NOT NULL,
  VAT_Amount NUMERIC(19,4),
  Revenue_Account CHAR(7),
  Cost_Centre VARCHAR(5),
  Project VARCHAR(7),
  Comments VARCHAR(100),
  PRIMARY KEY (Company, Order_Number, Order_Sub_Id, Order_Line_Id)
);
CREATE INDEX IX_ORDER_SUB_LINES_PRODUCT ON KVN.Order_Sub_Lines (Company, Product_Code);

CREATE TABLE KVN.Order_Sub_Notes (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Order_Sub_Id SMALLINT NOT NULL,
  Order_Note_Type SMALLINT NOT NULL,
  Order_Note_Id INTEGER NOT NULL,
  date_added TIMESTAMP NOT NULL,
  Comments TEXT,
  order_sub_status INTEGER,
  PRIMARY KEY (Company, Order_Number, Order_Sub_Id, Order_Note_Type, Order_Note_Id)
);

-- VAT per rate of an order sub; the freight is in the row of the highest rate.
CREATE TABLE KVN.Order_Sub_VAT (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Order_Sub_Id SMALLINT NOT NULL,
  VAT_Rate REAL NOT NULL,
  Net_Amount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  VAT_Amount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  PRIMARY KEY (Company, Order_Number, Order_Sub_Id, VAT_Rate)
);

-- Status -100 Cancelled, -10 Aborted, 0 Draft, 10 Authorised, 20 Lapsed,
-- 100 Completed.
CREATE TABLE KVN.Purch_Orders (
  Company CHAR(3) NOT NULL,
  PO_Number CHAR(8) NOT NULL,
  PO_Status SMALLINT DEFAULT 0 NOT NULL,
  PO_Date TIMESTAMP,
  Required_Date TIMESTAMP,
  Account CHAR(7) NOT NULL,
  Supplier_Address TEXT,
  Supplier_Country CHAR(2),
  Supplier_Currency CHAR(3),
  Supplier_Ref VARCHAR(30),
  Special_Instruct TEXT,
  Contact_Id INTEGER,
  Contact_Name VARCHAR(50),
  Delivery_Address TEXT,
  Invoice_Address TEXT,
  Warehouse_Id INTEGER,
  Non_Stock SMALLINT DEFAULT 0 NOT NULL,
  Own_Use SMALLINT DEFAULT 0 NOT NULL,
  Buyer_Id INTEGER,
  Buyer_Name VARCHAR(50),
  Telephone VARCHAR(30),
  Telephone_Ext VARCHAR(30),
  Mobile VARCHAR(30),
  Fax VARCHAR(30),
  Email VARCHAR(100),
  TOTAL_ORDERED_VAL NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Ordered_Total NUMERIC(19,4) DEFAULT 0 NOT NULL,
  TOTAL_RECEIVED_VAL NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Received_Total NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Freight_Cost NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Updated_At TIMESTAMP,
  Updated_By INTEGER,
  PRIMARY KEY (Company, PO_Number)
);
CREATE INDEX IX_PURCH_ORDERS_ACCOUNT ON KVN.Purch_Orders (Company, Account);
CREATE INDEX IX_PURCH_ORDERS_BUYER ON KVN.Purch_Orders (Company, Buyer_Id);
CREATE INDEX IX_PURCH_ORDERS_STATUS ON KVN.Purch_Orders (Company, PO_Status);

-- Line status 200 Fulfilled, 201 Unfulfilled, 202 Abandoned, 20 Lapsed.
CREATE TABLE KVN.Purch_Order_Lines (
  Company CHAR(3) NOT NULL,
  PO_Number CHAR(8) NOT NULL,
  PO_Line_Id INTEGER NOT NULL,
  Product_Code VARCHAR(20),
  Issue_Unit_Id INTEGER,
  Supplier_Code VARCHAR(20),
  Description VARCHAR(50),
  Unit_Price NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Ordered_Qty NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Ordered_Value NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Received_Qty NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Received_Value NUMERIC(19,4) DEFAULT 0 NOT NULL,
  PO_Line_Status SMALLINT NOT NULL,
  PRIMARY KEY (Company, PO_Number, PO_Line_Id)
);
CREATE INDEX IX_PURCH_ORDER_LINES_PRODUCT ON KVN.Purch_Order_Lines (Company, Product_Code);

CREATE TABLE KVN.Returns (
  Company CHAR(3) NOT NULL,
  Return_Number CHAR(6) NOT NULL,
  Return_Date TIMESTAMP NOT NULL,
  Returned_By INTEGER NOT NULL,
  Account CHAR(7) NOT NULL,
  Invoice_Address TEXT,
  Delivery_Address TEXT,
  VAT_Reg_No VARCHAR(20),
  Cust_Ref VARCHAR(30),
  Return_Notes TEXT,
  Currency CHAR(3),
  Invoice_Type SMALLINT,
  Freight_Cost NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Total_Line_Value NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Total_Line_Weight NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Return_Net NUMERIC(19,4) DEFAULT 0 NOT NULL,
  VAT NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Return_Total NUMERIC(19,4) DEFAULT 0 NOT NULL,
  FREIGHT_VAT_RATE REAL,
  FREIGHT_VAT_AMOUNT NUMERIC(19,4),
  PRIMARY KEY (Company, Return_Number)
);
CREATE INDEX IX_RETURNS_ACCOUNT ON KVN.Returns (Company, Account);
CREATE INDEX IX_RETURNS_DATE ON KVN.Returns (Company, Return_Date);

CREATE TABLE KVN.Return_Lines (
  Company CHAR(3) NOT NULL,
  Return_Number CHAR(6) NOT NULL,
  Return_Line_Id INTEGER NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Quantity NUMERIC(19,4) NOT NULL,
  Invoice_Number CHAR(6) NOT NULL,
  Invoice_Date TIMESTAMP,
  Order_Number CHAR(8) NOT NULL,
  Order_Sub_Id SMALLINT NOT NULL,
  Unit_Price_Gross NUMERIC(19,4),
  Unit_Price NUMERIC(19,4) NOT NULL,
  Discount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Line_Value NUMERIC(19,4) NOT NULL,
  Line_Weight NUMERIC(19,4),
  VAT_Code CHAR(2),
  VAT_Rate NUMERIC(19,4) DEFAULT 0 NOT NULL,
  VAT_Amount NUMERIC(19,4),
  Return_Reason_Id INTEGER NOT NULL,
  Return_Reason VARCHAR(50),
  Warehouse_Id INTEGER,
  Comments VARCHAR(100),
  PRIMARY KEY (Company, Return_Number, Return_Line_Id)
);
CREATE INDEX IX_RETURN_LINES_INVOICE ON KVN.Return_Lines (Company, Invoice_Number, Product_Code);
CREATE INDEX IX_RETURN_LINES_ORDER ON KVN.Return_Lines (Company, Order_Number, Order_Sub_Id);
CREATE INDEX IX_RETURN_LINES_PRODUCT ON KVN.Return_Lines (Company, Product_Code);

CREATE TABLE KVN.Return_VAT (
  Company CHAR(3) NOT NULL,
  Return_Number CHAR(6) NOT NULL,
  VAT_Rate REAL NOT NULL,
  Net_Amount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  VAT_Amount NUMERIC(19,4) DEFAULT 0 NOT NULL,
  PRIMARY KEY (Company, Return_Number, VAT_Rate)
);

-- Append-only. Each row carries the company running totals (STOCK_QTY,
-- STOCK_VALUE, WAC) and the warehouse running totals after the movement;
-- the highest id is the latest row.
CREATE TABLE KVN.Stock_Ledger (
  Stock_Ledger_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Adjustment_Type_Id INTEGER NOT NULL,
  Warehouse_Id INTEGER NOT NULL,
  OTHER_WAREHOUSE_ID INTEGER,
  MOVEMENT_QTY_IN NUMERIC(19,4) DEFAULT 0 NOT NULL,
  MOVEMENT_VALUE_IN NUMERIC(19,4) DEFAULT 0 NOT NULL,
  MOVEMENT_QTY_OUT NUMERIC(19,4) DEFAULT 0 NOT NULL,
  MOVEMENT_VALUE_OUT NUMERIC(19,4) DEFAULT 0 NOT NULL,
  STOCK_QTY NUMERIC(19,4) NOT NULL,
  STOCK_VALUE NUMERIC(19,4) NOT NULL,
  WAC NUMERIC(19,4) NOT NULL,
  Warehouse_Qty NUMERIC(19,4) NOT NULL,
  WAREHOUSE_VALUE NUMERIC(19,4) NOT NULL,
  Order_Number VARCHAR(12),
  Voucher_Number CHAR(6),
  DEL_NOTE_NUMBER VARCHAR(12),
  Comments VARCHAR(100),
  UPDATED_AT TIMESTAMP NOT NULL,
  UPDATED_BY INTEGER NOT NULL,
  PRIMARY KEY (Stock_Ledger_Id)
);
CREATE INDEX IX_STOCK_LEDGER_PRODUCT ON KVN.Stock_Ledger (Company, Product_Code, Stock_Ledger_Id);
CREATE INDEX IX_STOCK_LEDGER_WAREHOUSE ON KVN.Stock_Ledger (Company, Warehouse_Id, Product_Code, Stock_Ledger_Id);
-- A product's latest row before a moment (company-wide, or in a warehouse):
-- the latest stamp before it, then the highest id among that stamp's rows.
CREATE INDEX IX_STOCK_LEDGER_DATE ON KVN.Stock_Ledger (Company, Product_Code, UPDATED_AT, Stock_Ledger_Id);
CREATE INDEX IX_STOCK_LEDGER_WH_DATE ON KVN.Stock_Ledger (Company, Warehouse_Id, Product_Code, UPDATED_AT, Stock_Ledger_Id);
CREATE INDEX IX_STOCK_LEDGER_TYPE ON KVN.Stock_Ledger (Company, Adjustment_Type_Id, Order_Number);
CREATE INDEX IX_STOCK_LEDGER_VOUCHER ON KVN.Stock_Ledger (Company, Voucher_Number);
CREATE INDEX IX_STOCK_LEDGER_UPDATED ON KVN.Stock_Ledger (Company, UPDATED_AT);

-- Count sheet of the warehouse in Control.Stock_Count_Id. Column order is
-- fixed: the snapshot inserts by position.
CREATE TABLE KVN.Stock_Count (
  Company CHAR(3) NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Book_Stock NUMERIC(19,4),
  Physical_Stock NUMERIC(19,4),
  Stock_Adjustment NUMERIC(19,4),
  Adjustment_Value NUMERIC(19,4),
  Comments VARCHAR(100),
  PRIMARY KEY (Company, Product_Code)
);

-- Archive tables of an older release, read only; empty in a new database.
CREATE TABLE KVN.STOCK (
  COMPANY CHAR(3) NOT NULL,
  PRODUCT_CODE VARCHAR(20) NOT NULL,
  Adjustments INTEGER,
  PRIMARY KEY (COMPANY, PRODUCT_CODE)
);

CREATE TABLE KVN.STOCK_ADJUSTMENTS (
  COMPANY CHAR(3) NOT NULL,
  PRODUCT_CODE VARCHAR(20) NOT NULL,
  ADJUSTMENT_TYPE_ID INTEGER,
  Adjustment INTEGER,
  Comments VARCHAR(100),
  Updated_At TIMESTAMP,
  Updated_By INTEGER
);
CREATE INDEX IX_STOCK_ADJUSTMENTS_PRODUCT ON KVN.STOCK_ADJUSTMENTS (COMPANY, PRODUCT_CODE);
