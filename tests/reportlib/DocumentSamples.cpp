/*
 * Builds in-memory tables for one sales order, one return and one purchase order, and attaches
 * them to a report by table name. Line amounts are computed first from a fixed catalogue, and the
 * header and VAT rows are then derived from their sums, so the figures of a document agree for
 * whatever number of lines is asked. Rows are positional, so their values must follow the
 * comma-separated field list of their table, and key values must be repeated exactly in related
 * tables. Each call creates fresh tables, with no state kept between calls. The letterheads are
 * drawn as text, so a QGuiApplication must exist before a document is built.
 */
#include "DocumentSamples.h"

#include "platform/base/Money.h"
#include "platform/report/ReportDocument.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

namespace DocumentSamples {

namespace {

QVariant m(const char* text) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(text))); }
QVariant money(Money v) { return QVariant::fromValue(v); }

// The list is split at each comma without trimming, so a blank after a comma would become part of
// the field name.
std::shared_ptr<TableDataSource> table(const char* fields)
{
    return std::make_shared<TableDataSource>(QString::fromLatin1(fields).split(u','));
}

QByteArray letterhead(const QString& text, bool header)
{
    QImage image(1551, 174, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the drawing below covers only part of it.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar closes the header at the bottom (y 150 to 157) and opens the footer at the top (y 0
    // to 7). The text boxes, y 20 to 139 and y 40 to 159, keep clear of it.
    p.fillRect(QRect(0, header ? 150 : 0, image.width(), 8), QColor(0x1f, 0x4e, 0x79));
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(header ? 64 : 30);
    f.setBold(header);
    p.setFont(f);
    p.drawText(QRect(0, header ? 20 : 40, image.width(), 120), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Painting has to be finished before the image is encoded.
    p.end();
    QByteArray png;
    // The buffer writes straight into png, so the array holds the encoded image once save returns.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return png;
}

std::shared_ptr<TableDataSource> graphics()
{
    auto g = table("COMPANY,DOCUMENT_TYPE,DOCUMENT_LANGUAGE,DOCUMENT_HEADER,GRAPHIC");
    for (int type = 1; type <= 4; ++type) {
        // A DOCUMENT_HEADER of 0 marks the top letterhead and 1 the footer, the reverse of what
        // the field name suggests. Each of the four document types gets both rows.
        g->addRow({QStringLiteral("001"), type, 0, 0, letterhead(QStringLiteral("Hartmann Industriebedarf GmbH"), true)});
        g->addRow({QStringLiteral("001"), type, 0, 1,
                   letterhead(QStringLiteral("Hafenstraße 12 · 28217 Bremen · Tel. 0421 55 60 70 · USt-IdNr. DE 812 345 678"), false)});
    }
    return g;
}

struct Product {
    const char* code;
    const char* name;
    const char* unit;
    const char* price;
};

// The documents pick line i from entry i % CatalogueSize, so the order and prices of the entries
// determine their amounts. With 7 entries, the eighth line starts again at the first. Prices are
// text so that Money reads them exactly.
const Product Catalogue[] = {
    {"100120", "Hex bolt M12 x 80, zinc plated", "Box 50", "18.90"},
    {"100240", "Washer DIN 125 M12", "Box 200", "6.45"},
    {"200310", "Safety gloves, nitrile, size 9", "Pair", "3.20"},
    {"200315", "Safety goggles, clear", "Each", "7.80"},
    {"310005", "Cable tie 300 x 4.8 mm, black", "Bag 100", "4.95"},
    {"410100", "Pallet stretch film 500 mm x 300 m", "Roll", "12.60"},
    {"520020", "Marking spray, fluorescent red", "Can", "5.75"},
};
constexpr int CatalogueSize = int(sizeof(Catalogue) / sizeof(Catalogue[0]));

std::shared_ptr<TableDataSource> products()
{
    auto p = table("Product_Code,Product_Name,Unit_Size,Product_Desc");
    // Names are read as UTF-8, so they may hold characters beyond Latin-1; codes and units may
    // not. Product_Desc stays null.
    for (const Product& item : Catalogue)
        p->addRow({QString::fromLatin1(item.code), QString::fromUtf8(item.name), QString::fromLatin1(item.unit), QVariant()});
    return p;
}

std::shared_ptr<TableDataSource> control()
{
    auto c = table("Company,Country_Code,PRINT_HEADERS_AND_FOOTERS");
    c->addRow({QStringLiteral("001"), QStringLiteral("DE"), 1});
    return c;
}

} // namespace

// The order runs from lines to VAT to sub-order, as each step needs the sums of the one before.
// With 0 lines the freight remains, so there is still a 19 % VAT row and an invoice total.
Tables salesOrder(int lines)
{
    Tables t;
    auto orders = table("Company,Order_Number,Account,Invoice_Address,VAT_Reg_No,Buyer_Name,PO_Ref,PO_Date,Order_Date");
    orders->addRow({QStringLiteral("001"), QStringLiteral("26000417"), QStringLiteral("1000230"),
                    QStringLiteral("Nordsee Logistik AG\nAccounts Payable\nAm Speicher 4\n27568 Bremerhaven"),
                    QStringLiteral("DE 294 117 350"), QStringLiteral("Jana Petersen"), QStringLiteral("PO-88412"),
                    QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 2), QTime(9, 41))});
    t["Orders"] = orders;
    auto lineTable = table("Company,Order_Number,Order_Sub_Id,Order_Line_Id,Product_Code,Quantity,Discount,Unit_Price,"
                           "Line_Value,VAT_Rate,VAT_Amount,Comments");
    Money total;
    for (int i = 0; i < lines; ++i) {
        const Product& p = Catalogue[i % CatalogueSize];
        // Quantities vary between 1 and 40 but repeat from run to run: 1, 8, 15, 22 for the first
        // four lines.
        const Money qty = Money::fromInt(1 + (i * 7) % 40);
        const Money price = Money::fromString(QString::fromLatin1(p.price));
        // The fourth line of every five carries a 5 % discount. For i = 3 that is 22 x 7.80 =
        // 171.60, less 8.58, giving 163.02. Rounding each line before adding makes the total equal
        // the sum of the printed values.
        const Money discount = i % 5 == 3 ? Money::fromInt(5) : Money();
        const Money value = (qty * price - (qty * price * discount / 100)).round(2);
        total += value;
        // Every fourth line, starting with the third, is taxed at 7 %, the others at 19 %. Only
        // the second line carries a comment, so an order needs at least two lines to show one.
        lineTable->addRow({QStringLiteral("001"), QStringLiteral("26000417"), 1, i + 1, QString::fromLatin1(p.code),
                           money(qty), money(discount), money(price), money(value), m(i % 4 == 2 ? "7" : "19"), QVariant(),
                           i == 1 ? QVariant(QStringLiteral("Deliver to gate 3, ramp B")) : QVariant()});
    }
    t["Order_Sub_Lines"] = lineTable;
    // VAT per rate, the freight in the highest rate.
    Money net7, net19;
    // Columns 9 and 8 are VAT_Rate and Line_Value in the field list above; inserting a field
    // before them shifts both numbers. The conditional selects the sum that the value is added to.
    for (int r = 0; r < lineTable->rowCount(); ++r)
        (Money::fromVariant(lineTable->value(r, 9)) == Money::fromInt(7) ? net7 : net19) += lineTable->value(r, 8).value<Money>();
    const Money freight = Money::fromString(u"12.50");
    // The freight must be added before the tax is calculated, or its 19 % would be missing from
    // the VAT.
    net19 += freight;
    const Money vat7 = (net7 * Money::fromString(u"0.07")).round(2);
    const Money vat19 = (net19 * Money::fromString(u"0.19")).round(2);
    auto vat = table("Company,Order_Number,Order_Sub_Id,VAT_Rate,Net_Amount,VAT_Amount");
    vat->addRow({QStringLiteral("001"), QStringLiteral("26000417"), 1, m("19"), money(net19), money(vat19)});
    // Orders of fewer than three lines have nothing at 7 %, and a row of zeros is avoided for
    // them.
    if (!net7.isZero())
        vat->addRow({QStringLiteral("001"), QStringLiteral("26000417"), 1, m("7"), money(net7), money(vat7)});
    t["Order_Sub_VAT"] = vat;
    auto sub = table("Company,Order_Number,Order_Sub_Id,Order_Sub_Status,Delivery_Address,FAO,Warehouse_Id,Invoice_Number,"
                     "Invoice_Date,Due_Date,Payment_Terms,Total_Line_Value,Freight_Cost,Invoice_Net,VAT,Invoice_Total,"
                     "Currency,Invoice_Notes,Delivery_Notes,Despatch_Date,Total_Line_Weight");
    // This equals net7 + net19, as the freight is already part of net19, so the invoice net agrees
    // with the sum of the VAT rows.
    const Money invNet = total + freight;
    const Money invVat = vat19 + (net7.isZero() ? Money() : vat7);
    // Company, order number and sub id must match the line and VAT rows. The due date lies 30 days
    // after the invoice date, in step with the payment terms.
    sub->addRow({QStringLiteral("001"), QStringLiteral("26000417"), 1, 100,
                 QStringLiteral("Nordsee Logistik AG\nHalle 7\nCuxhavener Straße 90\n27568 Bremerhaven"),
                 QStringLiteral("Goods receiving"), 1, QStringLiteral("004711"), QDateTime(QDate(2026, 12, 4), QTime(0, 0)),
                 QDateTime(QDate(2027, 1, 3), QTime(0, 0)), QStringLiteral("30 days net"), money(total), money(freight),
                 money(invNet), money(invVat), money(invNet + invVat), QStringLiteral("EUR"),
                 QStringLiteral("Thank you for your order."), QStringLiteral("Please call before delivery."),
                 QDateTime(QDate(2026, 12, 4), QTime(0, 0)), m("48.3")});
    t["Order_Sub"] = sub;
    t["Control"] = control();
    t["Products"] = products();
    t["DOCUMENT_GRAPHICS"] = graphics();
    return t;
}

