// SPDX-License-Identifier: MIT
// The two snapshots: the account model's, small, read and written at once; the ledger's, which
// holds every transaction, read and written on the widget cache's thread and coded one
// transaction at a time, written to its file piece by piece.
#include "core/finance/FinanceStore.h"

#include "core/store/Detach.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>

#include <memory>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kovalt {

namespace {

const QString kLedgerSnapshotKey = QStringLiteral("finance-store");
const QString kAccountSnapshotKey = QStringLiteral("finance-accounts");

[[noreturn]] void malformedSnapshot(const char* what)
{
    throw DecodeError(std::string("ledger snapshot: ") + what);
}

//! Walks the text of one JSON document list by list. Only the structure around the lists is
//! checked here; each goes to the strict decoder on its own.
class SnapshotPieces {
public:
    explicit SnapshotPieces(const QByteArray& text) : m_text(text) {}

    //! Steps over blanks, then over `c` when it comes next.
    bool take(char c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!take(c))
            malformedSnapshot("unexpected character");
    }
    void expectEnd()
    {
        skipBlanks();
        if (m_at != m_text.size())
            malformedSnapshot("text after the end");
    }

    //! The text of the next value: a string, a number or literal, or a whole array or object. Not a
    //! copy: it reads the walked text, which outlives it.
    QByteArray value()
    {
        skipBlanks();
        const qsizetype start = m_at;
        if (m_at >= m_text.size())
            malformedSnapshot("value missing");
        const char first = m_text[m_at];
        if (first == '"') {
            skipString();
        } else if (first == '[' || first == '{') {
            int depth = 0;
            do {
                const char c = next();
                if (c == '"') {
                    --m_at;
                    skipString();
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if (c == ']' || c == '}') {
                    --depth;
                }
            } while (depth > 0);
        } else {
            while (m_at < m_text.size() && !isBlank(m_text[m_at]) && m_text[m_at] != ',' && m_text[m_at] != ']' &&
                   m_text[m_at] != '}') {
                if (m_text[m_at] == '\0')
                    malformedSnapshot("NUL character");
                ++m_at;
            }
        }
        return QByteArray::fromRawData(m_text.constData() + start, m_at - start);
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }
    char next()
    {
        if (m_at >= m_text.size())
            malformedSnapshot("cut short");
        const char c = m_text[m_at++];
        if (c == '\0')
            malformedSnapshot("NUL character");
        return c;
    }
    //! From the opening quote to just after the closing one.
    void skipString()
    {
        ++m_at;
        for (char c = next(); c != '"'; c = next())
            if (c == '\\')
                next();
    }

    const QByteArray& m_text;
    qsizetype m_at = 0;
};

} // namespace

bool FinanceStore::writeLedgerSnapshot(const TxSnapshot& snapshot, QIODevice& out)
{
    // Written in pieces of about this size: a ledger of years is never one buffer beside its rows.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray piece;
    piece.reserve(kPiece + 4096);
    const auto flush = [&out, &piece] {
        const bool written = out.write(piece) == piece.size();
        piece.clear();
        return written;
    };
    try {
        piece += "{\"transactions\":[";
        for (std::size_t i = 0; i < snapshot.transactions.size(); ++i) {
            if (i > 0)
                piece += ',';
            piece += encode(snapshot.transactions[i]);
            if (piece.size() >= kPiece && !flush())
                return false;
        }
        piece += "],\"categories\":";
        piece += encode(snapshot.categories);
        piece += ",\"pendingImports\":";
        piece += encode(snapshot.pendingImports);
        if (snapshot.ledgerCursor) {
            piece += ",\"ledgerCursor\":";
            piece += encode(*snapshot.ledgerCursor);
        }
        piece += '}';
    } catch (const EncodeError&) {
        return false; // a value without a JSON form
    }
    return flush();
}

QByteArray FinanceStore::encodeLedgerSnapshot(const TxSnapshot& snapshot)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeLedgerSnapshot(snapshot, buffer))
        throw EncodeError("ledger snapshot: a value without a JSON form");
    return buffer.data();
}

FinanceStore::TxSnapshot FinanceStore::decodeLedgerSnapshot(const QByteArray& bytes)
{
    std::optional<std::vector<Transaction>> transactions;
    std::optional<std::vector<FinanceCategory>> categories;
    std::optional<std::vector<PendingImport>> pendingImports;
    std::optional<QString> ledgerCursor;
    SnapshotPieces in(bytes);
    in.expect('{');
    if (!in.take('}')) {
        do {
            const QString key = decode<QString>(in.value());
            in.expect(':');
            // A key given twice counts once, the last time, as in a whole-document read.
            if (key == QLatin1String("transactions")) {
                // Read as one list, the rows share their repeated short texts (dates, categories, people).
                transactions = decode<std::vector<Transaction>>(in.value());
            } else if (key == QLatin1String("categories"))
                categories = decode<std::vector<FinanceCategory>>(in.value());
            else if (key == QLatin1String("pendingImports"))
                pendingImports = decode<std::vector<PendingImport>>(in.value());
            else if (key == QLatin1String("ledgerCursor")) {
                const QByteArray cursor = in.value();
                ledgerCursor = cursor == "null" ? std::nullopt : std::optional(decode<QString>(cursor));
            }
            else
                (void)json::parse(in.value()); // a key the snapshot does not use, still well-formed
        } while (in.take(','));
        in.expect('}');
    }
    in.expectEnd();
    if (!transactions || !categories || !pendingImports)
        malformedSnapshot("a list is missing");
    return TxSnapshot{std::move(*transactions), std::move(*categories), std::move(*pendingImports),
                      std::move(ledgerCursor)};
}

