-- Company parameters, switches, users and masters of the program's own schema.
-- Ids drawn as MAX+1 or from a sequence are unique over all companies, so
-- their tables are keyed on the id alone.

-- One row per company (start-up refuses none or two). Counters are text
-- holding the last number issued; Update_To_Lock only takes the row lock.
CREATE TABLE KVN.Control (
  Company CHAR(3) NOT NULL,
  Order_Number CHAR(8) NOT NULL,
  Invoice_Number CHAR(6) NOT NULL,
  PO_Number CHAR(8) NOT NULL,
  Return_Number CHAR(6) NOT NULL,
  VOUCHER_NUMBER_GRNI CHAR(6),
  VOUCHER_NUMBER_OTHER CHAR(6),
  Update_To_Lock INTEGER DEFAULT 1 NOT NULL,
  Product_Code_Type SMALLINT,
  Product_Code_Max SMALLINT,
  Ledger1_Cust_Supp SMALLINT,
  Ledger2_Cust_Supp SMALLINT,
  Ledger3_Cust_Supp SMALLINT,
  Ledger4_Cust_Supp SMALLINT,
  Ledger5_Cust_Supp SMALLINT,
  Ledger6_Cust_Supp SMALLINT,
  Ledger7_Cust_Supp SMALLINT,
  Ledger8_Cust_Supp SMALLINT,
  Ledger9_Cust_Supp SMALLINT,
  Stock_Count_Status SMALLINT DEFAULT 0,
  Stock_Count_Id INTEGER,
  Stock_Count_User INTEGER,
  Stock_Count_Date TIMESTAMP,
  Country_Code CHAR(2),
  CREDIT_HOLD_CREDIT_TYPE CHAR(2),
  MULTI_DELIV_ORDERS SMALLINT DEFAULT 0,
  PAYMENT_TERMS_RULE SMALLINT DEFAULT 0,
  PAYMENT_TERMS_LITERAL VARCHAR(100),
  VOUCHER_GROUP_INV CHAR(2),
  VOUCHER_GROUP_CN CHAR(2),
  VOUCHER_GROUP_COS CHAR(2),
  VOUCHER_GROUP_GRNI CHAR(2),
  VOUCHER_GROUP_OTHER CHAR(2),
  VAT_CODE_MIXED_INLAND CHAR(2),
  VAT_CODE_MIXED_INTRA_EC CHAR(2),
  VAT_CODE_MIXED_EXPORT CHAR(2),
  Inter_Co_VAT_Code CHAR(2),
  QLA_Cost_Centre_Rule SMALLINT,
  CUSTOMER_COST_CENTRE VARCHAR(5),
  QLA_Project_Rule SMALLINT,
  FREIGHT_REVENUE_ACCOUNT CHAR(7),
  FREIGHT_REVENUE_COST_CENTRE VARCHAR(5),
  FREIGHT_REVENUE_PROJECT VARCHAR(7),
  FREIGHT_EXPENSE_ACCOUNT CHAR(7),
  FREIGHT_EXPENSE_COST_CENTRE VARCHAR(5),
  FREIGHT_EXPENSE_PROJECT VARCHAR(7),
  MERGE_INV_DEL_NOTE SMALLINT DEFAULT 0,
  PRINT_HEADERS_AND_FOOTERS SMALLINT DEFAULT 0,
  ALLOW_AUTO_EMAILING SMALLINT,
  ZUGFERD_INVOICES SMALLINT,
  EMAIL_SUBJECT_NEW_INVOICE VARCHAR(255),
  EMAIL_MESSAGE_NEW_INVOICE TEXT,
  EMAIL_SUBJECT_NEW_CREDIT_NOTE VARCHAR(255),
  EMAIL_MESSAGE_NEW_CREDIT_NOTE TEXT,
  PO_Delivery_Address TEXT,
  PRIMARY KEY (Company)
);

-- Named switches; Value is read as a Boolean and, for "System Type", a number.
CREATE TABLE KVN.Application (
  Company CHAR(3) NOT NULL,
  Property VARCHAR(50) NOT NULL,
  Value INTEGER NOT NULL,
  Info VARCHAR(255),
  PRIMARY KEY (Company, Property)
);