// Works without lines too: the header row is then written with zero totals, and Return_Lines has
// its fields but no rows.
Tables salesReturn(int lines)
{
    Tables t;
    auto ret = table("Company,Return_Number,Return_Date,Account,Invoice_Address,Delivery_Address,VAT_Reg_No,Cust_Ref,"
                     "Return_Notes,Currency,Freight_Cost,Total_Line_Value,Return_Net,VAT,Return_Total");
    auto lineTable = table("Company,Return_Number,Return_Line_Id,Product_Code,Quantity,Invoice_Number,Invoice_Date,Order_Number,"
                           "Order_Sub_Id,Unit_Price,Discount,Line_Value,VAT_Rate,VAT_Amount,Return_Reason,Comments");
    Money total;
    for (int i = 0; i < lines; ++i) {
        const Product& p = Catalogue[i % CatalogueSize];
        // Quantities run 1, 2, 3 and start over. There is no discount, so the line value is simply
        // quantity times price.
        const Money qty = Money::fromInt(1 + i % 3);
        const Money price = Money::fromString(QString::fromLatin1(p.price));
        const Money value = (qty * price).round(2);
        total += value;
        // Invoice number, invoice date, order number and sub id repeat those of salesOrder, so the
        // return refers to that document. The reason alternates, starting with the wrong item.
        lineTable->addRow({QStringLiteral("001"), QStringLiteral("000038"), i + 1, QString::fromLatin1(p.code), money(qty),
                           QStringLiteral("004711"), QDateTime(QDate(2026, 12, 4), QTime(0, 0)), QStringLiteral("26000417"), 1,
                           money(price), money(Money()), money(value), m("19"), QVariant(),
                           i % 2 ? QStringLiteral("Damaged in transit") : QStringLiteral("Wrong item delivered"), QVariant()});
    }
    // The tax is taken once on the summed net, not line by line, so the header and the single VAT
    // row show the same amount.
    const Money vatAmount = (total * Money::fromString(u"0.19")).round(2);
    ret->addRow({QStringLiteral("001"), QStringLiteral("000038"), QDateTime(QDate(2026, 12, 11), QTime(14, 5)),
                 QStringLiteral("1000230"), QStringLiteral("Nordsee Logistik AG\nAccounts Payable\nAm Speicher 4\n27568 Bremerhaven"),
                 QVariant(), QStringLiteral("DE 294 117 350"), QStringLiteral("RMA-2291"),
                 QStringLiteral("Credited against invoice 004711."), QStringLiteral("EUR"), money(Money()), money(total),
                 money(total), money(vatAmount), money(total + vatAmount)});
    auto vat = table("Company,Return_Number,VAT_Rate,Net_Amount,VAT_Amount");
    vat->addRow({QStringLiteral("001"), QStringLiteral("000038"), m("19"), money(total), money(vatAmount)});
    auto t90 = table("T90_CO,T90_NAME,T90_NAME_ADDRESS,T90_POSTCODE,T90_VAT_NUMBER,T90_DATE_FORMAT");
    // The name and address share one field with colons between the parts, while the post code has
    // a field of its own.
    t90->addRow({QStringLiteral("001"), QStringLiteral("Hartmann Industriebedarf GmbH"),
                 QStringLiteral("Hartmann Industriebedarf GmbH:Hafenstraße 12:Bremen"), QStringLiteral("28217"),
                 QStringLiteral("DE 812 345 678"), QStringLiteral("E")});
    t["Returns"] = ret;
    t["Return_Lines"] = lineTable;
    t["Return_VAT"] = vat;
    t["T90_VIEW"] = t90;
    t["Control"] = control();
    t["Products"] = products();
    t["DOCUMENT_GRAPHICS"] = graphics();
    return t;
}

