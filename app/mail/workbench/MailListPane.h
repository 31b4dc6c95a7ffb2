// SPDX-License-Identifier: MIT
// The left column of the mail workbench: "邮报工作台" with its counts (and a small spinner while
// held mail refreshes), the mailbox pills, the store's error banner, then the loading row, the
// empty list or the rows, and the ads section. F5 refreshes.
#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>

class QVariantAnimation;

namespace kovalt {

class KitLabel;
class MailboxFilterBar;
class MailErrorBanner;
class Spinner;
class SymbolLabel;

namespace mail {
enum class Mailbox;
enum class MailListBody;
class MailRowList;
class MailRowsModel;
class MailWorkbenchModel;
} // namespace mail

class MailListPane : public QWidget {
    Q_OBJECT
public:
    explicit MailListPane(mail::MailWorkbenchModel& model, QWidget* parent = nullptr);

    KitLabel* subtitleLabel() const { return m_subtitle; }
    Spinner* headerSpinner() const { return m_headerSpinner; }
    MailboxFilterBar* filterBar() const { return m_filterBar; }
    //! The store's error banner, or none while there is no error.
    MailErrorBanner* errorBanner() const { return m_banner; }
    QWidget* loadingRow() const { return m_loadingRow; }
    QWidget* emptyList() const { return m_emptyList; }
    KitLabel* emptyTitle() const { return m_emptyTitle; }
    KitLabel* emptyMessage() const { return m_emptyMessage; }
    SymbolLabel* emptySymbol() const { return m_emptySymbol; }
    mail::MailRowList* rowList() const { return m_list; }
    mail::MailRowsModel* rows() const { return m_rows; }

private:
    void rebuild();
    void showBanner(const std::optional<QString>& message);

    //! What the rows and the mailboxes' counts were last made from.
    struct Listed {
        std::uint64_t lists = 0; //!< the store's lists revision
        mail::Mailbox box;
        std::size_t shown = 0; //!< the mailbox's ordinary mail
        bool hasAds = false;   //!< whether the mailbox has advertising mail
        bool showAds = false;
        bool folding = false;
        mail::MailListBody body;
        bool operator==(const Listed&) const = default;
    };

    mail::MailWorkbenchModel& m_model;
    KitLabel* m_subtitle;
    Spinner* m_headerSpinner;
    MailboxFilterBar* m_filterBar;
    QWidget* m_bannerSlot;
    MailErrorBanner* m_banner = nullptr;
    std::optional<QString> m_bannerMessage;
    QWidget* m_loadingRow;
    QWidget* m_emptyList;
    SymbolLabel* m_emptySymbol;
    KitLabel* m_emptyTitle;
    KitLabel* m_emptyMessage;
    mail::MailRowsModel* m_rows;
    mail::MailRowList* m_list;
    QVariantAnimation* m_adsFade;
    QWidget* m_filler;
    std::optional<Listed> m_listed;
};

} // namespace kovalt
