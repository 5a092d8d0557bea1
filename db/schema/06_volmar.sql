-- Tables of the accounting product that the program reads (never writes).

-- Accounts: G01_DBKey = company(3) + account(7) + "00"; the company's own
-- record is company + "000000000". Name_Address lines are joined by ":".
CREATE TABLE VOLMAR.KRTG01 (
  G01_DBKey CHAR(12) NOT NULL,
  Account_Name VARCHAR(50),
  Name_Address VARCHAR(200),
  Postcode VARCHAR(15),
  Country CHAR(2),
  Contact_Name VARCHAR(50),
  Telephone VARCHAR(30),
  Status SMALLINT,
  Currency_Code CHAR(2),
  Payment_Terms VARCHAR(3),
  CREDIT_LIMIT NUMERIC(19,4),
  POSTINGS_LCP_LY CHAR(2),
  PRIMARY KEY (G01_DBKey)
);

-- Nominal accounts; Analysis_Rule 'C' cost centre, 'P' project, 'B' both.
CREATE TABLE VOLMAR.KRTG01N (
  G01_DBKey CHAR(12) NOT NULL,
  Account_Name VARCHAR(50),
  Analysis_Rule CHAR(1),
  PRIMARY KEY (G01_DBKey)
);

-- Parameter records with fixed-position keys and data.
CREATE TABLE VOLMAR.KRTPAR (
  PAR_DBKEY CHAR(12) NOT NULL,
  PAR_DATA VARCHAR(200) NOT NULL,
  PRIMARY KEY (PAR_DBKEY)
);

-- Extension records of an account: 11/12 address continuation, 50 VAT
-- number, 60 accrual account, 80 fax, 88-90 e-mail pieces.
CREATE TABLE VOLMAR.TOVIR (
  G01_DBKEY CHAR(12) NOT NULL,
  TOVIR_REC_NUMBER CHAR(2) NOT NULL,
  Tovir_Data VARCHAR(100),
  PRIMARY KEY (G01_DBKEY, TOVIR_REC_NUMBER)
);

-- Signing certificate per company (a PKCS#12 file); may have no row.
CREATE TABLE VOLMAR.QLA_CERT (
  Company CHAR(3) NOT NULL,
  Signature BLOB,
  Password VARCHAR(100),
  PRIMARY KEY (Company)
);