Tables purchaseOrder(int lines)
{
    Tables t;
    auto po = table("Company,PO_Number,PO_Status,PO_Date,Required_Date,Account,Supplier_Address,Supplier_Currency,Supplier_Ref,"
                    "Special_Instruct,Contact_Name,Delivery_Address,Buyer_Name,Telephone,Email,TOTAL_ORDERED_VAL,Freight_Cost,"
                    "Ordered_Total");
    auto lineTable = table("Company,PO_Number,PO_Line_Id,Product_Code,Supplier_Code,Description,Unit_Price,Ordered_Qty,"
                           "Ordered_Value");
    Money total;
    for (int i = 0; i < lines; ++i) {
        const Product& p = Catalogue[i % CatalogueSize];
        const Money qty = Money::fromInt(10 * (1 + i % 6));
        const Money price = (Money::fromString(QString::fromLatin1(p.price)) * Money::fromString(u"0.55")).round(4);
        const Money value = (qty * price).round(2);
        total += value;
        lineTable->addRow({QStringLiteral("001"), QStringLiteral("26000093"), i + 1, QString::fromLatin1(p.code),
                           QStringLiteral("S-%1").arg(QString::fromLatin1(p.code)), QString::fromUtf8(p.name), money(price),
                           money(qty), money(value)});
    }
    const Money freight = Money::fromString(u"45.00");
    // Ordered_Total is goods plus freight; the purchase order carries no VAT.
    po->addRow({QStringLiteral("001"), QStringLiteral("26000093"), 10, QDateTime(QDate(2026, 12, 9), QTime(0, 0)),
                QDateTime(QDate(2026, 12, 18), QTime(0, 0)), QStringLiteral("2000410"),
                QStringLiteral("Rheinland Schrauben KG\nIndustriepark 22\n47809 Krefeld"), QStringLiteral("EUR"),
                QStringLiteral("Quote 7731"), QStringLiteral("Deliver on pallets, max. 800 kg each."),
                QStringLiteral("Herr Brandt"), QStringLiteral("Hartmann Industriebedarf GmbH\nWareneingang Tor 2\nHafenstraße 12\n28217 Bremen"),
                QStringLiteral("Tobias Weber"), QStringLiteral("0421 55 60 74"), QStringLiteral("einkauf@hartmann-bedarf.example"),
                money(total), money(freight), money(total + freight)});
    t["Purch_Orders"] = po;
    t["Purch_Order_Lines"] = lineTable;
    t["Control"] = control();
    t["Products"] = products();
    t["DOCUMENT_GRAPHICS"] = graphics();
    return t;
}

