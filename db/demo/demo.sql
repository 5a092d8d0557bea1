-- Demo companies: 001 "Nordlicht Bürobedarf GmbH", an office supplies
-- wholesaler in Hamburg with two warehouses, and 002 "Nordlicht Service GmbH",
-- a small service company that shares its currencies, payment terms and
-- countries with 001. Loaded after the schema and the fixed rows.
-- Dates are written with TO_DATE, so each back end stores its own form.

INSERT INTO VOLMAR.KRTG01
  (G01_DBKey, Account_Name, Name_Address, Postcode, Country, Contact_Name, Telephone, Status, Currency_Code, Payment_Terms, CREDIT_LIMIT, POSTINGS_LCP_LY)
VALUES
  ('001000000000', 'Nordlicht Bürobedarf GmbH', 'Nordlicht Bürobedarf GmbH:Am Sandtorkai 12:Hamburg', '20457', 'DE', NULL, '+49 40 3344 5500', 1, '00', ' ', NULL, NULL),
  ('002000000000', 'Nordlicht Service GmbH', 'Nordlicht Service GmbH:Überseering 7:Bremen', '28217', 'DE', NULL, '+49 421 77 1200', 1, '00', ' ', NULL, NULL),
  ('001390000000', 'Goods Received Not Invoiced', 'Goods Received Not Invoiced', NULL, NULL, NULL, NULL, 1, '00', ' ', NULL, NULL),
  ('002390000000', 'Goods Received Not Invoiced', 'Goods Received Not Invoiced', NULL, NULL, NULL, NULL, 1, '00', ' ', NULL, NULL),
  ('001100010000', 'Hansa Kanzleibedarf KG', 'Hansa Kanzleibedarf KG:Mönckebergstraße 17:Hamburg', '20095', 'DE', 'Petra Lorenz', '+49 40 3091 220', 1, '00', '30', 150, '00'),
  ('001100011000', 'Elbufer Steuerberatung', 'Elbufer Steuerberatung:Große Elbstraße 145:Hamburg', '22767', 'DE', 'Dr. Anke Sommer', '+49 40 380 1760', 1, '00', '14', 30, '00'),
  ('001100012000', 'Stadtwerke Lüneburg GmbH', 'Stadtwerke Lüneburg GmbH:Am Alten Eisenwerk 2:Lüneburg', '21339', 'DE', 'Holger Brandes', '+49 4131 489 0', 1, '00', '30', 500, '00'),
  ('001100013000', 'Gymnasium am Stadtpark', 'Gymnasium am Stadtpark:Stadtparkweg 4:Hannover', '30175', 'DE', 'Sekretariat', '+49 511 168 4410', 1, '00', '30', 50, '00'),
  ('001100014000', 'Kanzlei Brandt & Partner', 'Kanzlei Brandt & Partner:Am Wall 120:Bremen', '28195', 'DE', 'Maren Brandt', '+49 421 32 8844', 1, '00', '14', 0, '00'),
  ('001100015000', 'Weser Logistik AG', 'Weser Logistik AG:Hafenstraße 60:Bremen', '28217', 'DE', 'Frank Ohlsen', '+49 421 61 0300', 1, '00', 'M1', 400, '00'),
  ('001100016000', 'Alpen Büro GmbH', 'Alpen Büro GmbH:Mariahilfer Straße 88:Wien', '1070', 'AT', 'Sabine Gruber', '+43 1 523 4411', 1, '00', '30', 120, '00'),
  ('001100017000', 'Van Dijk Kantoorartikelen B.V.', 'Van Dijk Kantoorartikelen B.V.:Coolsingel 42:Rotterdam', '3011 AD', 'NL', 'Pieter van Dijk', '+31 10 414 2290', 1, '00', '30', 200, '00'),
  ('001100018000', 'Bureau Moreau SARL', 'Bureau Moreau SARL:12 Rue de la République:Lyon', '69002', 'FR', 'Claire Moreau', '+33 4 78 42 18 90', 1, '00', '60', 80, '00'),
  ('001100019000', 'Helvetia Papeterie AG', 'Helvetia Papeterie AG:Bahnhofstrasse 31:Zürich', '8001', 'CH', 'Urs Keller', '+41 44 211 3030', 1, '00', '30', 100, '01'),
  ('001100020000', 'Harbour Books Ltd', 'Harbour Books Ltd:14 Wapping High Street:London', 'E1W 1NG', 'GB', 'James Whitfield', '+44 20 7488 1020', 1, '00', '30', 60, '00'),
  ('001100021000', 'Schreibwaren Petersen', 'Schreibwaren Petersen:Holstenstraße 9:Kiel', '24103', 'DE', 'Jens Petersen', '+49 431 97 1155', 1, '00', '7', 20, '99'),
  ('001100022000', 'Nordsee Hotels GmbH', 'Nordsee Hotels GmbH:Strandstraße 1:Cuxhaven', '27476', 'DE', 'Ilka Harms', '+49 4721 40 600', 1, '00', '30', 100, '00'),
  ('001100023000', 'Druckerei Albers OHG', 'Druckerei Albers OHG:Hauptstraße 77:Stade', '21682', 'DE', 'Karl Albers', '+49 4141 22 019', 2, '00', '30', 0, '00'),
  ('001100024000', 'Ingenieurbüro Lang', 'Ingenieurbüro Lang:Podbielskistraße 33:Hannover', '30163', 'DE', 'Tobias Lang', '+49 511 62 7700', 1, '00', '30', 40, '00'),
  ('001100025000', 'Praxis Dr. Yilmaz', 'Praxis Dr. Yilmaz:Osterstraße 101:Hamburg', '20259', 'DE', 'Dr. Deniz Yilmaz', '+49 40 491 2288', 1, '00', '14', 25, '00'),
  ('001100026000', 'Stadtbibliothek Celle', 'Stadtbibliothek Celle:Arno-Schmidt-Platz 1:Celle', '29221', 'DE', 'Beate Kühn', '+49 5141 12 444', 3, '00', '30', 30, '00'),
  ('001700010000', 'Papierwerk Sachsen GmbH', 'Papierwerk Sachsen GmbH:Industriestraße 5:Leipzig', '04179', 'DE', 'Uwe Richter', '+49 341 449 000', 1, '00', '30', NULL, NULL),
  ('001700011000', 'Kuvert & Co. KG', 'Kuvert & Co. KG:Eckendorfer Straße 50:Bielefeld', '33609', 'DE', 'Nina Kampmann', '+49 521 33 4700', 1, '00', '30', NULL, NULL),
  ('001700012000', 'Schreibgeräte Müller GmbH', 'Schreibgeräte Müller GmbH:Fürther Straße 212:Nürnberg', '90429', 'DE', 'Stefan Müller', '+49 911 326 50', 1, '00', '60', NULL, NULL),
  ('001700013000', 'Bright Office Inc.', 'Bright Office Inc.:400 N Michigan Ave:Chicago IL', '60611', 'US', 'Laura Chen', '+1 312 555 0147', 1, '01', '60', NULL, NULL),
  ('001700014000', 'Printwell Supplies Ltd', 'Printwell Supplies Ltd:Trafford Park Road 8:Manchester', 'M17 1HG', 'GB', 'Gareth Hughes', '+44 161 872 4400', 1, '02', '30', NULL, NULL),
  ('001700015000', 'Ordnerfabrik Nord GmbH', 'Ordnerfabrik Nord GmbH:Billbrookdeich 150:Hamburg', '22113', 'DE', 'Heike Wolter', '+49 40 733 1900', 1, '00', '30', NULL, NULL),
  ('001700016000', 'Swiss Desk AG', 'Swiss Desk AG:Güterstrasse 90:Basel', '4053', 'CH', 'Reto Baumann', '+41 61 270 8800', 1, '03', '30', NULL, NULL),
  ('001700017000', 'Logistik Express GmbH', 'Logistik Express GmbH:Ausschläger Elbdeich 4:Hamburg', '20539', 'DE', 'Dispo', '+49 40 789 6000', 1, '00', '14', NULL, NULL),
  ('001700019000', 'Northern Paper Mills Ltd', 'Northern Paper Mills Ltd:Canal Wharf 3:Leeds', 'LS11 5PS', 'GB', 'Emma Clarke', '+44 113 496 0210', 1, '02', '30', NULL, NULL),
  ('001700020000', 'Göta Kontorsvaror AB', 'Göta Kontorsvaror AB:Kungsportsavenyen 12:Göteborg', '411 36', 'SE', 'Elin Lindqvist', '+46 31 711 4020', 1, '04', '30', NULL, NULL),
  ('001700021000', 'Thames Stationers Ltd', 'Thames Stationers Ltd:22 Southwark Street:London', 'SE1 1TU', 'GB', 'Oliver Grant', '+44 20 7403 5511', 3, '02', '30', NULL, NULL),
  ('001700022000', 'Messeservice Kiel GmbH', 'Messeservice Kiel GmbH:Schwentinestraße 8:Kiel', '24149', 'DE', 'Britta Sönksen', '+49 431 20 4400', 1, '99', '14', NULL, NULL),
  ('002100010000', 'Bremer Druckhaus GmbH', 'Bremer Druckhaus GmbH:Universitätsallee 18:Bremen', '28359', 'DE', 'Ralf Meyer', '+49 421 22 9090', 1, '00', '30', 80, '00'),
  ('002100011000', 'Kaffeerösterei Vegesack', 'Kaffeerösterei Vegesack:Alte Hafenstraße 3:Bremen', '28757', 'DE', 'Svenja Lüders', '+49 421 66 1234', 1, '00', '14', 20, '00'),
  ('002100012000', 'Oldenburger Anwaltskontor', 'Oldenburger Anwaltskontor:Schloßplatz 10:Oldenburg', '26122', 'DE', 'Lars Eilers', '+49 441 99 4500', 1, '00', '30', 0, '00'),
  ('002700010000', 'Ersatzteil-Zentrale Hannover GmbH', 'Ersatzteil-Zentrale Hannover GmbH:Vahrenwalder Straße 269:Hannover', '30179', 'DE', 'Peter Hansen', '+49 511 63 0800', 1, '00', '30', NULL, NULL);

