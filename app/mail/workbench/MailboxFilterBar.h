// SPDX-License-Identifier: MIT
// The mailbox pills above the mail list ("全部", "Gmail", "QQ", "学校"), each with its unread
// badge, in a row that scrolls sideways when the column is narrow, over a divider.
#pragma once

#include "app/mail/MailChipsModel.h"
#include "core/records/MailDomainModels.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QScrollArea;

namespace kovalt {

class Ease;

//! One pill: the "全部" tray symbol or the mailbox's dot, the label, and the unread badge from
//! one unread mail on, tinted when chosen. Choosing another pill moves the tint from one to the
//! other over 0.18 s (ease-in-out).
class MailboxPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit MailboxPill(mail::Mailbox box, QWidget* parent = nullptr);

    mail::Mailbox box() const { return m_box; }
    void setState(bool selected, std::int64_t unread);
    //! The badge's text, empty without a badge.
    QString badgeText() const;
    //! How far the chosen look is drawn: 1 chosen, 0 not, between while it changes.
    double tint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mail::Mailbox m_box;
    std::int64_t m_unread = 0;
    Ease* m_tint;
};

class MailboxFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit MailboxFilterBar(QWidget* parent = nullptr);

    //! The chosen mailbox and each pill's unread count (ordinary mail only).
    void setState(mail::Mailbox selection, const std::vector<MailItem>& items);
    MailboxPill* pill(mail::Mailbox box) const;

signals:
    void chosen(mail::Mailbox box);

private:
    QWidget* m_strip;
    QScrollArea* m_scroll;
    std::vector<MailboxPill*> m_pills;
};

} // namespace kovalt
