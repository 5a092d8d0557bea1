// The system parameters window side by side with bare Qt in one run, on the
// demo company 001 as its administrator, on SQLite and on PostgreSQL, the
// two sides in turns (ldxbench::sideBySide), the session's lookup cache
// warm, as after start-up:
// - opening (a new window, LoadForm, shown and painted) against the
//   statements the window sends (the Control row read again, the
//   cost-centre, project and credit-type lists, the schema version) through
//   QSqlQuery, and a bare QTabWidget of three pages with as many line edits,
//   text boxes, check boxes and combo boxes filled from them and as many
//   labels (with the window's texts) and frames at the window's places,
//   shown and painted;
// - OK with three changed columns (cmdOK_Click: SaveParameters and the
//   window closed; the window opened and the values typed untimed) against
//   the raw statements the save sends, the analysis rules of the two
//   freight accounts (and a class default where an account has none), then
//   in one transaction the user's right re-read and one UPDATE of those
//   columns matched on their previous values, then the commit (on company
//   002's row, so that the window's own row is never changed under it;
//   before timing that row takes the window's three values, so both sides
//   send statements of one shape), and the bare window of the opening
//   closed (shown and painted untimed).

#include "BenchMain.h"
#include "BenchServerDatabase.h"

#include "admin/frmControlParameters.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/SqlRewrite.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

// The demo database; the session is 001's administrator, the cache warm.
struct Database {
    bool postgres = false;
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;

    explicit Database(bool pg) : postgres(pg), server(pg, QStringLiteral("bench_control_parameters")), cn(server.connection())
    {
        GetSharedLanguage()->LanguageInitialise(0, QString());
        ldxbench::StartDemoSession(cn);
        // Warm: one opening reads every cached key the window uses.
        frmControlParameters warm;
        warm.LoadForm();
    }
    ~Database()
    {
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
    }
    QString rewritten(const QString& sql) const { return cn->rewrite(modDatabase::ConvertSQL(sql)).statements.value(0); }
};

Database& database(bool postgres)
{
    static std::unique_ptr<Database>* db = [] {
        static std::unique_ptr<Database> p;
        ldxbench::atExit([] { p.reset(); });
        return &p;
    }();
    if (!*db || (*db)->postgres != postgres) {
        db->reset();
        *db = std::make_unique<Database>(postgres);
    }
    return **db;
}

bool needed(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return false;
    }
    return true;
}

// A label or frame of the window: its page (-1: outside the pages), place
// on it and text.
struct Decoration {
    int page;
    QRect place;
    QString text;
    bool frame;
};

// The window's labels and frames (plain QFrames), as a probe window shows them.
std::vector<Decoration> decorationsOf(frmControlParameters& w)
{
    std::vector<Decoration> out;
    const auto pageOf = [&w](QWidget* widget) {
        for (int p = 0; p < w.tabData->count(); ++p)
            if (w.tabData->widget(p)->isAncestorOf(widget))
                return p;
        return -1;
    };
    const auto add = [&](QWidget* widget, const QString& text, bool frame) {
        const int page = pageOf(widget);
        QWidget* base = page < 0 ? static_cast<QWidget*>(&w) : w.tabData->widget(page);
        out.push_back({page, QRect(widget->mapTo(base, QPoint(0, 0)), widget->size()), text, frame});
    };
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("lbl")))
            add(l, l->text(), false);
    for (QFrame* f : w.findChildren<QFrame*>())
        if (f->metaObject() == &QFrame::staticMetaObject)
            add(f, QString(), true);
    return out;
}

// The bare window: three pages with the window's count of controls.
struct BareWindow {
    QWidget window;
    QTabWidget* tabs;
    std::vector<QLineEdit*> edits;
    std::vector<QPlainTextEdit*> memos;
    std::vector<QCheckBox*> checks;
    std::vector<QComboBox*> combos;

    explicit BareWindow(const std::vector<Decoration>& decorations)
    {
        window.setFixedSize(644, 542);
        tabs = new QTabWidget(&window);
        tabs->setGeometry(8, 44, 628, 456);
        QWidget* pages[3];
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QWidget;
            pages[i]->setLayout(new QVBoxLayout);
            tabs->addTab(pages[i], QStringLiteral("Page %1").arg(i));
        }
        // Counts as the window has them on each page.
        const int editCount[3] = {4, 14, 3}, memoCount[3] = {0, 0, 3}, checkCount[3] = {19, 0, 4}, comboCount[3] = {3, 10, 1};
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < editCount[p]; ++i)
                edits.push_back(new QLineEdit(pages[p]));
            for (int i = 0; i < memoCount[p]; ++i)
                memos.push_back(new QPlainTextEdit(pages[p]));
            for (int i = 0; i < checkCount[p]; ++i)
                checks.push_back(new QCheckBox(pages[p]));
            for (int i = 0; i < comboCount[p]; ++i)
                combos.push_back(new QComboBox(pages[p]));
        }
        // The labels with their texts and the frames, where the window has them.
        for (const Decoration& d : decorations) {
            QWidget* parent = d.page >= 0 && d.page < 3 ? pages[d.page] : &window;
            QFrame* made = nullptr;
            if (d.frame) {
                made = new QFrame(parent);
                made->setFrameShape(QFrame::StyledPanel);
            } else {
                made = new QLabel(d.text, parent);
            }
            made->setGeometry(d.place);
            made->lower();
        }
        new QPushButton(QStringLiteral("OK"), &window);
        new QPushButton(QStringLiteral("Cancel"), &window);
    }
};