-- Accounts of 001 not yet registered (Customers > Add, Suppliers > Add).
INSERT INTO VOLMAR.KRTG01
  (G01_DBKey, Account_Name, Name_Address, Postcode, Country, Contact_Name, Telephone, Status, Currency_Code, Payment_Terms, CREDIT_LIMIT, POSTINGS_LCP_LY)
VALUES
  ('001100027000', 'Autohaus Behrens GmbH', 'Autohaus Behrens GmbH:Wandsbeker Chaussee 190:Hamburg', '22089', 'DE', 'Sven Behrens', '+49 40 251 7730', 1, '00', '30', 80, '00'),
  ('001100028000', 'Tierarztpraxis am Deich', 'Tierarztpraxis am Deich:Deichstraße 21:Husum', '25813', 'DE', 'Dr. Maike Jansen', '+49 4841 66 120', 1, '00', '14', 20, '00'),
  ('001100029000', 'Musikschule Wedel', 'Musikschule Wedel:Rosengarten 5:Wedel', '22880', 'DE', 'Anna Wolff', '+49 4103 91 440', 1, '00', '30', 15, '00'),
  ('001100030000', 'Fjord Kontorservice ApS', 'Fjord Kontorservice ApS:Vesterbrogade 64:København', '1620', 'DK', 'Mette Holm', '+45 33 21 4050', 1, '00', '30', 60, '00'),
  ('001100031000', 'Baugenossenschaft Elbe eG', 'Baugenossenschaft Elbe eG:Elbchaussee 300:Hamburg', '22609', 'DE', 'Jörg Matthiesen', '+49 40 822 1800', 1, '00', '30', 100, '00'),
  ('001700018000', 'Tintenwerk Hannover GmbH', 'Tintenwerk Hannover GmbH:Lister Meile 80:Hannover', '30161', 'DE', 'Olaf Krüger', '+49 511 34 2260', 1, '00', '30', NULL, NULL);

INSERT INTO VOLMAR.TOVIR
  (G01_DBKEY, TOVIR_REC_NUMBER, Tovir_Data)
VALUES
  ('001000000000', '50', '287331456         DE'),
  ('001000000000', '80', '+49 40 3344 5599'),
  ('001000000000', '88', 'info@nordlicht-buero.de'),
  ('002000000000', '50', '301118822         DE'),
  ('002000000000', '80', '+49 421 77 1299'),
  ('002000000000', '88', 'info@nordlicht-service.de'),
  ('001100010000', '88', 'einkauf@hansa-kanzle'),
  ('001100010000', '89', 'ibedarf-kg.de'),
  ('001100010000', '50', '8100100           DE'),
  ('001100011000', '88', 'einkauf@elbufer-steu'),
  ('001100011000', '89', 'erberatung.de'),
  ('001100011000', '50', '8100110           DE'),
  ('001100012000', '88', 'einkauf@stadtwerke-l'),
  ('001100012000', '89', 'ueneburg-gmb.de'),
  ('001100012000', '50', '8100120           DE'),
  ('001100012000', '11', ':Postfach 1160'),
  ('001100013000', '88', 'einkauf@gymnasium-am'),
  ('001100013000', '89', '-stadtpark.de'),
  ('001100013000', '50', '8100130           DE'),
  ('001100014000', '88', 'einkauf@kanzlei-bran'),
  ('001100014000', '89', 'dt-partner.de'),
  ('001100014000', '50', '8100140           DE'),
  ('001100015000', '88', 'einkauf@weser-logist'),
  ('001100015000', '89', 'ik-ag.de'),
  ('001100015000', '50', '8100150           DE'),
  ('001100015000', '80', '+49 421 61 0999'),
  ('001100016000', '88', 'purchasing@alpen-bue'),
  ('001100016000', '89', 'ro-gmbh.at'),
  ('001100016000', '50', 'U600160           AT'),
  ('001100017000', '88', 'purchasing@van-dijk-'),
  ('001100017000', '89', 'kantoorartikele.nl'),
  ('001100017000', '50', '8000170B01        NL'),
  ('001100018000', '88', 'purchasing@bureau-mo'),
  ('001100018000', '89', 'reau-sarl.fr'),
  ('001100018000', '50', '4500180           FR'),
  ('001100019000', '88', 'purchasing@helvetia-'),
  ('001100019000', '89', 'papeterie-ag.ch'),
  ('001100020000', '88', 'purchasing@harbour-b'),
  ('001100020000', '89', 'ooks-ltd.co.uk'),
  ('001100021000', '88', 'einkauf@schreibwaren'),
  ('001100021000', '89', '-petersen.de'),
  ('001100021000', '50', '8100210           DE'),
  ('001100022000', '88', 'einkauf@nordsee-hote'),
  ('001100022000', '89', 'ls-gmbh.de'),
  ('001100022000', '50', '8100220           DE'),
  ('001100023000', '88', 'einkauf@druckerei-al'),
  ('001100023000', '89', 'bers-ohg.de'),
  ('001100023000', '50', '8100230           DE'),
  ('001100024000', '88', 'einkauf@ingenieurbue'),
  ('001100024000', '89', 'ro-lang.de'),
  ('001100024000', '50', '8100240           DE'),
  ('001100025000', '88', 'einkauf@praxis-dr-yi'),
  ('001100025000', '89', 'lmaz.de'),
  ('001100025000', '50', '8100250           DE'),
  ('001100026000', '88', 'einkauf@stadtbibliot'),
  ('001100026000', '89', 'hek-celle.de'),
  ('001100026000', '50', '8100260           DE'),
  ('001700010000', '88', 'orders@papierwerk-sa'),
  ('001700010000', '89', 'chsen-gmbh.de'),
  ('001700010000', '60', '        3900000'),
  ('001700021000', '88', 'orders@thames-statio'),
  ('001700021000', '89', 'ners.co.uk'),
  ('001700022000', '88', 'einkauf@messeservice'),
  ('001700022000', '89', '-kiel.de'),
  ('001700022000', '60', '        3900000'),
  ('001700011000', '88', 'orders@kuvert-co-kg.'),
  ('001700011000', '89', 'de'),
  ('001700011000', '60', '        3900000'),
  ('001700011000', '80', '+49 521 33 4999'),
  ('001700012000', '88', 'orders@schreibgeraet'),
  ('001700012000', '89', 'e-mueller-g.de'),
  ('001700012000', '60', '        3900000'),
  ('001700013000', '88', 'orders@bright-office'),
  ('001700013000', '89', '-inc.com'),
  ('001700013000', '60', '        3900000'),
  ('001700014000', '88', 'orders@printwell-sup'),
  ('001700014000', '89', 'plies-ltd.co.uk'),
  ('001700014000', '60', '        3900000'),
  ('001700015000', '88', 'orders@ordnerfabrik-'),
  ('001700015000', '89', 'nord-gmbh.de'),
  ('001700015000', '60', '        3900000'),
  ('001700016000', '88', 'orders@swiss-desk-ag'),
  ('001700016000', '89', '.ch'),
  ('001700016000', '60', '        3900000'),
  ('001700017000', '88', 'orders@logistik-expr'),
  ('001700017000', '89', 'ess-gmbh.de'),
  ('001700017000', '60', '        3900000'),
  ('001700019000', '88', 'sales@northern-paper'),
  ('001700019000', '89', '-mills.co.uk'),
  ('001700020000', '88', 'order@gota-kontor.se'),
  ('001700020000', '60', '        3900000'),
  ('002100010000', '88', 'einkauf@bremer-druck'),
  ('002100010000', '89', 'haus-gmbh.de'),
  ('002100010000', '50', '8100100           DE'),
  ('002100011000', '88', 'einkauf@kaffeeroeste'),
  ('002100011000', '89', 'rei-vegesack.de'),
  ('002100011000', '50', '8100110           DE'),
  ('002100012000', '88', 'einkauf@oldenburger-'),
  ('002100012000', '89', 'anwaltskonto.de'),
  ('002100012000', '50', '8100120           DE'),
  ('002700010000', '88', 'orders@ersatzteil-ze'),
  ('002700010000', '89', 'ntrale-hann.de'),
  ('002700010000', '60', '        3900000');

INSERT INTO VOLMAR.KRTG01N
  (G01_DBKey, Account_Name, Analysis_Rule)
VALUES
  ('001310000000', 'Stock - Office Supplies', ' '),
  ('001311000000', 'Stock - Printer Supplies', ' '),
  ('001312000000', 'Stock - Books and Calendars', ' '),
  ('001390000000', 'Goods Received Not Invoiced', ' '),
  ('001400000000', 'Sales - Paper and Mailing', 'C'),
  ('001401000000', 'Sales - Writing and Desk', 'C'),
  ('001402000000', 'Sales - Printer Supplies', 'C'),
  ('001410000000', 'Sales - Reduced Rate', 'C'),
  ('001420000000', 'Sales - Services', 'B'),
  ('001440000000', 'Freight Revenue', 'C'),
  ('001510000000', 'Cost of Sales - Goods', ' '),
  ('001511000000', 'Cost of Sales - Printer Supplies', ' '),
  ('001520000000', 'Freight Expense', ' '),
  ('001590000000', 'Stock Adjustments', ' '),
  ('001591000000', 'Stock Count Differences', ' '),
  ('001592000000', 'Stock Write-Offs', ' '),
  ('002310000000', 'Stock - Spare Parts', ' '),
  ('002390000000', 'Goods Received Not Invoiced', ' '),
  ('002400000000', 'Sales - Spare Parts', ' '),
  ('002420000000', 'Sales - Repairs', ' '),
  ('002440000000', 'Freight Revenue', ' '),
  ('002510000000', 'Cost of Sales', ' '),
  ('002520000000', 'Freight Expense', ' '),
  ('002590000000', 'Stock Adjustments', ' ');

INSERT INTO VOLMAR.KRTPAR
  (PAR_DBKEY, PAR_DATA)
