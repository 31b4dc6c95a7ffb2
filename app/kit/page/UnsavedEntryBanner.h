// SPDX-License-Identifier: MIT
// The row of a page that names the oldest entry its store could not save, with "重新编辑" to open
// that entry's sheet again from what was typed. Hidden while the store keeps none of the page's.
#pragma once

#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/UnsavedEntryModel.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace kovalt {

class UnsavedEntryBanner : public SectionStatusBanner {
    Q_OBJECT
public:
    //! Opens the sheet an entry came from, holding what it held; false when it cannot now.
    using Reopen = std::function<bool(const UnsavedEntry&)>;

    //! Shows the entries of `sheets` that `store` keeps, in the section's or the time screens'
    //! `look`; "重新编辑" hands the oldest to `reopen`, and once its sheet is open the store
    //! keeps it no more: the sheet holds it.
    UnsavedEntryBanner(StoreBase& store, std::vector<QString> sheets, Reopen reopen, SectionStatusLook look,
                       QWidget* parent = nullptr);

signals:
    //! The row came or went.
    void shownChanged();

private:
    void refresh();

    QPointer<StoreBase> m_store;
    std::vector<QString> m_sheets;
    Reopen m_reopen;
};

} // namespace kovalt