void bind(ReportDocument& report, const Tables& tables, int lang, const QString& titleSuffix, bool showLetterheads,
          bool hideLinePrices)
{
    // Names must match in full, though not in case. A table without a match keeps the source it
    // had, so a caller can leave entries out and attach its own.
    for (int i = 0; i < report.TableCount(); ++i) {
        ReportDocument::Table& t = report.TableAt(i);
        for (const auto& [name, source] : tables)
            if (name.compare(t.Name(), Qt::CaseInsensitive) == 0)
                t.SetDataSource(source);
    }
    // Subreports are bound by recursion with the same map, so they share their data sources with
    // the main report and receive the same parameters. as_const selects the const access to the
    // sections.
    for (const ReportSection& s : std::as_const(report).Sections())
        for (const ReportObject& o : s.objects)
            if (o.kind == ReportObject::Subreport)
                bind(*report.OpenSubreport(o.subreport), tables, lang, titleSuffix, showLetterheads, hideLinePrices);
    // The company has to equal the one in the sample rows.
    report.SetParameter(QStringLiteral("Company"), QStringLiteral("001"));
    report.SetParameter(QStringLiteral("Lang"), lang);
    report.SetParameter(QStringLiteral("TitleSuffix"), titleSuffix);
    report.SetParameter(QStringLiteral("ShowLetterheads"), showLetterheads);
    report.SetParameter(QStringLiteral("HideLinePrices"), hideLinePrices);
}

} // namespace DocumentSamples
