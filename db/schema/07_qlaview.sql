-- Views of the accounting product. In a database of our own the master
-- lists are plain tables; the two derived ones are views.

CREATE TABLE QLAView.Cost_Centre_Master (
  Company_Number CHAR(3) NOT NULL,
  Cost_Centre VARCHAR(5) NOT NULL,
  Cost_Centre_Title VARCHAR(50),
  PRIMARY KEY (Company_Number, Cost_Centre)
);

CREATE TABLE QLAView.Project_Master (
  Company_Number CHAR(3) NOT NULL,
  Project_Code VARCHAR(7) NOT NULL,
  Project_Title VARCHAR(50),
  PRIMARY KEY (Company_Number, Project_Code)
);

-- Credit types; T51_CREDIT_TYPE has the type of KRTG01.POSTINGS_LCP_LY and
-- Control.CREDIT_HOLD_CREDIT_TYPE.
CREATE TABLE QLAView.T51_VIEW_ALL_CO (
  T51_CO CHAR(3) NOT NULL,
  T51_CREDIT_TYPE CHAR(2) NOT NULL,
  T51_DESCRIPTION VARCHAR(50),
  PRIMARY KEY (T51_CO, T51_CREDIT_TYPE)
);

-- Tax types; T91_Tax_Percent in thousandths of a percent (19.5 % = 19500).
-- REAL, so that T91_Tax_Percent / 1000 keeps its fraction on both back ends.
CREATE TABLE QLAView.T91_View_All_Co (
  T91_Co CHAR(3) NOT NULL,
  T91_Tax_Type CHAR(2) NOT NULL,
  T91_Tax_Type_Name VARCHAR(50),
  T91_Tax_Percent REAL NOT NULL,
  T91_USAGE CHAR(1),
  PRIMARY KEY (T91_Co, T91_Tax_Type)
);

-- Projects in the form the recordset cache reads.
CREATE VIEW QLAView.VL_PROJECTS AS
  SELECT Company_Number AS Company, Project_Code AS Project, Project_Title
  FROM QLAView.Project_Master;

-- Company details for the credit-note documents: the company's own account
-- record (company + "000000000"), its VAT number (extension record "50":
-- the number in 1-15, the country prefix in 19-20, shown prefix first) and
-- the home currency and date format of its company parameter record.
CREATE VIEW QLAView.T90_VIEW AS
  SELECT SUBSTR(G.G01_DBKey, 1, 3) AS T90_CO,
         G.Account_Name AS T90_NAME,
         G.Name_Address AS T90_NAME_ADDRESS,
         G.Postcode AS T90_POSTCODE,
         G.Country AS T90_COUNTRY,
         G.Telephone AS T90_TELEPHONE,
         SUBSTR(V.Tovir_Data, 19, 2) || RTRIM(SUBSTR(V.Tovir_Data, 1, 15)) AS T90_VAT_NUMBER,
         SUBSTR(P.PAR_DATA, 50, 3) AS T90_CURRENCY,
         SUBSTR(P.PAR_DATA, 58, 1) AS T90_DATE_FORMAT
  FROM VOLMAR.KRTG01 G
  LEFT JOIN VOLMAR.TOVIR V
    ON V.G01_DBKEY = G.G01_DBKey AND V.TOVIR_REC_NUMBER = '50'
  LEFT JOIN VOLMAR.KRTPAR P
    ON P.PAR_DBKEY = '0' || SUBSTR(G.G01_DBKey, 1, 3) || '90000000'
  WHERE SUBSTR(G.G01_DBKey, 4, 9) = '000000000';