void BM_OpenPaired(benchmark::State& state, bool pg)
{
    if (!needed(state, pg))
        return;
    Database& db = database(pg);
    QSqlDatabase qdb = db.cn->database();
    const QString control = db.rewritten(modGetRS::StatementForKey(QStringLiteral("Control")));
    const QString lists[3] = {
        db.rewritten(QStringLiteral("Select Cost_Centre_Title, Cost_Centre From QLAView.Cost_Centre_Master Where Company_Number = ?")),
        db.rewritten(QStringLiteral("Select Project_Title, Project_Code From QLAView.Project_Master Where Company_Number = ?")),
        db.rewritten(QStringLiteral("Select T51_CREDIT_TYPE, T51_DESCRIPTION From QLAVIEW.T51_VIEW_ALL_CO Where T51_CO = ?")),
    };
    const QString version = db.rewritten(QStringLiteral("SELECT COUNT(*) FROM ") + modDatabase::OwnSchema()
                                         + QStringLiteral(".VERSION WHERE VERSION_NUMBER = 125"));
    // The cached lists the window takes without a statement.
    const auto names = [](const char* key, const char* column) {
        QStringList out;
        ado::RecordsetPtr rs = modGetRS::GetRS(QLatin1String(key));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << rs->Fields(QLatin1String(column)).Value().toString();
        return out;
    };
    const QStringList countries = names("Countries", "Name"), taxes = names("QLA_TAX_TYPES", "Tax_Name");
    std::vector<Decoration> decorations;
    {
        frmControlParameters probe;
        probe.LoadForm();
        ldxbench::showPainted(probe);
        decorations = decorationsOf(probe);
    }
    int labels = 0;
    for (const Decoration& d : decorations)
        labels += d.frame ? 0 : 1;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            QPointer<frmControlParameters> w;
            span.start();
            w = new frmControlParameters;
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            delete w.data();
            return loaded || span.fail("the window did not load");
        },
        ldxbench::whole([&] {
            BareWindow bare(decorations);
            QSqlQuery q(qdb);
            if (!q.exec(version) || !q.next())
                return false;
            QStringList listRows[3];
            for (int k = 0; k < 3; ++k) {
                q.prepare(lists[k]);
                q.addBindValue(QStringLiteral("001"));
                if (!q.exec())
                    return false;
                while (q.next())
                    listRows[k] << q.value(0).toString() + u' ' + q.value(1).toString();
            }
            if (!q.exec(control) || !q.next())
                return false;
            const QSqlRecord row = q.record();
            int field = 0;
            for (QLineEdit* e : bare.edits)
                e->setText(q.value(field++ % row.count()).toString());
            for (QPlainTextEdit* m : bare.memos)
                m->setPlainText(q.value(field++ % row.count()).toString());
            for (QCheckBox* c : bare.checks)
                c->setChecked(q.value(field++ % row.count()).toInt() != 0);
            for (size_t i = 0; i < bare.combos.size(); ++i) {
                const QStringList& items = i == 0 ? countries : i < 4 ? taxes : listRows[i % 3];
                bare.combos[i]->addItems(items);
            }
            ldxbench::showPainted(bare.window);
            return true;
        }));
    state.counters["labels"] = labels;
    state.counters["frames"] = double(decorations.size()) - labels;
}

