// SPDX-License-Identifier: MIT
// The last card of the mail detail: the "原始邮件" strip with the switch for remote content, then
// the mail's HTML in the hardened view, or a notice for a mail without HTML.
#pragma once

#include "app/kit/cards/Cards.h"
#include "app/kit/html/HtmlView.h"

#include <QString>

#include <optional>

class QAbstractButton;

namespace kovalt {

class KitLabel;

//! Holds the remote permission of the mail shown and what it means for the view.
class MailWebCoordinator {
public:
    explicit MailWebCoordinator(bool allowRemote = false) : allowRemote(allowRemote) {}
    //! Remote content (http(s) images, style sheets, fonts) only once allowed; never navigation.
    HtmlView::Policy policy() const { return {.remoteContent = allowRemote}; }

    bool allowRemote;
};

//! The hardened view configured for a mail: the mail HTML between the fixed head and tail, loaded
//! once per mail and permission, on the light page colour in both appearances. It is as high as
//! its document, from 300 to 600 px, growing as the document arrives, and scrolls a longer one
//! inside.
class MailHTMLView : public HtmlView {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 300;
    static constexpr int kMaxHeight = 600;

    explicit MailHTMLView(QWidget* parent = nullptr);
    void setMail(const QString& html, bool allowRemote);
    const MailWebCoordinator& coordinator() const { return m_coordinator; }
    //! True once the document shown has loaded, its page has reported its size, and the view is as
    //! high as that (or as high as it may be).
    bool heightSettled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followContentHeight();

    MailWebCoordinator m_coordinator;
    bool m_followsHeight = false;
    bool m_documentLoaded = false;
    //! Whether the document shown has reported a size of its own yet.
    bool m_documentMeasured = false;
};

class MailBodyView : public Card {
    Q_OBJECT
public:
    explicit MailBodyView(QWidget* parent = nullptr);

    //! Shows `htmlBody` (absent: the plain-text notice; empty: an empty document) and the remote
    //! switch while `allowRemote` is off.
    void setBody(const std::optional<QString>& htmlBody, bool allowRemote);

    QAbstractButton* remoteButton() const { return m_remote; }
    //! The line that says a clicked link could not be opened; hidden until one could not.
    KitLabel* linkNote() const { return m_linkNote; }
    MailHTMLView* htmlView() const { return m_html; }
    //! True while the notice stands in place of the document.
    bool showsPlainTextNotice() const;

signals:
    //! "加载远程图片" was pressed.
    void remoteImagesAllowed();

private:
    QAbstractButton* m_remote;
    KitLabel* m_linkNote;
    MailHTMLView* m_html;
    QWidget* m_notice;
};

} // namespace kovalt
