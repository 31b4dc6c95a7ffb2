// SPDX-License-Identifier: MIT
// The mail workbench's right-hand column while a mail is selected: the mail loaded by its id and
// shown as a header card, the action bar, the AI card and the body; the skeleton while it loads
// for the first time, the error card when that failed, or nothing.
#pragma once

#include "app/mail/detail/MailDetailModel.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovalt {

class KitLabel;
class MailBodyView;
class MailDetailError;
class MailDetailSkeleton;
class MailStore;

//! Title, avatar, sender and address, received time, and the kind, source and status chips.
class MailDetailHeader : public QWidget {
    Q_OBJECT
public:
    explicit MailDetailHeader(const MailDetail& detail, QWidget* parent = nullptr);
};

//! A symbol over its caption in a small bordered box.
class MailActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MailActionButton(const mail::MailActionFace& face, QWidget* parent = nullptr);
    const mail::MailActionFace& face() const { return m_face; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mail::MailActionFace m_face;
};

//! The buttons of the mail's status and advertising mark, in a row that scrolls sideways.
class MailActionBar : public QScrollArea {
    Q_OBJECT
public:
    MailActionBar(const MailDetail& detail, mail::MailDetailModel& model, QWidget* parent = nullptr);
    const std::vector<MailActionButton*>& buttons() const { return m_buttons; }

private:
    std::vector<MailActionButton*> m_buttons;
};

//! The backend's analysis: priority and type, summary, "需要处理"; or the one line saying there
//! is none.
class MailAICard : public QWidget {
    Q_OBJECT
public:
    explicit MailAICard(const MailDetail& detail, QWidget* parent = nullptr);
};

class MailDetailPane : public QScrollArea {
    Q_OBJECT
public:
    explicit MailDetailPane(MailStore& store, QWidget* parent = nullptr);

    mail::MailDetailModel& model() const { return *m_model; }
    //! Shows the mail with `id`, loading it; another mail takes the remote permission back.
    void setMailId(std::optional<std::int64_t> id);

    MailDetailHeader* header() const { return m_header; }
    MailActionBar* actionBar() const { return m_actions; }
    MailAICard* aiCard() const { return m_ai; }
    MailBodyView* bodyView() const { return m_body; }
    MailDetailSkeleton* skeleton() const { return m_skeleton; }
    MailDetailError* errorCard() const { return m_error; }

private:
    void render();
    void showDetail(const MailDetail& detail);

    mail::MailDetailModel* m_model;
    QVBoxLayout* m_column;
    MailDetailHeader* m_header = nullptr;
    MailActionBar* m_actions = nullptr;
    MailAICard* m_ai = nullptr;
    MailBodyView* m_body;
    MailDetailSkeleton* m_skeleton;
    MailDetailError* m_error = nullptr;
    QString m_errorShown;
    //! The detail the header, bar and AI card were made of.
    std::optional<MailDetail> m_shown;
};

} // namespace kovalt