VALUES
  ('000190000000', 'Nordlicht Bürobedarf                          1  EUR     E        '),
  ('000194000000', 'ANALYSIS RULES                                                    '),
  ('0001T40ADM00', 'Administrator                 '),
  ('0001T40KMA00', 'Katrin Mahler                 '),
  ('0001T40JBE00', 'Jonas Berger                  '),
  ('0001T40SWE00', 'Stefan Weber                  '),
  ('0001T40LHO00', 'Lena Hoffmann                 '),
  ('0001T40TFI00', 'Tobias Fischer                '),
  ('0001T40MBR00', 'Marie Brandt                  '),
  ('0001T40OWA00', 'Oliver Wagner                 '),
  ('0001T40HSC00', 'Hanna Schulz                  '),
  ('000290000000', 'Nordlicht Service                             1  EUR     E        '),
  ('000294000000', 'ANALYSIS RULES                                                    '),
  ('0002T40ADM00', 'Administrator                 '),
  ('0002T40MKR00', 'Markus Krüger                 '),
  ('0002T40AJO00', 'Anna Jordan                   '),
  ('0002T1005500', '001       '),
  ('0002T1009300', '001       '),
  ('0002T100TA00', '001       '),
  ('0001550EUR00', 'Euro                     D                                      00'),
  ('0001550USD00', 'US Dollar                D                                      01'),
  ('0001550GBP00', 'Pound Sterling           D                                      02'),
  ('0001550CHF00', 'Swiss Franc              D                                      03'),
  ('0001550SEK00', 'Swedish Krona            D                                      04'),
  ('000156USD001', '1.0420   020126               '),
  ('000156USD002', '1.0850   010726               '),
  ('000156GBP001', '0.8420   020126               '),
  ('000156GBP002', '0.8610   010726               '),
  ('000156CHF001', '0.9380   020126               '),
  ('00019307  00', '7 days net             7      '),
  ('000193014 00', '14 days net           14      '),
  ('000193030 00', '30 days net           30      '),
  ('000193060 00', '60 days net           60      '),
  ('0001930M1 00', 'End of next month      0 1    '),
  ('0001TA00DE00', 'Germany                         '),
  ('0001TA00AT00', 'Austria                         '),
  ('0001TA00NL00', 'Netherlands                     '),
  ('0001TA00FR00', 'France                          '),
  ('0001TA00BE00', 'Belgium                         '),
  ('0001TA00IT00', 'Italy                           '),
  ('0001TA00CH00', 'Switzerland                     '),
  ('0001TA00GB00', 'United Kingdom                  '),
  ('0001TA00US00', 'United States                   ');

INSERT INTO QLAView.Cost_Centre_Master
  (Company_Number, Cost_Centre, Cost_Centre_Title)
VALUES
  ('001', '100', 'Sales Hamburg'),
  ('001', '200', 'Sales Hannover'),
  ('001', '300', 'Key Accounts'),
  ('001', '400', 'Export'),
  ('001', '900', 'Administration'),
  ('002', '100', 'Workshop'),
  ('002', '200', 'Field Service');

INSERT INTO QLAView.Project_Master
  (Company_Number, Project_Code, Project_Title)
VALUES
  ('001', 'SCHUL26', 'Schools Programme 2026'),
  ('001', 'MESSE26', 'Paperworld Trade Fair 2026'),
  ('001', 'WEBSHOP', 'Web Shop'),
  ('001', 'SORTIM', 'Standard Range'),
  ('002', 'WARTUNG', 'Maintenance Contracts');

INSERT INTO QLAView.T51_VIEW_ALL_CO
  (T51_CO, T51_CREDIT_TYPE, T51_DESCRIPTION)
VALUES
  ('001', '00', 'Standard Credit'),
  ('001', '01', 'Cash with Order'),
  ('001', '99', 'Credit Hold'),
  ('002', '00', 'Standard Credit'),
  ('002', '99', 'Credit Hold');

INSERT INTO QLAView.T91_View_All_Co
  (T91_Co, T91_Tax_Type, T91_Tax_Type_Name, T91_Tax_Percent, T91_USAGE)
VALUES
  ('001', '01', 'Standard Rate 19%', 19000, ' '),
  ('001', '02', 'Reduced Rate 7%', 7000, ' '),
  ('001', '03', 'Intra-EC Supply 0%', 0, ' '),
  ('001', '04', 'Export 0%', 0, ' '),
  ('001', '05', 'Exempt', 0, ' '),
  ('001', '06', 'Flat Rate 10.7%', 10700, ' '),
  ('001', '09', 'Former Rate 16%', 16000, 'N'),
  ('001', '10', 'Mixed Rates Inland', 0, ' '),
  ('001', '11', 'Mixed Rates Intra-EC', 0, ' '),
  ('001', '12', 'Mixed Rates Export', 0, ' '),
  ('002', '01', 'Standard Rate 19%', 19000, ' '),
  ('002', '02', 'Reduced Rate 7%', 7000, ' '),
  ('002', '03', 'Intra-EC Supply 0%', 0, ' '),
  ('002', '04', 'Export 0%', 0, ' ');

INSERT INTO KVN.Control
  (Company, Order_Number, Invoice_Number, PO_Number, Return_Number, VOUCHER_NUMBER_GRNI, VOUCHER_NUMBER_OTHER, Update_To_Lock, Product_Code_Type, Product_Code_Max, Ledger1_Cust_Supp, Ledger2_Cust_Supp, Ledger3_Cust_Supp, Ledger4_Cust_Supp, Ledger5_Cust_Supp, Ledger6_Cust_Supp, Ledger7_Cust_Supp, Ledger8_Cust_Supp, Ledger9_Cust_Supp, Stock_Count_Status, Country_Code, CREDIT_HOLD_CREDIT_TYPE, MULTI_DELIV_ORDERS, PAYMENT_TERMS_RULE, PAYMENT_TERMS_LITERAL, VOUCHER_GROUP_INV, VOUCHER_GROUP_CN, VOUCHER_GROUP_COS, VOUCHER_GROUP_GRNI, VOUCHER_GROUP_OTHER, VAT_CODE_MIXED_INLAND, VAT_CODE_MIXED_INTRA_EC, VAT_CODE_MIXED_EXPORT, QLA_Cost_Centre_Rule, CUSTOMER_COST_CENTRE, QLA_Project_Rule, FREIGHT_REVENUE_ACCOUNT, FREIGHT_REVENUE_COST_CENTRE, FREIGHT_REVENUE_PROJECT, FREIGHT_EXPENSE_ACCOUNT, FREIGHT_EXPENSE_COST_CENTRE, FREIGHT_EXPENSE_PROJECT, MERGE_INV_DEL_NOTE, PRINT_HEADERS_AND_FOOTERS, ALLOW_AUTO_EMAILING, ZUGFERD_INVOICES, EMAIL_SUBJECT_NEW_INVOICE, EMAIL_MESSAGE_NEW_INVOICE, EMAIL_SUBJECT_NEW_CREDIT_NOTE, EMAIL_MESSAGE_NEW_CREDIT_NOTE, PO_Delivery_Address)
