// SPDX-License-Identifier: MIT
#include "app/kit/page/UnsavedEntryBanner.h"

namespace kovalt {
namespace {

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
    connect(&store, &StoreBase::changed, this, &UnsavedEntryBanner::refresh);
    connect(this, &SectionStatusBanner::retry, this, [this] {
        if (!m_store)
            return;
        const std::vector<UnsavedEntry> entries = unsavedEntries(*m_store, m_sheets);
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
    const bool wasShown = !isHidden();
    setState(state);
    if (wasShown != !isHidden())
        emit shownChanged();
}

} // namespace kovalt
