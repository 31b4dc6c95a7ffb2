// SPDX-License-Identifier: MIT
#include "app/kit/page/UnsavedEntryBanner.h"

#include <QAbstractButton>

namespace kovalt {
namespace {

// Turns the section banner's error row into a notice of unsaved entries, its retry button
// reopening the oldest. Each change of the store runs refresh(), which reads the entries afresh;
// the banner keeps no copy of them.
SectionStatusLook named(SectionStatusLook look)
{
    look.retryName = QStringLiteral("unsavedEntryButton");
    return look;
}

} // namespace

UnsavedEntryBanner::UnsavedEntryBanner(StoreBase& store, std::vector<QString> sheets, Reopen reopen,
                                       SectionStatusLook look, QWidget* parent)
    : SectionStatusBanner(parent, Clock::system(), named(std::move(look))),
      m_store(&store),
      m_sheets(std::move(sheets)),
      m_reopen(std::move(reopen))
{
    setObjectName(QStringLiteral("unsavedEntryBanner"));
    setRetryLabel(unsavedEntryAction());
    // Its stale row never shows: the page's own "刷新" keeps that name to itself.
    if (auto* refresh = findChild<QAbstractButton*>(QStringLiteral("refreshButton"), Qt::FindDirectChildrenOnly))
        refresh->setObjectName(QStringLiteral("unsavedEntryRefreshButton"));
    connect(&store, &StoreBase::changed, this, &UnsavedEntryBanner::refresh);
    connect(this, &SectionStatusBanner::retry, this, [this] {
        if (!m_store)
            return;
        // Read again at the click, so the entry handed over is the oldest at that moment.
        const std::vector<UnsavedEntry> entries = unsavedEntries(*m_store, m_sheets);
        // The entry leaves the store only after the reopening succeeded, so a refusal loses
        // nothing. The store is checked again because the callback may have destroyed it.
        if (!entries.empty() && m_reopen && m_reopen(entries.front()) && m_store)
            m_store->takeUnsaved(entries.front().id);
    });
    refresh();
}

void UnsavedEntryBanner::refresh()
{
    LoadState state;
    if (m_store)
        state.errorMessage = unsavedEntryText(unsavedEntries(*m_store, m_sheets));
    // Unlike isVisible(), isHidden() does not depend on whether the parent is on screen.
    const bool wasShown = !isHidden();
    setState(state);
    if (wasShown != !isHidden())
        emit shownChanged();
}

} // namespace kovalt
