/*
 * Runs a recordset's statement on a worker thread and hands the finished rows back to the
 * recordset's own thread. The worker fills a separate row store over a sibling connection and
 * touches the recordset only through a queued call, so views and signals stay on one thread.
 * Dropping the job is what cancels it: its destructor raises the flag and joins the worker.
 */
#include "platform/ado/RecordsetAsync.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/ado/RecordsetShape.h"

#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"

#include <QPointer>
#include <QSqlQuery>

namespace ado {

AsyncOpen::~AsyncOpen()
{
    cancel = true;
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void AsyncOpen::deliver(Recordset& rs, std::shared_ptr<RowStore> rows, const Error& error, const ShapeSpec* spec,
                        const QString& select)
{
    // Taken out first because the reset below destroys the job that holds them.
    const std::shared_ptr<RowStore> into = rs.m_async->into;
    const std::function<void(Recordset&)> afterRequery = std::move(rs.m_async->afterRequery);
    rs.m_async.reset();
    Error failure = error;
    if (!failure.isError()) {
        rs.m_store = std::move(rows);
        try {
            if (spec)
                applyShape(rs, *spec);
        } catch (const LdxError& e) {
            failure = Error::fromLdxError(e);
        }
    }
    // A requery: the rows shaped as before take the place of the old ones.
    const bool shared = !failure.isError() && into && into.use_count() > 1;
    // The local pointer is one owner and this recordset has already swapped its store, so a count
    // above 1 means another view still holds the old rows. Those views keep their store, and the
    // new rows move into it.
    if (!failure.isError() && into) {
        if (shared) {
            into->takeRequeried(std::move(*rs.m_store));
            rs.m_store = into;
            reregisterChapter(rs);
        } else {
            rs.m_store->takeIndexesOf(*into);
        }
    }
    if (failure.isError())
        rs.m_state = adStateClosed;
    else
        rs.finishOpen();
    if (!failure.isError() && into && afterRequery)
        afterRequery(rs);
    if (shared)
        emit SharedRowsEvents::instance().reread(rs.m_store->id(), &rs);
    if (rs.ActiveConnection())
        rs.ActiveConnection()->notifyExecuteComplete(-1, failure, select);
    // Emitted after a failure too, with State already closed.
    emit rs.FetchComplete();
}

void AsyncOpen::start(Recordset& rs, const QString& text, const QVariantList& values)
{
    Connection* main = rs.ActiveConnection();
    const bool shape = isShapeCommand(text);
    const ShapeSpec spec = shape ? parseShape(text) : ShapeSpec{};
    const QString select = shape ? spec.select : text;
    auto job = std::make_unique<AsyncOpen>();
    AsyncOpen* state = job.get();
    QPointer<Recordset> target(&rs);
    // The raw job pointer stays valid in the worker because the job's destructor waits for the
    // thread.
    job->thread = QThread::create([main, select, values, state, target, spec, shape] {
        std::shared_ptr<RowStore> rows;
        Error error;
        try {
            const std::unique_ptr<Connection> own = main->openSibling();
            QSqlQuery q = own->run(select, values, false);
            state->state = adStateFetching;
            rows = loadRows(q, own.get(), own->backend(), select, &state->cancel);
        } catch (const LdxError& e) {
            error = Error::fromLdxError(e);
        }
        if (state->cancel)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, rows, error, state, spec, shape, select] {
                // A cancel or a newer open can come after the call was queued; the job no longer
                // matches then, and the rows are dropped.
                if (target && target->m_async.get() == state)
                    deliver(*target, rows, error, shape ? &spec : nullptr, select);
            },
            Qt::QueuedConnection);
    });
    rs.m_async = std::move(job);
    rs.m_state = adStateExecuting;
    rs.m_async->thread->start();
}

} // namespace ado

namespace ado {

void Recordset::Cancel()
{
    if (!m_async)
        return;
    m_async.reset(); // stops the read and waits for the thread
    // A cancelled requery of an open recordset goes back to open; a cancelled first open ends
    // closed.
    m_state = m_open ? adStateOpen : adStateClosed;
}

} // namespace ado