void BM_SavePaired(benchmark::State& state, bool pg)
{
    if (!needed(state, pg))
        return;
    Database& db = database(pg);
    QSqlDatabase qdb = db.cn->database();
    auto probe = std::make_unique<frmControlParameters>();
    probe->LoadForm();
    ldxbench::showPainted(*probe);
    const std::vector<Decoration> decorations = decorationsOf(*probe);
    frmControlParameters& w = *probe;
    const QString schema = modDatabase::OwnSchema();
    const QString update = db.rewritten(
        QStringLiteral("Update ") + schema
        + QStringLiteral(".Control Set VOUCHER_GROUP_CN = ?, PAYMENT_TERMS_LITERAL = ?, EMAIL_SUBJECT_NEW_INVOICE = ? "
                         "Where Company = ? And VOUCHER_GROUP_CN = ? And PAYMENT_TERMS_LITERAL = ? "
                         "And EMAIL_SUBJECT_NEW_INVOICE = ?"));
    const QString company = modSession::SessionCompany();
    const QString accounts[2] = {company + w.txtFreightRevenueAccount->text().trimmed() + QStringLiteral("00"),
                                 company + w.txtFreightExpenseAccount->text().trimmed() + QStringLiteral("00")};
    const QString classDefaults = u'0' + company + QStringLiteral("94000000");
    const QVariant userId = modSession::SessionUserRow()->Fields(QStringLiteral("User_Id")).Value();
    // Company 002's row starts with the window's three values.
    QString previous[3] = {w.txtVGCN->text(), w.txtPayTermsLit->text(), w.txtEmailSubjectInvoice->text()};
    {
        QSqlQuery seed(qdb);
        seed.prepare(db.rewritten(QStringLiteral("Update ") + schema
                                  + QStringLiteral(".Control Set VOUCHER_GROUP_CN = ?, PAYMENT_TERMS_LITERAL = ?, "
                                                   "EMAIL_SUBJECT_NEW_INVOICE = ? Where Company = ?")));
        for (const QString& v : previous)
            seed.addBindValue(v);
        seed.addBindValue(QStringLiteral("002"));
        if (!seed.exec() || seed.numRowsAffected() != 1) {
            state.SkipWithError("company 002's row not prepared");
            return;
        }
    }
    QSqlQuery rule(qdb), classRule(qdb), right(qdb), bare(qdb);
    rule.prepare(db.rewritten(QStringLiteral("Select NVL(Analysis_Rule, ' ') From VOLMAR.KRTG01N Where G01_DBKey = ?")));
    classRule.prepare(db.rewritten(QStringLiteral("Select PAR_Data From VOLMAR.KRTPAR Where Par_DBKey = ?")));
    right.prepare(db.rewritten(QStringLiteral("Select MAINTAIN_CONTROL From ") + schema
                               + QStringLiteral(".Users Where User_Id = ?")));
    bare.prepare(update);
    // An account's rule, or its class default when it has none.
    const auto analysisRule = [&](const QString& key, QString& out) {
        rule.addBindValue(key);
        if (!rule.exec())
            return false;
        out = rule.next() ? rule.value(0).toString().trimmed() : QString();
        rule.finish();
        if (!out.isEmpty())
            return true;
        classRule.addBindValue(classDefaults);
        if (!classRule.exec())
            return false;
        const int accountClass = key.mid(company.size() + 1, 1).toInt();
        out = classRule.next() ? classRule.value(0).toString().mid(14 + accountClass, 1).trimmed() : QString();
        classRule.finish();
        return true;
    };
    probe.reset();
    int round[2] = {0, 0};
    const auto values = [](int n) {
        return std::array<QString, 3>{n % 2 ? QStringLiteral("CA") : QStringLiteral("CB"), QStringLiteral("Net %1 days").arg(n),
                                      QStringLiteral("Your invoice %1").arg(n)};
    };
    const QString readBack = db.rewritten(QStringLiteral("Select PAYMENT_TERMS_LITERAL From ") + schema
                                          + QStringLiteral(".Control Where Company = ?"));
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const auto typed = values(++round[0]);
            QPointer<frmControlParameters> w = new frmControlParameters;
            if (!w->LoadForm())
                return span.fail("the window did not load");
            ldxbench::showPainted(*w);
            w->txtVGCN->setText(typed[0]);
            w->txtPayTermsLit->setText(typed[1]);
            w->txtEmailSubjectInvoice->setText(typed[2]);
            span.start();
            w->cmdOK_Click();
            span.stop();
            const bool closed = !w || !w->isVisible();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
            QSqlQuery check(qdb);
            check.prepare(readBack);
            check.addBindValue(company);
            const bool saved = check.exec() && check.next() && check.value(0).toString() == typed[1];
            return (closed && saved) || span.fail("the parameters were not saved and the window closed");
        },
        [&](ldxbench::Span& span) {
            const auto typed = values(++round[1]);
            BareWindow window(decorations);
            ldxbench::showPainted(window.window);
            const bool done = span.time([&] {
                QString rules[2];
                for (int k = 0; k < 2; ++k)
                    if (!analysisRule(accounts[k], rules[k]))
                        return false;
                benchmark::DoNotOptimize(rules);
                if (!ldxbench::beginWriteTransaction(qdb))
                    return false;
                right.addBindValue(userId);
                const bool allowed = right.exec() && right.next() && right.value(0).toInt() == 1;
                right.finish();
                if (!allowed) {
                    qdb.rollback();
                    return false;
                }
                for (const QString& v : typed)
                    bare.addBindValue(v);
                bare.addBindValue(QStringLiteral("002"));
                for (const QString& v : previous)
                    bare.addBindValue(v);
                if (!bare.exec() || bare.numRowsAffected() != 1) {
                    qdb.rollback();
                    return false;
                }
                return qdb.commit() && window.window.close();
            });
            if (done)
                for (int k = 0; k < 3; ++k)
                    previous[k] = typed[k];
            return done || span.fail("the raw save failed");
        });
}

LDX_SIDE_BY_SIDE_CAPTURE(BM_OpenPaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SavePaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_OpenPaired, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SavePaired, postgresql, true);

LDX_HEADLINE("control_parameters.open_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_OpenPaired/sqlite"); });
LDX_HEADLINE("control_parameters.save_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SavePaired/sqlite"); });
LDX_HEADLINE("control_parameters.open_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_OpenPaired/postgresql"); });
LDX_HEADLINE("control_parameters.save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SavePaired/postgresql"); });

} // namespace
