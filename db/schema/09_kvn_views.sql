-- The three views of derived quantities and balances the program reads.

-- Quantity in picking per company, warehouse and product.
-- A sales order sub moves to In Picking (status 20) when its pick list is
-- issued; its stock leaves the ledger only when the sub is Completed (100),
-- when the issue rows are written. Between the two, the lines of a status-20
-- sub are the stock that is promised but still on the shelf: the stock check
-- of a new order subtracts them from the warehouse quantity of the ledger.
-- The sub carries the warehouse, the lines the products; several rows per
-- product are allowed (the readers sum them). Service products never reach
-- the ledger and are never asked for, so they need no filter here.
CREATE VIEW KVN.Stock_In_Picking AS
  SELECT OS.Company, OS.Warehouse_Id, OSL.Product_Code, OSL.Quantity
  FROM KVN.Order_Sub OS
  JOIN KVN.Order_Sub_Lines OSL
    ON OSL.Company = OS.Company
   AND OSL.Order_Number = OS.Order_Number
   AND OSL.Order_Sub_Id = OS.Order_Sub_Id
  WHERE OS.Order_Sub_Status = 20;

-- Open purchase order quantity per company and product.
-- Only an Authorised order (status 10) can still be received: Drafts are not
-- yet sent, and Completed, Lapsed, Aborted and Cancelled orders expect no
-- more goods. Within it, only Unfulfilled lines (201) are still to follow,
-- each with Ordered_Qty - Received_Qty (Received_Qty is cumulative), as the
-- goods-receipt screen computes To_Follow. Non-stock lines have no product
-- code. Grouped, so there is at most one row per company and product: the
-- readers join it without summing.
CREATE VIEW KVN.Stock_On_Order AS
  SELECT PO.Company, POL.Product_Code,
         SUM(POL.Ordered_Qty - POL.Received_Qty) AS Qty_On_Order
  FROM KVN.Purch_Orders PO
  JOIN KVN.Purch_Order_Lines POL
    ON POL.Company = PO.Company AND POL.PO_Number = PO.PO_Number
  WHERE PO.PO_Status = 10
    AND POL.PO_Line_Status = 201
    AND POL.Product_Code IS NOT NULL
  GROUP BY PO.Company, POL.Product_Code;

-- Balance in the home currency per company and registered customer.
-- The accounting product keeps the real balance; what the program itself
-- sends it are invoices (Order_Sub rows reaching Completed, with their gross
-- Invoice_Total in the home currency) and credit notes (Returns, with their
-- gross Return_Total). The balance is therefore invoiced less credited.
-- Subs with Payment_Status 1 are external orders settled outside the
-- accounting product and do not add to the balance. Payments are booked in
-- the accounting product only and are not visible here. Every registered
-- customer has exactly one row (0 when nothing is invoiced), as the credit
-- checks expect one row.
CREATE VIEW KVN.CUSTOMER_ACCOUNT_BALANCE AS
  SELECT C.Company AS COMPANY_NUMBER,
         C.Account AS ACCOUNT_NUMBER,
         COALESCE(INV.Invoiced, 0) - COALESCE(CRN.Credited, 0) AS ACCOUNTBALANCE
  FROM KVN.Customers C
  LEFT JOIN (
    SELECT O.Company, O.Account, SUM(OS.Invoice_Total) AS Invoiced
    FROM KVN.Orders O
    JOIN KVN.Order_Sub OS
      ON OS.Company = O.Company AND OS.Order_Number = O.Order_Number
    WHERE OS.Order_Sub_Status = 100
      AND COALESCE(OS.Payment_Status, 0) <> 1
    GROUP BY O.Company, O.Account
  ) INV ON INV.Company = C.Company AND INV.Account = C.Account
  LEFT JOIN (
    SELECT R.Company, R.Account, SUM(R.Return_Total) AS Credited
    FROM KVN.Returns R
    GROUP BY R.Company, R.Account
  ) CRN ON CRN.Company = C.Company AND CRN.Account = C.Account;
