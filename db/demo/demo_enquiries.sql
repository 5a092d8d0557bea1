-- Rows of the demo company 001 that the enquiries must be able to show and
-- that ordinary trading does not make: e-mail records split in every way,
-- blank translations, and the archive of the release before the ledger.
-- Run by `ldx-db demo` after the trading history.

-- E-mail records: 88+89+90, 88 alone, 89 without 88, none.
UPDATE VOLMAR.TOVIR SET Tovir_Data = 'erberatung' WHERE G01_DBKEY = '001100011000' AND TOVIR_REC_NUMBER = '89';
INSERT INTO VOLMAR.TOVIR (G01_DBKEY, TOVIR_REC_NUMBER, Tovir_Data) VALUES ('001100011000', '90', '.de');
UPDATE VOLMAR.TOVIR SET Tovir_Data = 'info@helvetia.ch' WHERE G01_DBKEY = '001100019000' AND TOVIR_REC_NUMBER = '88';
DELETE FROM VOLMAR.TOVIR WHERE G01_DBKEY = '001100019000' AND TOVIR_REC_NUMBER = '89';
DELETE FROM VOLMAR.TOVIR WHERE G01_DBKEY = '001100020000' AND TOVIR_REC_NUMBER = '88';
DELETE FROM VOLMAR.TOVIR WHERE G01_DBKEY = '001100014000' AND TOVIR_REC_NUMBER IN ('88', '89');

-- A blank German name (not Null) on a movement type and on a country.
UPDATE KVN.Stock_Adjustment_Types SET ADJUSTMENT_TYPE_1 = ' ' WHERE ADJUSTMENT_TYPE_ID = 70;
UPDATE KVN.Countries SET Name_1 = ' ' WHERE Code = 'LU';

-- The archive: a row without adjustments, one of a product that is gone,
-- an adjustment of an unknown type and one of an unknown user.
INSERT INTO KVN.STOCK (COMPANY, PRODUCT_CODE, Adjustments) VALUES
  ('001', 'PAP-A4-80', 3),
  ('001', 'ENV-C4-250', NULL),
  ('001', 'PEN-BALL-BL', 1),
  ('001', 'OLD-RIBBON', 2);

INSERT INTO KVN.STOCK_ADJUSTMENTS (COMPANY, PRODUCT_CODE, ADJUSTMENT_TYPE_ID, Adjustment, Comments, Updated_At, Updated_By) VALUES
  ('001', 'PAP-A4-80', 50, 120, 'Opening count', TO_DATE('20240105 09:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  ('001', 'PAP-A4-80', 60, -4, 'Damaged pallet', TO_DATE('20240212 14:30:00', 'yyyymmdd hh24:mi:ss'), 4),
  ('001', 'PAP-A4-80', 77, 2, 'Type of the old release', TO_DATE('20240301 10:00:00', 'yyyymmdd hh24:mi:ss'), 4),
  ('001', 'PEN-BALL-BL', 80, -6, 'Samples', TO_DATE('20240315 11:15:00', 'yyyymmdd hh24:mi:ss'), 99),
  ('001', 'OLD-RIBBON', 50, 10, 'Typewriter ribbons', TO_DATE('20230910 08:45:00', 'yyyymmdd hh24:mi:ss'), 1),
  ('001', 'OLD-RIBBON', 80, -8, NULL, TO_DATE('20231020 16:00:00', 'yyyymmdd hh24:mi:ss'), 1);