VALUES
  ('001', '26000000', '000000', '26000000', '000000', '000000', '000000', 1, 1, 12, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'DE', '99', 1, 2, 'Payable within 30 days without deduction.', 'IV', 'CN', 'CS', 'GR', 'ST', '10', '11', '12', 1, '100', 1, '4400000', '100', NULL, '5200000', '900', NULL, 0, 1, 1, 0, 'Your invoice from Nordlicht Bürobedarf', 'Dear customer,

please find your invoice attached.

Kind regards
Nordlicht Bürobedarf GmbH', 'Your credit note from Nordlicht Bürobedarf', 'Dear customer,

please find your credit note attached.

Kind regards
Nordlicht Bürobedarf GmbH', 'Nordlicht Bürobedarf GmbH
Warenannahme Tor 3
Am Sandtorkai 12
20457 Hamburg'),
  ('002', '26000000', '000000', '26000000', '000000', NULL, NULL, 1, 1, 10, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'DE', '99', 0, 0, 'Payable within 14 days without deduction.', 'IV', 'CN', 'CS', 'GR', 'ST', '01', '03', '04', 0, NULL, 0, '4400000', NULL, NULL, '5200000', NULL, NULL, 1, 0, 0, 0, NULL, NULL, NULL, NULL, 'Nordlicht Service GmbH
Überseering 7
28217 Bremen');

INSERT INTO KVN.Application
  (Company, Property, Value, Info)
VALUES
  ('001', 'Picking Enabled', 1, NULL),
  ('002', 'Picking Enabled', 0, NULL),
  ('001', 'Warehouses Enabled', 1, NULL),
  ('002', 'Warehouses Enabled', 0, NULL),
  ('001', 'Stock Count Enabled', 1, NULL),
  ('002', 'Stock Count Enabled', 1, NULL),
  ('001', 'Stock Values Enabled', 1, NULL),
  ('002', 'Stock Values Enabled', 1, NULL),
  ('001', 'Stock Values Posting', 1, NULL),
  ('002', 'Stock Values Posting', 0, NULL),
  ('001', 'Credit Limit Zero Enabled', 0, NULL),
  ('002', 'Credit Limit Zero Enabled', 0, NULL),
  ('001', 'Product Weight Enabled', 1, NULL),
  ('002', 'Product Weight Enabled', 0, NULL),
  ('001', 'Discount Enabled', 1, NULL),
  ('002', 'Discount Enabled', 1, NULL),
  ('001', 'LDXInterface Enabled', 0, NULL),
  ('002', 'LDXInterface Enabled', 0, NULL),
  ('001', 'Stock Limit Warning', 1, '5'),
  ('002', 'Stock Limit Warning', 0, NULL),
  ('001', 'Default Customer Price Band', 0, 'A'),
  ('002', 'Default Customer Price Band', 0, 'A'),
  ('001', 'Document Suffix', 0, ''),
  ('002', 'Document Suffix', 0, ''),
  ('001', 'System Type', 2, NULL),
  ('002', 'System Type', 2, NULL),
  ('001', 'Product New Days', 1, '30'),
  ('002', 'Product New Days', 0, '');

INSERT INTO KVN.Users
  (User_Id, Company, QLA_USER_ID, Status, MAINTAIN_ORDERS, MAINTAIN_RETURNS, MAINTAIN_CUSTOMERS, MAINTAIN_CUST_REG, MAINTAIN_PURCHASES, MAINTAIN_SUPPLIERS, MAINTAIN_SUPP_REG, MAINTAIN_STK_MOVES, MAINTAIN_STK_VALUE, MAINTAIN_STK_COUNT, MAINTAIN_PRODUCTS, MAINTAIN_SO_PRICES, MAINTAIN_PO_PRICES, MAINTAIN_PROD_GRPS, MAINTAIN_PICK_GRPS, MAINTAIN_BUYERS, MAINTAIN_WAREHOUSES, MAINTAIN_CONTROL, MAINTAIN_FREIGHT, MAINTAIN_PRICE_BANDS, CREDIT_HOLD_OVERRIDE)
VALUES
  (1, '001', 'ADM', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
  (2, '001', 'KMA', 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1),
  (3, '001', 'JBE', 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0),
  (4, '001', 'SWE', 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0),
  (5, '001', 'LHO', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (6, '001', 'KMA', 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (7, '002', 'ADM', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
  (8, '002', 'MKR', 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO KVN.PO_Buyers
  (Company, User_Id, Telephone, Telephone_Ext, Mobile, Fax, Email, PO_Limit, Status)
VALUES
  ('001', 1, '+49 40 3344 5500', '10', NULL, NULL, 'einkauf@nordlicht-buero.de', 999999999.99, 1),
  ('001', 3, '+49 40 3344 5500', '31', '+49 171 448 2310', '+49 40 3344 5599', 'j.berger@nordlicht-buero.de', 25000, 1),
  ('001', 4, '+49 40 3344 5500', '40', NULL, NULL, 's.weber@nordlicht-buero.de', 2000, 1),
  ('001', 5, '+49 40 3344 5500', '22', NULL, NULL, 'l.hoffmann@nordlicht-buero.de', 500, 2),
  ('002', 8, '+49 421 77 1200', '12', '+49 160 332 1177', NULL, 'm.krueger@nordlicht-service.de', 10000, 1);

INSERT INTO KVN.Warehouses
  (Warehouse_Id, Company, Warehouse_Name, Status)
VALUES
  (1, '001', 'Hamburg Central Warehouse', 1),
  (2, '001', 'Hannover Branch', 1),
  (3, '001', 'Altona Store (closed)', 2),
  (4, '002', 'Bremen Workshop Store', 1);

INSERT INTO KVN.Pick_Groups
  (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME)
VALUES
  (1, '001', 'Paper and Mailing'),
  (2, '001', 'Writing and Desk'),
  (3, '001', 'Printer Supplies'),
  (4, '001', 'Books and Calendars'),
  (5, '002', 'Workshop Shelves');

INSERT INTO KVN.Product_Groups
  (Company, Product_Group_Id, Product_Group_Name, Service, Prices_Inc_VAT, Status, Revenue_Account, Cost_Centre, VAT_Code_Internal, VAT_Code_Intra_EC, VAT_Code_Non_EC, Stock_Accounts_Id)
VALUES
  ('001', 1, 'Copy Paper', 0, 0, 1, '4000000', '100', '01', '03', '04', NULL),
  ('001', 2, 'Envelopes and Mailing', 0, 0, 1, '4000000', '100', '01', '03', '04', NULL),
  ('001', 3, 'Writing Instruments', 0, 0, 1, '4010000', '100', '01', '03', '04', NULL),
  ('001', 4, 'Desk Accessories', 0, 0, 1, '4010000', '100', '01', '03', '04', NULL),
  ('001', 5, 'Printer Supplies', 0, 0, 1, '4020000', '300', '01', '03', '04', NULL),
  ('001', 6, 'Books and Calendars', 0, 1, 1, '4100000', '100', '02', '03', '04', NULL),
  ('001', 7, 'Services', 1, 0, 1, '4200000', '900', '01', '03', '04', NULL),
  ('001', 8, 'Filing and Archiving', 0, 0, 1, '4010000', '100', '01', '03', '04', 4),
  ('001', 9, 'Seasonal Items', 0, 0, 2, '4000000', '100', '01', '03', '04', NULL),
  ('002', 10, 'Spare Parts', 0, 0, 1, '4000000', NULL, '01', '03', '04', NULL),
  ('002', 11, 'Repairs', 1, 0, 1, '4200000', NULL, '01', '03', '04', NULL);

INSERT INTO KVN.Pick_Groups_Detail
  (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY, UPDATED_AT)
VALUES
  (1, 1, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (2, 1, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (3, 2, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (4, 2, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (5, 3, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (6, 4, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (8, 2, 1, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss')),
  (10, 5, 7, TO_DATE('20260102 09:00:00', 'yyyymmdd hh24:mi:ss'));

INSERT INTO KVN.Product_Group_Stk_Accs
  (Company, Product_Group_Id, Adjustment_Type_Id, Stock_Account)
VALUES
  ('001', 1, 900, '3100000'),
  ('001', 1, 901, '5100000'),
  ('001', 1, 40, NULL),
  ('001', 1, 50, '5900000'),
  ('001', 1, 60, '5920000'),
  ('001', 1, 70, '5900000'),
  ('001', 1, 80, '5900000'),
  ('001', 1, 90, '5100000'),
  ('001', 1, 100, '5910000'),
  ('001', 2, 900, '3100000'),
  ('001', 2, 901, '5100000'),
  ('001', 2, 40, NULL),
  ('001', 2, 50, '5900000'),
  ('001', 2, 60, '5920000'),
  ('001', 2, 70, '5900000'),
  ('001', 2, 80, '5900000'),
  ('001', 2, 90, '5100000'),
  ('001', 2, 100, '5910000'),
  ('001', 3, 900, '3100000'),
  ('001', 3, 901, '5100000'),
  ('001', 3, 40, NULL),
  ('001', 3, 50, '5900000'),
  ('001', 3, 60, '5920000'),
  ('001', 3, 70, '5900000'),
  ('001', 3, 80, '5900000'),
  ('001', 3, 90, '5100000'),
  ('001', 3, 100, '5910000'),
  ('001', 4, 900, '3100000'),
  ('001', 4, 901, '5100000'),
  ('001', 4, 40, NULL),
  ('001', 4, 50, '5900000'),
  ('001', 4, 60, '5920000'),
  ('001', 4, 70, '5900000'),
  ('001', 4, 80, '5900000'),
  ('001', 4, 90, '5100000'),
  ('001', 4, 100, '5910000'),
  ('001', 5, 900, '3110000'),
  ('001', 5, 901, '5110000'),
  ('001', 5, 40, NULL),
  ('001', 5, 50, '5900000'),
  ('001', 5, 60, '5920000'),
  ('001', 5, 70, '5900000'),
  ('001', 5, 80, '5900000'),
  ('001', 5, 90, '5110000'),
  ('001', 5, 100, '5910000'),
  ('001', 6, 900, '3120000'),
  ('001', 6, 901, '5100000'),
  ('001', 6, 40, NULL),
  ('001', 6, 50, '5900000'),
  ('001', 6, 60, '5920000'),
  ('001', 6, 70, '5900000'),
  ('001', 6, 80, '5900000'),
  ('001', 6, 90, '5100000'),
  ('001', 6, 100, '5910000'),
  ('001', 9, 900, '3100000'),
  ('001', 9, 901, '5100000'),
  ('001', 9, 40, NULL),
  ('001', 9, 50, '5900000'),
  ('001', 9, 60, '5920000'),
  ('001', 9, 70, '5900000'),
  ('001', 9, 80, '5900000'),
  ('001', 9, 90, '5100000'),
  ('001', 9, 100, '5910000'),
  ('002', 10, 900, '3100000'),
  ('002', 10, 901, '5100000'),
  ('002', 10, 50, '5900000'),
  ('002', 10, 60, '5900000'),
  ('002', 10, 100, '5900000');

INSERT INTO KVN.Product_Price_Bands
  (Company, Price_Band, Band_Name)
VALUES
  ('001', 'A', 'Retail'),
  ('001', 'B', 'Trade'),
  ('001', 'C', 'Key Accounts'),
  ('001', 'D', 'Export'),
  ('002', 'A', 'Standard'),
  ('002', 'B', 'Contract Customers');

INSERT INTO KVN.FREIGHT_CHARGES
  (COMPANY, WEIGHT, FREIGHT_COST_INTERNAL, FREIGHT_COST_EXPORT)
VALUES
  ('001', 5, 6.9, 16.5),
  ('001', 10, 8.9, 24),
  ('001', 31.5, 14.5, 42),
  ('001', 100, 39, 95),
  ('001', 500, 89, 240),
  ('001', 99999.99, 149, 390),
  ('002', 10, 9.5, 25),
  ('002', 99999.99, 45, 120);

INSERT INTO KVN.Products
  (Company, Product_Code, Product_Name, Product_Desc, Product_Add_Desc, Product_Group_Id, Language_Id, Status, Issue_Unit_Id, Unit_Size, Unit_Weight, Orig_Ref, PO_Currency, PO_Unit_Price, For_Sale, For_Purchase, Project, Commodity_Code, Webshop_Product, Available_Date, Allow_Order_Price)
VALUES
  ('001', 'PAP-A4-80', 'Copy Paper A4 80 g, 500 sheets', 'Multifunction copy paper, white, 80 g/m², for laser, inkjet and copiers.', NULL, 1, 1, 1, 3, '500 sheets', 2.5, 'KP80-A4', 'EUR', 3.1, 1, 1, NULL, '48025620', 1, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PAP-A4-100', 'Premium Paper A4 100 g, 500 sheets', NULL, NULL, 1, 1, 1, 3, '500 sheets', 3.1, 'PP100-A4', 'EUR', 4.8, 1, 1, NULL, '48025620', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PAP-A3-80', 'Copy Paper A3 80 g, 500 sheets', NULL, NULL, 1, 1, 1, 3, '500 sheets', 5, 'KP80-A3', 'EUR', 6.4, 1, 1, NULL, '48025620', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PAP-A4-REC', 'Recycled Paper A4 80 g, 500 sheets', NULL, NULL, 1, 1, 1, 3, '500 sheets', 2.5, 'RC80-A4', 'EUR', 2.9, 1, 1, NULL, '48025620', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PAP-A4-COL', 'Coloured Paper A4, assorted, 250 sheets', NULL, NULL, 1, 1, 1, 3, '250 sheets', 1.3, 'FP-MIX', 'EUR', 3.6, 1, 1, NULL, '48025620', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PAP-A4-75', 'Copy Paper A4 75 g (discontinued)', NULL, NULL, 1, 1, 2, 3, '500 sheets', 2.3, 'KP75-A4', 'EUR', 2.7, 0, 0, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'ENV-DL-1000', 'Envelopes DL with window, box of 1000', NULL, NULL, 2, 1, 1, 2, '1000', 5.2, 'DL-F-1000', 'EUR', 18.5, 1, 1, NULL, '48171000', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'ENV-C4-250', 'Envelopes C4 self-seal, box of 250', NULL, NULL, 2, 1, 1, 2, '250', 6.8, 'C4-HK-250', 'EUR', 24, 1, 1, NULL, '48171000', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'ENV-C5-500', 'Envelopes C5, box of 500', NULL, NULL, 2, 1, 1, 2, '500', 4.9, 'C5-500', 'EUR', 19.2, 1, 1, NULL, '48171000', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'MAIL-BOX-S', 'Shipping Box 300x200x150, pack of 25', NULL, NULL, 2, 1, 1, 3, '25', 3.6, 'FK-S-25', 'EUR', 14, 1, 1, NULL, '48191000', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'MAIL-TAPE', 'Packing Tape 50 mm x 66 m, brown', NULL, NULL, 2, 1, 1, 9, '66 m', 0.3, 'PT-50-BR', 'EUR', 1.1, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-BALL-BL', 'Ballpoint Pen blue, box of 50', NULL, NULL, 3, 1, 1, 2, '50', 0.6, 'KS-50-BL', 'EUR', 7.5, 1, 1, NULL, '96081010', 1, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-BALL-BK', 'Ballpoint Pen black, box of 50', NULL, NULL, 3, 1, 1, 2, '50', 0.6, 'KS-50-SW', 'EUR', 7.5, 1, 1, NULL, '96081010', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-GEL-SET', 'Gel Pen Set, 8 colours', NULL, NULL, 3, 1, 1, 5, '8', 0.15, 'GEL-8', 'EUR', 3.2, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-MARK-4', 'Highlighter Set, 4 colours', NULL, NULL, 3, 1, 1, 5, '4', 0.1, 'TM-4', 'EUR', 2.1, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-PERM-BK', 'Permanent Marker black', NULL, NULL, 3, 1, 1, 1, NULL, 0.02, 'PM-SW', 'EUR', 0.55, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'PEN-FOUNT', 'Fountain Pen, steel nib', NULL, NULL, 3, 1, 1, 1, NULL, 0.05, 'FH-ST', 'EUR', 12.9, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  ('001', 'DSK-STAPLER', 'Stapler, 30 sheets', NULL, NULL, 4, 1, 1, 1, NULL, 0.35, 'HT-30', 'EUR', 4.2, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-STAPLES', 'Staples 24/6, box of 5000', NULL, NULL, 4, 1, 1, 2, '5000', 0.25, 'HK-246', 'EUR', 0.8, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-PUNCH', 'Hole Punch, 2 holes, 25 sheets', NULL, NULL, 4, 1, 1, 1, NULL, 0.5, 'LO-25', 'EUR', 5.1, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-TRAY', 'Letter Tray A4, black', NULL, NULL, 4, 1, 1, 1, NULL, 0.4, 'BK-A4-SW', 'EUR', 2.4, 1, 1, NULL, '3926''10', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-LAMP', 'LED Desk Lamp, dimmable', NULL, NULL, 4, 1, 1, 1, NULL, 1.2, 'BO-LED-220', 'USD', 24.5, 1, 1, NULL, '94052040', 1, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-ORGAN', 'Desk Organiser, bamboo', NULL, NULL, 4, 1, 1, 1, NULL, 0.9, 'SD-ORG-BB', 'CHF', 18.9, 1, 1, NULL, NULL, 0, TO_DATE('20261201 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'TNR-26A', 'Toner Cartridge black, 3,100 pages', NULL, NULL, 5, 1, 1, 1, NULL, 1, 'PW-26A', 'GBP', 31.5, 1, 1, NULL, '84439990', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'TNR-26X', 'Toner Cartridge black XL, 9,000 pages', NULL, NULL, 5, 1, 1, 1, NULL, 1.2, 'PW-26X', 'GBP', 58, 1, 1, NULL, '84439990', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'INK-SET-4', 'Ink Cartridge Set CMYK', NULL, NULL, 5, 1, 1, 5, '4', 0.2, 'PW-INK4', 'GBP', 23, 1, 1, NULL, '84439990', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DRUM-12A', 'Imaging Drum Unit', NULL, NULL, 5, 1, 1, 1, NULL, 1.5, 'PW-DR12', 'GBP', 44, 1, 1, NULL, '84439990', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'CAL-DESK-27', 'Desk Calendar 2027', NULL, NULL, 6, 2, 1, 1, NULL, 0.4, 'TK-2027', 'EUR', 3.2, 1, 1, 'SCHUL26', NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'CAL-WALL-27', 'Wall Planner 2027, A1', NULL, NULL, 6, 2, 1, 1, NULL, 0.3, 'WP-A1-27', 'EUR', 4.1, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'BOOK-ORG', 'Office Organisation Handbook', NULL, NULL, 6, 1, 1, 1, NULL, 0.9, NULL, 'EUR', 14, 1, 1, NULL, '49019900', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DIARY-A5-27', 'Diary A5 2027, week to view', NULL, NULL, 6, 2, 1, 1, NULL, 0.35, 'WK-A5-27', 'EUR', 4.6, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'SRV-EXPRESS', 'Express Delivery Surcharge', NULL, NULL, 7, 1, 1, 1, NULL, NULL, NULL, NULL, NULL, 1, 0, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'SRV-INSTALL', 'Installation, per hour', NULL, NULL, 7, 1, 1, 10, NULL, NULL, NULL, NULL, NULL, 1, 0, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  ('001', 'SRV-PRINT', 'Custom Printing Setup', NULL, NULL, 7, 1, 1, 1, NULL, NULL, NULL, NULL, NULL, 1, 0, 'WEBSHOP', NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'FIL-LEVER-80', 'Lever Arch File A4, 80 mm', NULL, NULL, 8, 1, 1, 1, NULL, 0.55, 'OF-80', 'EUR', 1.4, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'FIL-LEVER-50', 'Lever Arch File A4, 50 mm', NULL, NULL, 8, 1, 1, 1, NULL, 0.45, 'OF-50', 'EUR', 1.3, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'FIL-POCKET', 'Punched Pockets A4, pack of 100', NULL, NULL, 8, 1, 1, 3, '100', 0.6, 'PH-100', 'EUR', 2.2, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'FIL-BOX', 'Archive Box, pack of 10', NULL, NULL, 8, 1, 1, 3, '10', 2.8, 'AB-10', 'EUR', 9.5, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'FIL-DIVIDER', 'Dividers A-Z, A4', NULL, NULL, 8, 1, 1, 1, NULL, 0.15, 'RG-AZ', 'EUR', 0.9, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'XMAS-CARD', 'Christmas Cards, pack of 20', NULL, NULL, 9, 1, 2, 3, '20', 0.5, NULL, 'EUR', 4, 0, 0, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'DSK-CLIP', 'Paper Clips 26 mm, box of 100', NULL, NULL, 4, 1, 1, 2, '100', 0.1, 'BK-26', 'EUR', 0.6, 1, 1, NULL, '83059000', 0, TO_DATE('20261101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'PAP-A4-80', 'Copier Paper A4 80 g (workshop use)', NULL, NULL, 10, 1, 1, 3, '500 sheets', 2.5, NULL, 'EUR', 3.4, 0, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'SP-FUSER', 'Fuser Unit 230 V', NULL, NULL, 10, 1, 1, 1, NULL, 2.1, 'EZ-FU230', 'EUR', 96, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'SP-ROLLER', 'Pick-up Roller Kit', NULL, NULL, 10, 1, 1, 5, NULL, 0.2, 'EZ-PR-KIT', 'EUR', 11.5, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'SP-TRAY', 'Paper Tray 500 sheets', NULL, NULL, 10, 1, 1, 1, NULL, 1.8, 'EZ-TR500', 'EUR', 42, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'SP-BOARD', 'Formatter Board', NULL, NULL, 10, 1, 1, 1, NULL, 0.4, 'EZ-FB', 'EUR', 138, 1, 1, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('002', 'REP-HOUR', 'Repair Labour, per hour', NULL, NULL, 11, 1, 1, 10, NULL, NULL, NULL, NULL, NULL, 1, 0, NULL, NULL, 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0);

INSERT INTO KVN.Product_Prices
  (Company, Product_Code, Price_Band, Start_Date, Price, UPDATED_BY, UPDATED_AT)
VALUES
  ('001', 'PAP-A4-80', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.05, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.75, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.96, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.71, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.34, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.12, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.65, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-80', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.42, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.36, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.73, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.68, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.99, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.72, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.99, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-100', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.49, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A3-80', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 12.48, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A3-80', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.24, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A3-80', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.96, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A3-80', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.66, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.38, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.64, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.41, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.06, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.86, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.35, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-REC', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.13, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-COL', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.02, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-COL', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.76, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-COL', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.04, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PAP-A4-COL', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 36.08, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 34.28, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 29.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 28.12, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 25.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 24.61, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 27.75, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-DL-1000', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 26.36, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C4-250', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 46.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C4-250', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 38.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C4-250', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 33.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C4-250', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 36, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C5-500', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 37.44, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C5-500', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 30.72, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C5-500', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 26.88, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'ENV-C5-500', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 28.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 27.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 25.94, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 28.39, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 22.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 21.28, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 23.3, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 19.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 18.62, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 20.38, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 21, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 19.95, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-BOX-S', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 21.84, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-TAPE', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.15, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-TAPE', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.76, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-TAPE', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.54, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'MAIL-TAPE', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.65, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BL', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.63, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BL', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BL', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BL', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 11.25, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.63, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 13.9, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 11.4, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.98, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 11.25, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-BALL-BK', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.69, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.24, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.49, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.32, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.48, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.66, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-GEL-SET', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.99, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-MARK-4', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.1, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-MARK-4', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.36, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-MARK-4', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.94, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-MARK-4', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.15, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.07, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.02, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.88, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.84, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.77, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.73, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.83, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-PERM-BK', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 0.79, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-FOUNT', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 25.16, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-FOUNT', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 20.64, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-FOUNT', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 18.06, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'PEN-FOUNT', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 19.35, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.19, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.52, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.72, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.99, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.88, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.12, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLER', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.55, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.56, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.48, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.28, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.22, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.06, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-STAPLES', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.14, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-PUNCH', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.95, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-PUNCH', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.16, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-PUNCH', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.14, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-PUNCH', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.65, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-TRAY', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.68, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-TRAY', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.84, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-TRAY', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.36, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-TRAY', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 45.84, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 43.55, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 47.67, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 37.62, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 35.74, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 39.12, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 32.91, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 31.26, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 34.23, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 35.27, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 33.51, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-LAMP', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 36.68, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-ORGAN', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 39.29, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-ORGAN', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 32.24, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-ORGAN', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 28.21, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DSK-ORGAN', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 30.23, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26A', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 72.95, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26A', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 59.86, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26A', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 52.37, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26A', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 56.12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 134.32, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 127.6, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 110.21, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 104.7, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 96.43, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 91.61, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 103.32, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TNR-26X', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 98.15, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 53.27, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 55.4, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 43.71, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 45.46, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 38.25, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 39.78, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 40.98, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'INK-SET-4', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 42.62, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DRUM-12A', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 101.91, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DRUM-12A', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 83.62, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DRUM-12A', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 73.16, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DRUM-12A', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 78.39, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.24, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.93, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.12, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.86, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.48, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.26, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-DESK-27', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.56, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-WALL-27', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-WALL-27', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.56, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-WALL-27', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.74, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAL-WALL-27', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.15, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 27.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 28.39, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 22.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 23.3, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 19.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 20.38, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 21, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'BOOK-ORG', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 21.84, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.97, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.52, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.36, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.99, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.44, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.12, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'DIARY-A5-27', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.56, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-EXPRESS', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 12.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-EXPRESS', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.26, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-EXPRESS', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.97, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-INSTALL', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 68, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-INSTALL', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 55.79, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-INSTALL', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 48.82, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 45, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 42.75, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 46.8, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 36.92, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 35.07, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 38.4, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 32.31, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 30.69, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'SRV-PRINT', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 33.6, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-80', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.73, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-80', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.24, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-80', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.96, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-80', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.1, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-50', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.54, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-50', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.08, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-50', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.82, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-LEVER-50', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.95, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.29, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.08, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.52, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.34, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.08, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'C', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 2.93, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-POCKET', 'D', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 3.14, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 18.53, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 19.27, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 15.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 15.81, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 13.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'C', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 13.83, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.25, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-BOX', 'D', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.82, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-DIVIDER', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.76, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-DIVIDER', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.44, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-DIVIDER', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.26, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'FIL-DIVIDER', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 1.35, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-FUSER', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 144, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-FUSER', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 149.76, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-FUSER', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 124.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-FUSER', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 129.79, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-ROLLER', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 17.25, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-ROLLER', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 16.39, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-ROLLER', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.95, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-ROLLER', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.2, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-TRAY', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 63, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-TRAY', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 54.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-BOARD', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 207, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'SP-BOARD', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 179.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 79, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'A', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 75.05, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'A', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 82.16, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 52.67, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'B', TO_DATE('20250101 00:00:00', 'yyyymmdd hh24:mi:ss'), 50.04, 1, TO_DATE('20241212 11:00:00', 'yyyymmdd hh24:mi:ss')),
  ('002', 'REP-HOUR', 'B', TO_DATE('20270101 00:00:00', 'yyyymmdd hh24:mi:ss'), 54.78, 2, TO_DATE('20261120 14:45:00', 'yyyymmdd hh24:mi:ss'));

INSERT INTO KVN.Customers
  (Company, Account, Price_Band, Invoice_Copies, Send_Auto_Emails, Cost_Centre)
VALUES
  ('001', '1000100', 'B', 1, 1, NULL),
  ('001', '1000110', 'A', 0, 1, NULL),
  ('001', '1000120', 'C', 2, 1, '300'),
  ('001', '1000130', 'B', 0, 1, '200'),
  ('001', '1000140', 'A', 0, 0, NULL),
  ('001', '1000150', 'C', 1, 1, '300'),
  ('001', '1000160', 'D', 0, 1, '400'),
  ('001', '1000170', 'D', 0, 1, '400'),
  ('001', '1000180', 'D', 1, 0, '400'),
  ('001', '1000190', 'D', 0, 1, '400'),
  ('001', '1000200', 'D', 0, 1, '400'),
  ('001', '1000210', 'A', 0, 1, NULL),
  ('001', '1000220', 'B', 0, 1, NULL),
  ('001', '1000230', 'A', 0, 0, NULL),
  ('001', '1000260', 'B', 0, 1, '200'),
  ('002', '1000100', 'A', 0, 1, NULL),
  ('002', '1000110', 'B', 1, 1, NULL),
  ('002', '1000120', 'A', 0, 0, NULL);

INSERT INTO KVN.Delivery_Addresses
  (Delivery_Id, Company, Account, Delivery_Name, Address_1, Address_2, Address_3, Town, Postcode, Country, Country_Code, Delivery_Notes, Cost_Centre, Status)
VALUES
  (1, '001', '1000120', 'Stadtwerke Lüneburg - Betriebshof', 'Betriebshof Ost', 'Bockelmannstraße 5', NULL, 'Lüneburg', '21337', NULL, 'DE', 'Goods entrance gate 2, 7:00-14:00.', NULL, 1),
  (2, '001', '1000120', 'Stadtwerke Lüneburg - Kundenzentrum', 'Kundenzentrum', 'Am Sande 8', NULL, 'Lüneburg', '21335', NULL, 'DE', NULL, '100', 1),
  (3, '001', '1000130', 'Gymnasium am Stadtpark - Lehrerzimmer', 'Lehrerzimmer, Raum 104', 'Stadtparkweg 4', NULL, 'Hannover', '30175', NULL, 'DE', 'Deliver via the caretaker.', NULL, 1),
  (4, '001', '1000150', 'Weser Logistik - Lager Bremerhaven', 'Halle 7', 'Barkhausenstraße 20', 'Containerterminal', 'Bremerhaven', '27568', NULL, 'DE', NULL, NULL, 1),
  (5, '001', '1000150', 'Weser Logistik - Büro Hamburg', 'Büro Hamburg', 'Ericusspitze 4', NULL, 'Hamburg', '20457', NULL, 'DE', NULL, NULL, 2),
  (6, '001', '1000160', 'Alpen Büro - Filiale Graz', 'Filiale Graz', 'Herrengasse 16', NULL, 'Graz', '8010', 'Austria', 'AT', NULL, NULL, 1),
  (7, '001', '1000170', 'Van Dijk - Magazijn Utrecht', 'Magazijn', 'Atoomweg 50', NULL, 'Utrecht', '3542 AB', 'Netherlands', 'NL', NULL, NULL, 1),
  (8, '001', '1000200', 'Harbour Books - Shop Greenwich', 'Harbour Books Greenwich', '5 Nelson Road', 'Greenwich', 'London', 'SE10 9JB', 'United Kingdom', 'GB', NULL, NULL, 1),
  (9, '001', '1000220', 'Nordsee Hotels - Hotel Duhnen', 'Hotel Duhnen', 'Duhner Strandstraße 15', NULL, 'Cuxhaven', '27476', NULL, 'DE', 'Reception, ask for housekeeping.', NULL, 1),
  (10, '001', '1000220', 'Nordsee Hotels - Hotel Sahlenburg', 'Hotel Sahlenburg', 'Nordheimstraße 2', NULL, 'Cuxhaven', '27476', NULL, 'DE', NULL, NULL, 9),
  (11, '002', '1000100', 'Bremer Druckhaus - Druckhalle', 'Druckhalle B', 'Universitätsallee 20', NULL, 'Bremen', '28359', NULL, 'DE', NULL, NULL, 1);

INSERT INTO KVN.Buyers
  (Buyer_Id, Company, Account, Buyer_Name, Telephone, Telephone_Ext, Mobile, Fax, Email, Delivery_Id, Status)
VALUES
  (1, '001', '1000100', 'Petra Lorenz', '+49 40 3091 220', '14', NULL, NULL, 'p.lorenz@hansa-kanzleibedarf.de', -1, 1),
  (2, '001', '1000100', 'Tim Ahrens', '+49 40 3091 220', '17', '+49 172 551 0923', NULL, 't.ahrens@hansa-kanzleibedarf.de', NULL, 1),
  (3, '001', '1000110', 'Dr. Anke Sommer', '+49 40 380 1760', NULL, NULL, NULL, 'sommer@elbufer-stb.de', -1, 1),
  (4, '001', '1000120', 'Holger Brandes', '+49 4131 489 0', '215', NULL, '+49 4131 489 299', 'h.brandes@stadtwerke-lueneburg.de', 1, 1),
  (5, '001', '1000120', 'Monika Rehder', '+49 4131 489 0', '330', NULL, NULL, 'm.rehder@stadtwerke-lueneburg.de', 2, 1),
  (6, '001', '1000120', 'Jan Wiese', '+49 4131 489 0', '331', NULL, NULL, NULL, NULL, 2),
  (7, '001', '1000130', 'Sekretariat', '+49 511 168 4410', NULL, NULL, NULL, 'sekretariat@gymnasium-stadtpark.de', 3, 1),
  (8, '001', '1000140', 'Maren Brandt', '+49 421 32 8844', NULL, NULL, NULL, 'brandt@kanzlei-brandt.de', -1, 1),
  (9, '001', '1000150', 'Frank Ohlsen', '+49 421 61 0300', '40', '+49 151 202 3344', NULL, 'f.ohlsen@weser-logistik.de', 4, 1),
  (10, '001', '1000150', 'Birte Claussen', '+49 421 61 0300', '41', NULL, NULL, 'b.claussen@weser-logistik.de', -1, 1),
  (11, '001', '1000160', 'Sabine Gruber', '+43 1 523 4411', NULL, NULL, NULL, 'gruber@alpenbuero.at', -1, 1),
  (12, '001', '1000160', 'Thomas Pichler', '+43 316 82 1100', NULL, NULL, NULL, 'pichler@alpenbuero.at', 6, 1),
  (13, '001', '1000170', 'Pieter van Dijk', '+31 10 414 2290', NULL, NULL, NULL, 'pieter@vandijk-kantoor.nl', -1, 1),
  (14, '001', '1000180', 'Claire Moreau', '+33 4 78 42 18 90', NULL, NULL, NULL, 'c.moreau@bureau-moreau.fr', -1, 1),
  (15, '001', '1000190', 'Urs Keller', '+41 44 211 3030', NULL, NULL, NULL, 'keller@helvetia-papeterie.ch', -1, 1),
  (16, '001', '1000200', 'James Whitfield', '+44 20 7488 1020', NULL, NULL, NULL, 'james@harbourbooks.co.uk', 8, 1),
  (17, '001', '1000210', 'Jens Petersen', '+49 431 97 1155', NULL, NULL, NULL, NULL, -1, 1),
  (18, '001', '1000220', 'Ilka Harms', '+49 4721 40 600', '12', NULL, NULL, 'einkauf@nordsee-hotels.de', 9, 1),
  (19, '001', '1000220', 'Ole Jansen', '+49 4721 40 600', '30', NULL, NULL, NULL, 10, 2),
  (20, '002', '1000100', 'Ralf Meyer', '+49 421 22 9090', NULL, NULL, NULL, 'meyer@bremer-druckhaus.de', 11, 1),
  (21, '002', '1000110', 'Svenja Lüders', '+49 421 66 1234', NULL, NULL, NULL, NULL, -1, 1);

-- Suppliers of 001: 7000150 keeps the account's contact in other letter case;
-- 7000190 (pounds, so the trading history orders nothing from it) has no
-- accrual account and no contacts, and can be removed; 7000220 has no
-- currency of its own and none in its account (code "99"), so a new order
-- asks for one; 7000210's account is inactive (pounds too).
INSERT INTO KVN.Suppliers
  (Company, Account, CONTACT_NAME, TELEPHONE, FAX, EMAIL, EDITED_ADDRESS, COUNTRY_CODE, CURRENCY)
VALUES
  ('001', '7000100', NULL, NULL, NULL, 'orders@papierwerk-sachsen.de', NULL, 'DE', 'EUR'),
  ('001', '7000110', 'Nina Kampmann', '+49 521 33 4712', '+49 521 33 4799', NULL, NULL, 'DE', 'EUR'),
  ('001', '7000120', NULL, NULL, NULL, NULL, 'Schreibgeräte Müller GmbH
Vertrieb Handel
Fürther Straße 212
90429 Nürnberg', 'DE', 'EUR'),
  ('001', '7000130', 'Laura Chen', NULL, NULL, 'export@brightoffice.com', NULL, 'US', 'USD'),
  ('001', '7000140', NULL, NULL, NULL, NULL, NULL, 'GB', 'GBP'),
  ('001', '7000150', 'HEIKE WOLTER', NULL, NULL, NULL, NULL, 'DE', 'EUR'),
  ('001', '7000160', 'Reto Baumann', '+41 61 270 8810', NULL, NULL, NULL, 'CH', 'CHF'),
  ('001', '7000190', NULL, NULL, NULL, NULL, NULL, 'GB', 'GBP'),
  ('001', '7000200', NULL, NULL, NULL, NULL, NULL, 'SE', 'SEK'),
  ('001', '7000210', NULL, NULL, NULL, NULL, NULL, 'GB', 'GBP'),
  ('001', '7000220', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('002', '7000100', NULL, NULL, NULL, NULL, NULL, 'DE', 'EUR');

INSERT INTO KVN.Supplier_Contacts
  (Contact_Id, Company, Account, Contact_Name, Telephone, Telephone_Ext, Mobile, Fax, Email, Status)
VALUES
  (1, '001', '7000100', 'Uwe Richter', '+49 341 449 000', '21', NULL, NULL, 'u.richter@papierwerk-sachsen.de', 1),
  (2, '001', '7000100', 'Claudia Wendt', '+49 341 449 000', '35', NULL, NULL, 'c.wendt@papierwerk-sachsen.de', 1),
  (3, '001', '7000110', 'Nina Kampmann', '+49 521 33 4712', NULL, NULL, NULL, 'kampmann@kuvert-co.de', 1),
  (4, '001', '7000120', 'Stefan Müller', '+49 911 326 50', NULL, '+49 170 332 8800', NULL, 'mueller@sg-mueller.de', 1),
  (5, '001', '7000120', 'Ayse Demir', '+49 911 326 50', '14', NULL, NULL, 'demir@sg-mueller.de', 2),
  (6, '001', '7000130', 'Laura Chen', '+1 312 555 0147', NULL, NULL, NULL, 'l.chen@brightoffice.com', 1),
  (7, '001', '7000130', 'Mike Russo', '+1 312 555 0199', NULL, NULL, NULL, 'm.russo@brightoffice.com', 1),
  (8, '001', '7000140', 'Gareth Hughes', '+44 161 872 4400', NULL, NULL, NULL, 'gareth.hughes@printwell.co.uk', 1),
  (9, '001', '7000150', 'Heike Wolter', '+49 40 733 1900', NULL, NULL, NULL, 'wolter@ordnerfabrik-nord.de', 1),
  (10, '001', '7000160', 'Reto Baumann', '+41 61 270 8810', NULL, NULL, NULL, 'baumann@swissdesk.ch', 1),
  (11, '002', '7000100', 'Peter Hansen', '+49 511 63 0800', NULL, NULL, NULL, 'hansen@ez-hannover.de', 1);

INSERT INTO KVN.Report_Dest
  (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, Device_Name, Tray_Id, Copies, Updated_At, Updated_By)
VALUES
  (1, '001', 0, 1, 1, 'Invoice original', 'Office-Laser', 3, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (2, '001', 0, 1, 2, 'Invoice file copy', 'Office-Laser', 2, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (3, '001', 0, 2, 1, 'Delivery note', 'Warehouse-Laser', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (4, '001', 0, 3, 1, 'Credit note original', 'Office-Laser', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (5, '001', 0, 3, 2, 'Credit note file copy', 'Office-Laser', 2, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (6, '001', 0, 4, 1, 'Purchase order', 'Office-Laser', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (7, '001', 0, 5, 2, 'Pick list', 'Warehouse-Laser', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (8, '001', 2, 1, 1, 'Invoice original (sales desk)', 'Sales-Printer', 1, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (9, '001', 2, 1, 2, 'Invoice copy (sales desk)', 'Sales-Printer', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1),
  (10, '002', 0, 1, 1, 'Invoice', 'Workshop-Printer', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 7),
  (11, '002', 0, 4, 1, 'Purchase order', 'Workshop-Printer', 0, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 7),
  (12, '001', 0, 1, 2, 'Invoice sales desk copy', 'Sales-Printer', 1, 1, TO_DATE('20260102 09:30:00', 'yyyymmdd hh24:mi:ss'), 1);

INSERT INTO KVN.Stock_Ledger
  (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, OTHER_WAREHOUSE_ID, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, Voucher_Number, Comments, UPDATED_AT, UPDATED_BY)
VALUES
  (1, '001', 'PAP-A4-80', 50, 1, NULL, 240, 744, 0, 0, 240, 744, 3.1, 240, 744, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (2, '001', 'PAP-A4-80', 50, 2, NULL, 60, 186, 0, 0, 300, 930, 3.1, 60, 186, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (3, '001', 'PAP-A4-100', 50, 1, NULL, 60, 288, 0, 0, 60, 288, 4.8, 60, 288, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (4, '001', 'PAP-A3-80', 50, 1, NULL, 35, 224, 0, 0, 35, 224, 6.4, 35, 224, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (5, '001', 'PAP-A4-REC', 50, 1, NULL, 120, 348, 0, 0, 120, 348, 2.9, 120, 348, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (6, '001', 'PAP-A4-REC', 50, 2, NULL, 30, 87, 0, 0, 150, 435, 2.9, 30, 87, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (7, '001', 'PAP-A4-COL', 50, 1, NULL, 48, 172.8, 0, 0, 48, 172.8, 3.6, 48, 172.8, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (8, '001', 'ENV-DL-1000', 50, 1, NULL, 18, 333, 0, 0, 18, 333, 18.5, 18, 333, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (9, '001', 'ENV-C4-250', 50, 1, NULL, 400, 9600, 0, 0, 400, 9600, 24, 400, 9600, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (10, '001', 'ENV-C4-250', 50, 2, NULL, 100, 2400, 0, 0, 500, 12000, 24, 100, 2400, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (11, '001', 'ENV-C5-500', 50, 1, NULL, 75, 1440, 0, 0, 75, 1440, 19.2, 75, 1440, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (12, '001', 'MAIL-BOX-S', 50, 1, NULL, 240, 3360, 0, 0, 240, 3360, 14, 240, 3360, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (13, '001', 'MAIL-TAPE', 50, 1, NULL, 60, 66, 0, 0, 60, 66, 1.1, 60, 66, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (14, '001', 'MAIL-TAPE', 50, 2, NULL, 15, 16.5, 0, 0, 75, 82.5, 1.1, 15, 16.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (15, '001', 'PEN-BALL-BL', 50, 1, NULL, 35, 262.5, 0, 0, 35, 262.5, 7.5, 35, 262.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (16, '001', 'PEN-BALL-BK', 50, 1, NULL, 120, 900, 0, 0, 120, 900, 7.5, 120, 900, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (17, '001', 'PEN-GEL-SET', 50, 1, NULL, 48, 153.6, 0, 0, 48, 153.6, 3.2, 48, 153.6, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (18, '001', 'PEN-GEL-SET', 50, 2, NULL, 12, 38.4, 0, 0, 60, 192, 3.2, 12, 38.4, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (19, '001', 'PEN-MARK-4', 50, 1, NULL, 18, 37.8, 0, 0, 18, 37.8, 2.1, 18, 37.8, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (20, '001', 'PEN-PERM-BK', 50, 1, NULL, 400, 220, 0, 0, 400, 220, 0.55, 400, 220, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (21, '001', 'PEN-FOUNT', 50, 1, NULL, 75, 967.5, 0, 0, 75, 967.5, 12.9, 75, 967.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (22, '001', 'PEN-FOUNT', 50, 2, NULL, 18, 232.2, 0, 0, 93, 1199.7, 12.9, 18, 232.2, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (23, '001', 'DSK-STAPLER', 50, 1, NULL, 240, 1008, 0, 0, 240, 1008, 4.2, 240, 1008, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (24, '001', 'DSK-STAPLES', 50, 1, NULL, 60, 48, 0, 0, 60, 48, 0.8, 60, 48, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (25, '001', 'DSK-PUNCH', 50, 1, NULL, 35, 178.5, 0, 0, 35, 178.5, 5.1, 35, 178.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (26, '001', 'DSK-PUNCH', 50, 2, NULL, 8, 40.8, 0, 0, 43, 219.3, 5.1, 8, 40.8, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (27, '001', 'DSK-TRAY', 50, 1, NULL, 120, 288, 0, 0, 120, 288, 2.4, 120, 288, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (28, '001', 'DSK-LAMP', 50, 1, NULL, 48, 1128.48, 0, 0, 48, 1128.48, 23.51, 48, 1128.48, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (29, '001', 'DSK-ORGAN', 50, 1, NULL, 18, 362.7, 0, 0, 18, 362.7, 20.15, 18, 362.7, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (30, '001', 'DSK-ORGAN', 50, 2, NULL, 4, 80.6, 0, 0, 22, 443.3, 20.15, 4, 80.6, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (31, '001', 'TNR-26A', 50, 1, NULL, 400, 14964, 0, 0, 400, 14964, 37.41, 400, 14964, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (32, '001', 'TNR-26X', 50, 1, NULL, 75, 5166, 0, 0, 75, 5166, 68.88, 75, 5166, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (33, '001', 'INK-SET-4', 50, 1, NULL, 240, 6556.8, 0, 0, 240, 6556.8, 27.32, 240, 6556.8, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (34, '001', 'INK-SET-4', 50, 2, NULL, 60, 1639.2, 0, 0, 300, 8196, 27.32, 60, 1639.2, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (35, '001', 'DRUM-12A', 50, 1, NULL, 60, 3135.6, 0, 0, 60, 3135.6, 52.26, 60, 3135.6, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (36, '001', 'CAL-DESK-27', 50, 1, NULL, 35, 112, 0, 0, 35, 112, 3.2, 35, 112, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (37, '001', 'CAL-WALL-27', 50, 1, NULL, 120, 492, 0, 0, 120, 492, 4.1, 120, 492, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (38, '001', 'CAL-WALL-27', 50, 2, NULL, 30, 123, 0, 0, 150, 615, 4.1, 30, 123, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (39, '001', 'BOOK-ORG', 50, 1, NULL, 48, 672, 0, 0, 48, 672, 14, 48, 672, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (40, '001', 'DIARY-A5-27', 50, 1, NULL, 18, 82.8, 0, 0, 18, 82.8, 4.6, 18, 82.8, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (41, '001', 'FIL-LEVER-80', 50, 1, NULL, 400, 560, 0, 0, 400, 560, 1.4, 400, 560, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (42, '001', 'FIL-LEVER-80', 50, 2, NULL, 100, 140, 0, 0, 500, 700, 1.4, 100, 140, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (43, '001', 'FIL-LEVER-50', 50, 1, NULL, 75, 97.5, 0, 0, 75, 97.5, 1.3, 75, 97.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (44, '001', 'FIL-POCKET', 50, 1, NULL, 240, 528, 0, 0, 240, 528, 2.2, 240, 528, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (45, '001', 'FIL-BOX', 50, 1, NULL, 60, 570, 0, 0, 60, 570, 9.5, 60, 570, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (46, '001', 'FIL-BOX', 50, 2, NULL, 15, 142.5, 0, 0, 75, 712.5, 9.5, 15, 142.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (47, '001', 'FIL-DIVIDER', 50, 1, NULL, 35, 31.5, 0, 0, 35, 31.5, 0.9, 35, 31.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (48, '002', 'PAP-A4-80', 50, 4, NULL, 120, 408, 0, 0, 120, 408, 3.4, 120, 408, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 7),
  (49, '002', 'SP-FUSER', 50, 4, NULL, 48, 4608, 0, 0, 48, 4608, 96, 48, 4608, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 7),
  (50, '002', 'SP-ROLLER', 50, 4, NULL, 18, 207, 0, 0, 18, 207, 11.5, 18, 207, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 7),
  (51, '002', 'SP-TRAY', 50, 4, NULL, 400, 16800, 0, 0, 400, 16800, 42, 400, 16800, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 7),
  (52, '002', 'SP-BOARD', 50, 4, NULL, 75, 10350, 0, 0, 75, 10350, 138, 75, 10350, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 7);

-- The sequences continue after the ids used above.
DROP SEQUENCE KVN.Stock_Ledger_Id_Seq;
CREATE SEQUENCE KVN.Stock_Ledger_Id_Seq START WITH 53;
DROP SEQUENCE KVN.Report_Dest_Id_Seq;
CREATE SEQUENCE KVN.Report_Dest_Id_Seq START WITH 13;
DROP SEQUENCE KVN.PICK_GROUP_ID_SEQ;
CREATE SEQUENCE KVN.PICK_GROUP_ID_SEQ START WITH 6;

-- Coffee and catering: net prices at the reduced rate, opening stock in warehouse 1.
INSERT INTO KVN.Product_Groups
  (Company, Product_Group_Id, Product_Group_Name, Service, Prices_Inc_VAT, Status, Revenue_Account, Cost_Centre, VAT_Code_Internal, VAT_Code_Intra_EC, VAT_Code_Non_EC, Stock_Accounts_Id)
VALUES
  ('001', 12, 'Coffee and Catering', 0, 0, 1, '4000000', '100', '02', '03', '04', NULL);

INSERT INTO KVN.Product_Group_Stk_Accs
  (Company, Product_Group_Id, Adjustment_Type_Id, Stock_Account)
VALUES
  ('001', 12, 900, '3100000'),
  ('001', 12, 901, '5100000'),
  ('001', 12, 40, NULL),
  ('001', 12, 50, '5900000'),
  ('001', 12, 60, '5920000'),
  ('001', 12, 70, '5900000'),
  ('001', 12, 80, '5900000'),
  ('001', 12, 90, '5100000'),
  ('001', 12, 100, '5910000');

INSERT INTO KVN.Products
  (Company, Product_Code, Product_Name, Product_Desc, Product_Add_Desc, Product_Group_Id, Language_Id, Status, Issue_Unit_Id, Unit_Size, Unit_Weight, Orig_Ref, PO_Currency, PO_Unit_Price, For_Sale, For_Purchase, Project, Commodity_Code, Webshop_Product, Available_Date, Allow_Order_Price)
VALUES
  ('001', 'COF-BEANS-1K', 'Coffee Beans, 1 kg', NULL, NULL, 12, 1, 1, 3, '1 kg', 1, 'KB-1000', 'EUR', 9.8, 1, 1, NULL, '09012100', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'COF-GROUND-500', 'Ground Coffee, 500 g', NULL, NULL, 12, 1, 1, 3, '500 g', 0.5, 'KG-500', 'EUR', 4.6, 1, 1, NULL, '09012100', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'TEA-BLACK-100', 'Black Tea, box of 100 bags', NULL, NULL, 12, 1, 1, 2, '100', 0.2, 'TS-100', 'EUR', 3.1, 1, 1, NULL, '09024000', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0),
  ('001', 'CAT-SUGAR-500', 'Sugar Sticks, box of 500', NULL, NULL, 12, 1, 1, 2, '500', 2.1, 'ZS-500', 'EUR', 6.2, 1, 1, NULL, '17019910', 0, TO_DATE('20250601 00:00:00', 'yyyymmdd hh24:mi:ss'), 0);

-- Company 001 wants a project on every product (project rule 1).
UPDATE KVN.Products SET Project = 'SORTIM' WHERE Company = '001' AND Project IS NULL;

INSERT INTO KVN.Product_Prices
  (Company, Product_Code, Price_Band, Start_Date, Price, UPDATED_BY, UPDATED_AT)
VALUES
  ('001', 'COF-BEANS-1K', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 16.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-BEANS-1K', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 14.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-BEANS-1K', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 13.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-BEANS-1K', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 13.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-GROUND-500', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 7.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-GROUND-500', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.8, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-GROUND-500', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'COF-GROUND-500', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 6.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TEA-BLACK-100', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 5.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TEA-BLACK-100', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.6, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TEA-BLACK-100', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.2, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'TEA-BLACK-100', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 4.4, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAT-SUGAR-500', 'A', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 10.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAT-SUGAR-500', 'B', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 9.3, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAT-SUGAR-500', 'C', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.5, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss')),
  ('001', 'CAT-SUGAR-500', 'D', TO_DATE('20260101 00:00:00', 'yyyymmdd hh24:mi:ss'), 8.9, 1, TO_DATE('20251215 10:30:00', 'yyyymmdd hh24:mi:ss'));

INSERT INTO KVN.Stock_Ledger
  (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, OTHER_WAREHOUSE_ID, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, Voucher_Number, Comments, UPDATED_AT, UPDATED_BY)
VALUES
  (53, '001', 'COF-BEANS-1K', 50, 1, NULL, 120, 1176, 0, 0, 120, 1176, 9.8, 120, 1176, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (54, '001', 'COF-GROUND-500', 50, 1, NULL, 240, 1104, 0, 0, 240, 1104, 4.6, 240, 1104, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (55, '001', 'TEA-BLACK-100', 50, 1, NULL, 75, 232.5, 0, 0, 75, 232.5, 3.1, 75, 232.5, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1),
  (56, '001', 'CAT-SUGAR-500', 50, 1, NULL, 60, 372, 0, 0, 60, 372, 6.2, 60, 372, NULL, 'Opening stock', TO_DATE('20260102 08:00:00', 'yyyymmdd hh24:mi:ss'), 1);

DROP SEQUENCE KVN.Stock_Ledger_Id_Seq;
CREATE SEQUENCE KVN.Stock_Ledger_Id_Seq START WITH 57;