-- A removed user (Status 2) keeps its row; a new registration gets a new id.
CREATE TABLE KVN.Users (
  User_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  QLA_USER_ID CHAR(3) NOT NULL,
  Status SMALLINT DEFAULT 1 NOT NULL,
  MAINTAIN_ORDERS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_RETURNS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_CUSTOMERS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_CUST_REG SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PURCHASES SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_SUPPLIERS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_SUPP_REG SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_STK_MOVES SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_STK_VALUE SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_STK_COUNT SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PRODUCTS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_SO_PRICES SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PO_PRICES SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PROD_GRPS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PICK_GRPS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_BUYERS SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_WAREHOUSES SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_CONTROL SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_FREIGHT SMALLINT DEFAULT 0 NOT NULL,
  MAINTAIN_PRICE_BANDS SMALLINT DEFAULT 0 NOT NULL,
  CREDIT_HOLD_OVERRIDE SMALLINT DEFAULT 0 NOT NULL,
  PRIMARY KEY (User_Id)
);
CREATE INDEX IX_USERS_COMPANY ON KVN.Users (Company, QLA_USER_ID, Status);

CREATE TABLE KVN.Warehouses (
  Warehouse_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  Warehouse_Name VARCHAR(50) NOT NULL,
  Status SMALLINT DEFAULT 1 NOT NULL,
  PRIMARY KEY (Warehouse_Id)
);
CREATE INDEX IX_WAREHOUSES_COMPANY ON KVN.Warehouses (Company, Status);

CREATE TABLE KVN.Pick_Groups (
  PICK_GROUP_ID INTEGER NOT NULL,
  COMPANY CHAR(3) NOT NULL,
  PICK_GROUP_NAME VARCHAR(50) NOT NULL,
  PRIMARY KEY (PICK_GROUP_ID)
);
CREATE UNIQUE INDEX UX_PICK_GROUPS_NAME ON KVN.Pick_Groups (COMPANY, PICK_GROUP_NAME);

-- At most one pick group per product group (ids are global).
CREATE TABLE KVN.Pick_Groups_Detail (
  PRODUCT_GROUP_ID INTEGER NOT NULL,
  PICK_GROUP_ID INTEGER NOT NULL,
  UPDATED_BY INTEGER,
  UPDATED_AT TIMESTAMP,
  PRIMARY KEY (PRODUCT_GROUP_ID)
);
CREATE INDEX IX_PICK_GROUPS_DETAIL_GROUP ON KVN.Pick_Groups_Detail (PICK_GROUP_ID);

-- Accounting accounts registered as customers. No Account_Name or Status
-- columns: the customer lists take them from VOLMAR.KRTG01.
CREATE TABLE KVN.Customers (
  Company CHAR(3) NOT NULL,
  Account CHAR(7) NOT NULL,
  Invoice_Copies SMALLINT DEFAULT 0 NOT NULL,
  Price_Band CHAR(1),
  Send_Auto_Emails SMALLINT DEFAULT 1 NOT NULL,
  Cost_Centre VARCHAR(5),
  PRIMARY KEY (Company, Account)
);

CREATE TABLE KVN.Delivery_Addresses (
  Delivery_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  Account CHAR(7) NOT NULL,
  Delivery_Name VARCHAR(50) NOT NULL,
  Address_1 VARCHAR(50) NOT NULL,
  Address_2 VARCHAR(50),
  Address_3 VARCHAR(50),
  Town VARCHAR(50) NOT NULL,
  Postcode VARCHAR(15) NOT NULL,
  Country VARCHAR(50),
  Country_Code CHAR(2) NOT NULL,
  Delivery_Notes TEXT,
  Cost_Centre VARCHAR(5),
  Status SMALLINT DEFAULT 1 NOT NULL,
  PRIMARY KEY (Delivery_Id)
);
CREATE INDEX IX_DELIVERY_ADDRESSES_ACCOUNT ON KVN.Delivery_Addresses (Company, Account);
CREATE UNIQUE INDEX UX_DELIVERY_ADDRESSES_NAME ON KVN.Delivery_Addresses (Delivery_Name);

