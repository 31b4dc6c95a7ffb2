// SPDX-License-Identifier: MIT
// The one form in which a finance entry is edited: a summary card, the amount and currency, who
// it belongs to, its category, day and description, its line items and, when the host allows it,
// a delete button. Saving, deleting and cancelling are the host's: the sheet only signals them.
#pragma once

#include "app/finance/ledger/TransactionEditSheetModel.h"
#include "core/Clock.h"

#include <QDialog>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kovalt {

class FlowLayout;
class KitLabel;

//! A small grey upper-cased caption over one field editor.
class Section_DS : public QWidget {
    Q_OBJECT
public:
    explicit Section_DS(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    //! Each widget added here is a child of the section's stack, 8 px apart.
    void addContent(QWidget* content);
    QVBoxLayout* contentLayout() const { return m_layout; }

private:
    QLabel* m_title;
    QVBoxLayout* m_layout;
};

//! One widget per item, flowing left to right into further lines (spacing 8, line spacing 8).
class ChipWrap : public QWidget {
    Q_OBJECT
public:
    template <class T, class F>
    ChipWrap(const std::vector<T>& items, F item, QWidget* parent = nullptr)
        : ChipWrap(parent)
    {
        for (const T& i : items)
            add(item(i));
    }
    explicit ChipWrap(QWidget* parent = nullptr);
    void add(QWidget* chip);
    FlowLayout* flow() const { return m_flow; }

private:
    FlowLayout* m_flow;
};

class TransactionEditSheet : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString saveLabel;
        bool hasDelete = false;
        std::optional<std::int64_t> transactionId; //!< a stored transaction: its line items are loaded
        const Clock* clock = nullptr;               //!< today's source; Clock::system() when null
    };

    //! `finance` loads the line items of a stored transaction (may be null without one).
    TransactionEditSheet(FinanceDraft draft, std::vector<FinanceCategory> categories, Options options,
                         FinanceStore* finance, QWidget* parent = nullptr);

    TransactionEditSheetModel& model() const { return *m_model; }
    const FinanceDraft& draft() const { return m_model->draft(); }
    bool isCompact() const { return m_compact; }

    QAbstractButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QAbstractButton* deleteButton() const { return m_delete; }
    QLineEdit* amountField() const { return m_amount; }
    QToolButton* currencyMenu() const { return m_currency; }
    QAbstractButton* spenderPill(const QString& value) const;
    QList<QAbstractButton*> categoryChips() const { return m_chips; }
    QDateEdit* dateField() const { return m_date; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* heroAmount() const;
    QLabel* splitNote() const { return m_splitNote; }
    //! The host's message under the header (a review row whose confirm failed); none hides it.
    void showError(const QString& message);
    QLabel* errorLabel() const { return m_error; }
    Section_DS* itemsSection() const { return m_items; }

signals:
    //! "保存": the edited draft (the host stores it and closes the sheet).
    void saved(const FinanceDraft& draft);
    //! "取消" (the sheet closes).
    void cancelled();
    //! "删除此条": the host asks and acts.
    void deleteRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildHero();
    void rebuildItems();

    TransactionEditSheetModel* m_model;
    Options m_options;
    bool m_compact = false;
    QPushButton* m_cancel;
    QAbstractButton* m_save;
    QLabel* m_error;
    QWidget* m_hero;
    KitLabel* m_heroAmount;
    KitLabel* m_heroDescription;
    QWidget* m_heroTags;
    QLineEdit* m_amount;
    QLabel* m_amountSymbol;
    QToolButton* m_currency;
    std::vector<std::pair<QString, QAbstractButton*>> m_pills;
    QLabel* m_splitNote;
    QList<QAbstractButton*> m_chips;
    QDateEdit* m_date;
    QPlainTextEdit* m_description;
    Section_DS* m_items;
    QAbstractButton* m_delete = nullptr;
};

} // namespace kovalt
