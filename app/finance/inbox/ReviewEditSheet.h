// SPDX-License-Identifier: MIT
// The edit sheet of the review row being edited, for the bill import and the review inbox: it
// opens over the screen when editing of a row begins and closes when editing ends or moves to
// another row. A failed confirm leaves it open with its edits and says why.
#pragma once

#include "app/finance/inbox/FinanceReviewCards.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

namespace kovalt {

class PendingRowActions;

class ReviewEditSheet final : public QObject {
    Q_OBJECT
public:
    //! `open` builds the sheet (the host lends it); `title` and `saveLabel` are the screen's.
    ReviewEditSheet(PendingRowActions& rows, std::function<DraftEditSheet(const DraftEditSpec&, QWidget*)> open,
                    QString title, QString saveLabel, QWidget* host);

    //! The open sheet, or null.
    QDialog* dialog() const { return m_sheet.dialog; }

private:
    void follow();
    QCoro::Task<void> save(PendingImport row, FinanceDraft draft);

    QPointer<PendingRowActions> m_rows;
    std::function<DraftEditSheet(const DraftEditSpec&, QWidget*)> m_open;
    QString m_title;
    QString m_saveLabel;
    QWidget* m_host;
    DraftEditSheet m_sheet;
    std::optional<std::int64_t> m_row;
};

} // namespace kovalt