-- Delivery_Id: a delivery address of the customer, -1 the invoice address.
CREATE TABLE KVN.Buyers (
  Buyer_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  Account CHAR(7) NOT NULL,
  Buyer_Name VARCHAR(50) NOT NULL,
  Telephone VARCHAR(30),
  Telephone_Ext VARCHAR(30),
  Mobile VARCHAR(30),
  Fax VARCHAR(30),
  Email VARCHAR(100),
  Delivery_Id INTEGER,
  Status SMALLINT DEFAULT 1 NOT NULL,
  PRIMARY KEY (Buyer_Id)
);
CREATE INDEX IX_BUYERS_ACCOUNT ON KVN.Buyers (Company, Account);
CREATE INDEX IX_BUYERS_DELIVERY ON KVN.Buyers (Delivery_Id);

-- Accounting accounts registered as suppliers; a NULL override means the
-- account's own value applies.
CREATE TABLE KVN.Suppliers (
  Company CHAR(3) NOT NULL,
  Account CHAR(7) NOT NULL,
  CONTACT_NAME VARCHAR(50),
  TELEPHONE VARCHAR(30),
  FAX VARCHAR(30),
  EMAIL VARCHAR(100),
  EDITED_ADDRESS TEXT,
  COUNTRY_CODE CHAR(2),
  CURRENCY CHAR(3),
  PRIMARY KEY (Company, Account)
);

CREATE TABLE KVN.Supplier_Contacts (
  Contact_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  Account CHAR(7) NOT NULL,
  Contact_Name VARCHAR(50) NOT NULL,
  Telephone VARCHAR(30),
  Telephone_Ext VARCHAR(30),
  Mobile VARCHAR(30),
  Fax VARCHAR(30),
  Email VARCHAR(100),
  Status SMALLINT DEFAULT 1 NOT NULL,
  PRIMARY KEY (Contact_Id)
);
CREATE INDEX IX_SUPPLIER_CONTACTS_ACCOUNT ON KVN.Supplier_Contacts (Company, Account);

-- Our purchasing buyers; PO_Limit in the home currency.
CREATE TABLE KVN.PO_Buyers (
  Company CHAR(3) NOT NULL,
  User_Id INTEGER NOT NULL,
  Telephone VARCHAR(30),
  Telephone_Ext VARCHAR(30),
  Mobile VARCHAR(30),
  Fax VARCHAR(30),
  Email VARCHAR(100),
  PO_Limit NUMERIC(19,4) DEFAULT 0 NOT NULL,
  Status SMALLINT DEFAULT 1 NOT NULL,
  PRIMARY KEY (Company, User_Id)
);

CREATE TABLE KVN.Product_Price_Bands (
  Company CHAR(3) NOT NULL,
  Price_Band CHAR(1) NOT NULL,
  Band_Name VARCHAR(50),
  PRIMARY KEY (Company, Price_Band)
);
-- Band codes are unique per company whatever their letter case.
CREATE UNIQUE INDEX UX_PRODUCT_PRICE_BANDS_CODE ON KVN.Product_Price_Bands (Company, UPPER(Price_Band));

-- Freight bands: the first band whose WEIGHT is at least the order weight.
CREATE TABLE KVN.FREIGHT_CHARGES (
  COMPANY CHAR(3) NOT NULL,
  WEIGHT NUMERIC(19,4) NOT NULL,
  FREIGHT_COST_INTERNAL NUMERIC(19,4) NOT NULL,
  FREIGHT_COST_EXPORT NUMERIC(19,4) NOT NULL,
  PRIMARY KEY (COMPANY, WEIGHT)
);

CREATE TABLE KVN.Product_Groups (
  Company CHAR(3) NOT NULL,
  Product_Group_Id INTEGER NOT NULL,
  Product_Group_Name VARCHAR(50) NOT NULL,
  Service SMALLINT DEFAULT 0 NOT NULL,
  Prices_Inc_VAT SMALLINT DEFAULT 0 NOT NULL,
  Status SMALLINT DEFAULT 1 NOT NULL,
  Revenue_Account CHAR(7),
  Cost_Centre VARCHAR(5),
  VAT_Code_Internal CHAR(2),
  VAT_Code_Intra_EC CHAR(2),
  VAT_Code_Non_EC CHAR(2),
  Stock_Accounts_Id INTEGER,
  PRIMARY KEY (Company, Product_Group_Id)
);
CREATE UNIQUE INDEX UX_PRODUCT_GROUPS_ID ON KVN.Product_Groups (Product_Group_Id);

