// SPDX-License-Identifier: MIT
#include "app/finance/inbox/ReviewEditSheet.h"

#include "app/finance/inbox/PendingRowActions.h"
#include "core/store/Detach.h"

#include <QDialog>

namespace kovalt {

// Keeps one dialog in step with the row that PendingRowActions says is being edited. The dialog's
// callbacks only call the row actions; their changed signal leads back to follow(), which opens,
// replaces or closes the dialog.
ReviewEditSheet::ReviewEditSheet(PendingRowActions& rows,
                                 std::function<DraftEditSheet(const DraftEditSpec&, QWidget*)> open, QString title,
                                 QString saveLabel, QWidget* host)
    : QObject(host), m_rows(&rows), m_open(std::move(open)), m_title(std::move(title)),
      m_saveLabel(std::move(saveLabel)), m_host(host)
{
    connect(&rows, &PendingRowActions::changed, this, &ReviewEditSheet::follow);
}

void ReviewEditSheet::follow()
{
    if (!m_rows)
        return;
    const std::optional<PendingImport>& editing = m_rows->editing();
    const std::optional<std::int64_t> wanted = editing ? std::optional(editing->id) : std::nullopt;
    // Confirms emit changed too. Comparing ids leaves the open sheet and its typed edits alone.
    if (wanted == m_row)
        return;
    if (m_sheet.dialog) {
        QDialog* old = m_sheet.dialog;
        // Forgotten and disconnected before close(), because the finished handler would otherwise
        // call endEdit() and end the editing of the row just chosen.
        m_sheet = {};
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_row = wanted;
    if (!editing || !m_open)
        return;
    // A copy, since `editing` refers to the member that endEdit() clears.
    const PendingImport row = *editing;
    DraftEditSpec spec;
    spec.row = row;
    spec.categories = m_rows->store().categories();
    spec.title = m_title;
    spec.saveLabel = m_saveLabel;
    QPointer<ReviewEditSheet> self(this);
    spec.onSave = [self, row](const FinanceDraft& draft) {
        if (self)
            detach(self->save(row, draft), "review edit save");
    };
    spec.onDelete = [self, row] {
        if (self && self->m_rows)
            self->m_rows->deleteEdit(row);
    };
    spec.onCancel = [self] {
        if (self && self->m_rows)
            self->m_rows->endEdit();
    };
    m_sheet = m_open(spec, m_host);
    if (!m_sheet.dialog)
        return;
    m_sheet.dialog->setWindowModality(Qt::WindowModal);
    // Covers closing by Escape or the window button. After a cancel endEdit() has nothing left to
    // do and returns.
    connect(m_sheet.dialog, &QDialog::finished, this, [this] {
        if (m_rows)
            m_rows->endEdit();
    });
    m_sheet.dialog->open();
}

QCoro::Task<void> ReviewEditSheet::save(PendingImport row, FinanceDraft draft)
{
    QPointer<ReviewEditSheet> self(this);
    QPointer<PendingRowActions> rows = m_rows;
    if (!rows)
        co_return;
    auto saving = rows->saveEdit(std::move(row), std::move(draft));
    const bool confirmed = co_await std::move(saving);
    if (!confirmed && self && rows && self->m_sheet.showError && rows->confirmError())
        self->m_sheet.showError(*rows->confirmError());
}

} // namespace kovalt