void FinanceStore::restoreSnapshots()
{
    // Either snapshot may be missing or broken on its own.
    if (auto model = loadSnapshot<AcctSnapshot>(kAccountSnapshotKey)) {
        m_accounts = std::move(model->accounts);
        m_physicalAssets = std::move(model->physicalAssets);
        m_financialAssets = std::move(model->financialAssets);
        m_netWorth = std::move(model->netWorth);
        m_cashFlow = std::move(model->cashFlow);
    }
    m_ledgerLoaded = LedgerLoaded{};
    m_ledgerSnapshotStale = false;
    m_ledgerSaveWaiting = false;
    const std::uint64_t run = ++m_ledgerRestoreRun;
    // Read after any write still queued, so a store made again reads what the last one wrote.
    const std::optional<QString> file = WidgetCache::snapshotFile(user().account, kLedgerSnapshotKey);
    m_restoringLedger = file.has_value();
    if (file) {
        auto restored = std::make_shared<QPromise<void>>();
        restored->start();
        m_ledgerRestored = restored->future();
        detach(restoreLedgerSnapshot(*file, run, std::move(restored)), "[FinanceStore] ledger snapshot");
    }
}

QCoro::Task<void> FinanceStore::restoreLedgerSnapshot(QString file, std::uint64_t run,
                                                      std::shared_ptr<QPromise<void>> restored)
{
    const auto ended = qScopeGuard([restored] { restored->finish(); });
    QPointer<FinanceStore> self(this);
    // Read and decoded on the cache's thread; the lists come back whole, never copied.
    auto promise = std::make_shared<QPromise<std::shared_ptr<TxSnapshot>>>();
    QFuture<std::shared_ptr<TxSnapshot>> reading = promise->future();
    promise->start();
    WidgetCache::runInOrder(file, [promise, file] {
        std::shared_ptr<TxSnapshot> snapshot;
        if (const std::optional<QByteArray> bytes = paths::readFile(file)) {
            try {
                snapshot = std::make_shared<TxSnapshot>(decodeLedgerSnapshot(*bytes));
            } catch (const DecodeError&) {
            }
        }
        promise->addResult(std::move(snapshot));
        promise->finish();
    });
    const std::shared_ptr<TxSnapshot> snapshot = co_await reading;
    // A later read (another user) or the store's end makes this one moot.
    if (!self || run != m_ledgerRestoreRun)
        co_return;
    m_restoringLedger = false;
    if (snapshot) {
        // A load that came back first is newer than any snapshot.
        if (!m_ledgerLoaded.transactions) {
            assign(transactionsToChange(), std::move(snapshot->transactions));
            m_ledgerCursor = std::move(snapshot->ledgerCursor);
        }
        if (!m_ledgerLoaded.categories)
            assign(m_categories, std::move(snapshot->categories));
        if (!m_ledgerLoaded.pendingImports)
            assign(m_pendingImports, std::move(snapshot->pendingImports));
    }
    // The file holds what the store shows only when nothing came from a load.
    m_ledgerSnapshotStale =
        !snapshot || m_ledgerLoaded.transactions || m_ledgerLoaded.categories || m_ledgerLoaded.pendingImports;
    emit changed();
    releaseFreedMemory();
    if (std::exchange(m_ledgerSaveWaiting, false))
        persistTxSnapshot();
}

void FinanceStore::persistTxSnapshot()
{
    // Coding a large ledger takes seconds of CPU and a buffer of its size: not for an unchanged one.
    const std::optional<QString> file = WidgetCache::snapshotFile(user().account, kLedgerSnapshotKey);
    if (!file || !m_ledgerSnapshotStale)
        return;
    // Until the snapshot is read the store holds only what loads brought.
    if (m_restoringLedger) {
        m_ledgerSaveWaiting = true;
        return;
    }
    // Taken back when the write fails.
    m_ledgerSnapshotStale = false;
    const std::uint64_t write = m_ledgerSnapshotWrites.wrote();
    // A copy for the cache's thread; its rows share their texts with the store's.
    const auto snapshot =
        std::make_shared<const TxSnapshot>(TxSnapshot{m_transactions, m_categories, m_pendingImports, m_ledgerCursor});
    const auto save = [snapshot, account = user().account] {
        // A value without a JSON form writes nothing: the earlier file stays.
        const bool saved = WidgetCache::saveBy(account, kLedgerSnapshotKey,
                                               [&snapshot](QIODevice& out) { return writeLedgerSnapshot(*snapshot, out); });
        // Coding the ledger made and freed many small pieces: give their pages back.
        releaseFreedMemory();
        return saved;
    };
    // The file still holds an older ledger: written again at the next change or load, unless a later
    // write is already on its way or the user changed.
    WidgetCache::writeInOrder(*file, save, this, [this, write, current = guard()](bool worked) {
        if (!worked && current && write == m_ledgerSnapshotWrites.count())
            m_ledgerSnapshotStale = true;
    });
}

Undo FinanceStore::undoKeepingLedger(Undo undo)
{
    return m_ledgerSnapshotWrites.undoing(std::move(undo), [this] { persistTxSnapshot(); });
}

void FinanceStore::persistAcctSnapshotToCache() const
{
    saveSnapshot(kAccountSnapshotKey,
                 AcctSnapshot{m_accounts, m_physicalAssets, m_financialAssets, m_netWorth, m_cashFlow});
}

void FinanceStore::releaseFreedMemory()
{
#if defined(__GLIBC__)
    // A ledger decode builds a tree several times the size of its rows and frees it while the rows
    // it made stay: the allocator keeps those free pages unless asked to give them back.
    malloc_trim(0);
#endif
}

} // namespace kovalt
