-- Fixed lookup rows every database needs before the program starts.

-- 1 administrator (every right), 2 the rights of the user's flags, 3 none.
INSERT INTO KVN.User_Types (User_Type_Id) VALUES (1), (2), (3);

-- Value flags 0 on returns, counts and issues: those rows are valued at the
-- weighted average cost. 900 and 901 are account rows, never movements.
INSERT INTO KVN.Stock_Adjustment_Types
  (ADJUSTMENT_TYPE_ID, ADJUSTMENT_TYPE_0, ADJUSTMENT_TYPE_1,
   Stock_In_Enabled, Stock_Out_Enabled, Value_In_Enabled, Value_Out_Enabled)
VALUES
  (10, 'Goods Received', 'Wareneingang', 1, 0, 1, 0),
  (40, 'Warehouse Transfer', 'Lagerumbuchung', 1, 1, 0, 0),
  (50, 'Manual Increase', 'Manuelle Zunahme', 1, 0, 1, 0),
  (60, 'Manual Decrease', 'Manuelle Abnahme', 0, 1, 0, 1),
  (70, 'Manual Movement In', 'Manueller Zugang', 1, 0, 0, 0),
  (80, 'Manual Movement Out', 'Manueller Abgang', 0, 1, 0, 0),
  (90, 'Sales Return', 'Kundenretoure', 0, 0, 0, 0),
  (100, 'Stock Count', 'Inventur', 0, 0, 0, 0),
  (900, 'Stock Account', 'Bestandskonto', 0, 0, 0, 0),
  (901, 'Cost of Sales', 'Wareneinsatz', 0, 0, 0, 0);

INSERT INTO KVN.Sales_Order_Statuses (STATUS_ID, STATUS_NAME_0) VALUES
  (-100, 'Cancelled'),
  (0, 'Draft'),
  (5, 'Quotation'),
  (10, 'On Hold'),
  (20, 'In Picking'),
  (100, 'Completed');

INSERT INTO KVN.Languages (LANGUAGE_ID, LANGUAGE_NAME_0, LANGUAGE_NAME_1) VALUES
  (1, 'English', 'Englisch'),
  (2, 'German', 'Deutsch');

INSERT INTO KVN.Issue_Units (ISSUE_UNIT_ID, ISSUE_UNIT_NAME_0, ISSUE_UNIT_NAME_1) VALUES
  (1, 'Each', 'Stück'),
  (2, 'Box', 'Karton'),
  (3, 'Pack', 'Packung'),
  (4, 'Pair', 'Paar'),
  (5, 'Set', 'Satz'),
  (6, 'Metre', 'Meter'),
  (7, 'Kilogram', 'Kilogramm'),
  (8, 'Litre', 'Liter'),
  (9, 'Roll', 'Rolle'),
  (10, 'Hour', 'Stunde');

-- 999 is what a saved order holds when no method was chosen.
INSERT INTO KVN.Order_Methods (ORDER_METHOD_ID, ORDER_METHOD_NAME_0, ORDER_METHOD_NAME_1) VALUES
  (1, 'Telephone', 'Telefon'),
  (2, 'Fax', 'Fax'),
  (3, 'E-mail', 'E-Mail'),
  (4, 'Letter', 'Brief'),
  (5, 'Web Shop', 'Webshop'),
  (6, 'Sales Visit', 'Außendienst'),
  (999, 'Not Specified', 'Nicht angegeben');

INSERT INTO KVN.Return_Reasons (RETURN_REASON_ID, RETURN_REASON_0, RETURN_REASON_1) VALUES
  (1, 'Damaged in Transit', 'Transportschaden'),
  (2, 'Faulty', 'Defekt'),
  (3, 'Wrong Item Delivered', 'Falschlieferung'),
  (4, 'Ordered in Error', 'Fehlbestellung'),
  (5, 'Surplus to Requirements', 'Überbestand'),
  (6, 'Price Dispute', 'Preisreklamation');

-- Status 1 = EC member; XE is the fallback for unknown accounting codes.
INSERT INTO KVN.Countries (Code, Name_0, Name_1, Status, Address_Format) VALUES
  ('DE', 'Germany', 'Deutschland', 1, 1),
  ('AT', 'Austria', 'Österreich', 1, 1),
  ('BE', 'Belgium', 'Belgien', 1, 1),
  ('DK', 'Denmark', 'Dänemark', 1, 1),
  ('ES', 'Spain', 'Spanien', 1, 1),
  ('FR', 'France', 'Frankreich', 1, 1),
  ('IE', 'Ireland', 'Irland', 1, 0),
  ('IT', 'Italy', 'Italien', 1, 1),
  ('LU', 'Luxembourg', 'Luxemburg', 1, 1),
  ('NL', 'Netherlands', 'Niederlande', 1, 1),
  ('PL', 'Poland', 'Polen', 1, 1),
  ('SE', 'Sweden', 'Schweden', 1, 1),
  ('CH', 'Switzerland', 'Schweiz', 0, 1),
  ('GB', 'United Kingdom', 'Vereinigtes Königreich', 0, 0),
  ('NO', 'Norway', 'Norwegen', 0, 1),
  ('US', 'United States', 'Vereinigte Staaten', 0, 0),
  ('XI', 'Northern Ireland', 'Nordirland', 2, 0),
  ('XE', 'Other', 'Sonstige', 0, 0);

-- This schema has the e-invoice columns (Control.ZUGFERD_INVOICES).
INSERT INTO KVN.VERSION (VERSION_NUMBER) VALUES (125);
