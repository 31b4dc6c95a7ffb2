// SPDX-License-Identifier: MIT
// A list of rows that a store loads and changes at once before the server has the change: the
// answer of a load asked before a newer one that is already shown is dropped, and the changes
// whose answers are not in (or that the server took after the load was asked) are laid over
// every list loaded meanwhile, so a reload never shows a change undone while it is still out,
// nor a new row twice where the list holds it already.
#pragma once

#include "core/store/PendingCreates.h"
#include "core/store/RowEdits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kovalt {

template <class Row>
class LoadedRows {
public:
    //! Whether a row belongs to what a load asked for (its day, its range).
    using Covers = std::function<bool(const Row&)>;
    //! Shows one change on `rows`, laid over it again by each load answered before the server
    //! took it; true when `rows` changed.
    using Show = std::function<bool(std::vector<Row>& rows, const Covers& covers)>;
    using Holds = typename PendingCreates<Row, std::uint64_t>::Holds;

    //! `holds` tells a listed row that holds what a create sent.
    explicit LoadedRows(Holds holds) : m_creates(std::move(holds)) {}

    //! A new load asks; its number.
    std::uint64_t beginLoad() { return ++m_loadsBegun; }

    //! The answer of load `load`: none when a load asked after it has been shown already.
    //! Otherwise `rows` with every change laid over that the answer may not hold yet, and
    //! whether they changed it.
    std::optional<bool> answer(std::uint64_t load, std::vector<Row>& rows, const Covers& covers)
    {
        if (load <= m_loadShown)
            return std::nullopt;
        m_loadShown = load;
        m_shownCovers = covers;
        // A change the server took before this load was asked is in its answer.
        std::erase_if(m_writes, [load](const Write& w) { return w.firstHolding && *w.firstHolding <= load; });
        // A create whose new row the answer lists already shows that row alone.
        const std::set<std::uint64_t> listed = m_creates.heldIn(rows);
        bool changed = false;
        for (Write& w : m_writes)
            if (!listed.contains(w.number))
                changed = w.show(rows, covers) || changed;
        return changed;
    }

    //! A change goes out: `show` shows it on `rows` now (every row counts as covered); its number.
    std::uint64_t beginWrite(std::vector<Row>& rows, Show show)
    {
        show(rows, [](const Row&) { return true; });
        m_writes.push_back({++m_writesBegun, std::move(show), std::nullopt});
        return m_writesBegun;
    }
    //! A create goes out: as beginWrite, `sent` being the placeholder that `show` shows.
    std::uint64_t beginCreate(std::vector<Row>& rows, const Row& sent, Show show)
    {
        m_creates.sent(m_writesBegun + 1, sent, rows);
        return beginWrite(rows, std::move(show));
    }
    //! The server's row `stored` of create `write` takes the place of its placeholder
    //! `placeholderID` in `rows`, the list shown; the placeholder just goes where the list holds
    //! `stored` already. Where a load stood another row in for the placeholder, `stored` joins
    //! the list as a load shows it (the create's `show` shows `stored` by now). True when `rows`
    //! changed.
    bool settleCreate(std::uint64_t write, std::vector<Row>& rows, std::int64_t placeholderID, const Row& stored) const
    {
        if (const auto at = rowIndex(rows, placeholderID)) {
            if (rowIndex(rows, stored.id))
                rows.erase(rows.begin() + std::ptrdiff_t(*at));
            else
                rows[*at] = stored;
            return true;
        }
        for (const Write& w : m_writes)
            if (w.number == write)
                return w.show(rows, m_shownCovers);
        return false;
    }
    //! The server took change `write`: loads asked from now on hold it.
    void taken(std::uint64_t write)
    {
        m_creates.answered(write);
        for (Write& w : m_writes)
            if (w.number == write)
                w.firstHolding = m_loadsBegun + 1;
    }
    //! Change `write` was refused, or its answer no longer counts: it is laid over nothing more.
    void dropped(std::uint64_t write)
    {
        m_creates.answered(write);
        std::erase_if(m_writes, [write](const Write& w) { return w.number == write; });
    }
    //! Another user: nothing loaded or sent before counts.
    void clear()
    {
        m_writes.clear();
        m_creates.clear();
        m_loadShown = m_loadsBegun;
    }

private:
    struct Write {
        std::uint64_t number;
        Show show;
        //! The first load that holds the change: set once the server took it.
        std::optional<std::uint64_t> firstHolding;
    };
    std::uint64_t m_loadsBegun = 0;
    std::uint64_t m_loadShown = 0;
    std::uint64_t m_writesBegun = 0;
    std::vector<Write> m_writes;
    PendingCreates<Row, std::uint64_t> m_creates;
    //! What the load shown asked for; every row before any load.
    Covers m_shownCovers = [](const Row&) { return true; };
};

} // namespace kovalt