-- Adjustment_Type_Id 900 = stock account, 901 = cost of sales, others the
-- contra account of that movement type.
CREATE TABLE KVN.Product_Group_Stk_Accs (
  Company CHAR(3) NOT NULL,
  Product_Group_Id INTEGER NOT NULL,
  Adjustment_Type_Id INTEGER NOT NULL,
  Stock_Account CHAR(7),
  PRIMARY KEY (Company, Product_Group_Id, Adjustment_Type_Id)
);

CREATE TABLE KVN.Products (
  Company CHAR(3) NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Product_Name VARCHAR(50) NOT NULL,
  Product_Desc TEXT,
  Product_Add_Desc TEXT,
  Product_Group_Id INTEGER NOT NULL,
  Language_Id INTEGER,
  Status SMALLINT DEFAULT 1 NOT NULL,
  Issue_Unit_Id INTEGER DEFAULT 1 NOT NULL,
  Unit_Size VARCHAR(20),
  Unit_Weight NUMERIC(19,4),
  Orig_Ref VARCHAR(20),
  PO_Currency CHAR(3),
  PO_Unit_Price NUMERIC(19,4),
  For_Sale SMALLINT DEFAULT 1 NOT NULL,
  For_Purchase SMALLINT DEFAULT 1 NOT NULL,
  Project VARCHAR(7),
  Commodity_Code VARCHAR(10),
  Webshop_Product SMALLINT DEFAULT 0 NOT NULL,
  Available_Date TIMESTAMP,
  Allow_Order_Price SMALLINT DEFAULT 0 NOT NULL,
  PRIMARY KEY (Company, Product_Code)
);
CREATE INDEX IX_PRODUCTS_GROUP ON KVN.Products (Company, Product_Group_Id);

-- The current price is the row with the latest Start_Date before now.
CREATE TABLE KVN.Product_Prices (
  Company CHAR(3) NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Price_Band CHAR(1) NOT NULL,
  Start_Date TIMESTAMP NOT NULL,
  Price NUMERIC(19,4),
  UPDATED_BY INTEGER,
  UPDATED_AT TIMESTAMP,
  PRIMARY KEY (Company, Product_Code, Price_Band, Start_Date)
);

-- Column order matters: Tray_Id follows Device_Name.
CREATE TABLE KVN.Report_Dest (
  Report_Dest_Id INTEGER NOT NULL,
  Company CHAR(3) NOT NULL,
  User_Id INTEGER NOT NULL,
  Report_Id SMALLINT NOT NULL,
  Destination SMALLINT NOT NULL,
  Description VARCHAR(50),
  Device_Name VARCHAR(50),
  Tray_Id INTEGER DEFAULT 0 NOT NULL,
  Copies INTEGER DEFAULT 1 NOT NULL,
  Updated_At TIMESTAMP,
  Updated_By INTEGER,
  PRIMARY KEY (Report_Dest_Id)
);
CREATE INDEX IX_REPORT_DEST_USER ON KVN.Report_Dest (Company, Report_Id, User_Id);

-- Letterhead pictures: DOCUMENT_TYPE 1 invoice, 2 delivery note, 3 credit
-- note, 4 purchase order; DOCUMENT_HEADER 0 header, 1 footer.
CREATE TABLE KVN.DOCUMENT_GRAPHICS (
  COMPANY CHAR(3) NOT NULL,
  DOCUMENT_TYPE SMALLINT NOT NULL,
  DOCUMENT_LANGUAGE SMALLINT NOT NULL,
  DOCUMENT_HEADER SMALLINT NOT NULL,
  GRAPHIC BLOB,
  PRIMARY KEY (COMPANY, DOCUMENT_TYPE, DOCUMENT_LANGUAGE, DOCUMENT_HEADER)
);
