-- The id of each product's latest ledger row (the highest of the company and
-- product), kept by the ledger's triggers (SchemaBuilder), which are made
-- after this fill from the rows already there.
CREATE TABLE KVN.Stock_Ledger_Latest (
  Company CHAR(3) NOT NULL,
  Product_Code VARCHAR(20) NOT NULL,
  Stock_Ledger_Id INTEGER NOT NULL,
  PRIMARY KEY (Company, Product_Code)
);
INSERT INTO KVN.Stock_Ledger_Latest (Company, Product_Code, Stock_Ledger_Id)
  SELECT Company, Product_Code, Max(Stock_Ledger_Id) FROM KVN.Stock_Ledger GROUP BY Company, Product_Code;
