// SPDX-License-Identifier: MIT
// A complete HTML document from the backend (a report, a mail body), shown read-only in a
// hardened web view: its own off-the-record profile; no scripts, plugins or local files; nothing
// loads but the document and its inline data: content (remote content only where the policy
// allows it), which the request filter holds to and a document shown without remote content
// holds to itself (its Content-Security-Policy); no cookies and no HTTP cache, so nothing one
// document's remote content was given reaches the next; the view never navigates: http(s) and
// mailto links go to the opener, other links are dropped; no new windows. The web engine is loaded
// and created when a view is first shown, so a process that never shows a document does not pay
// for it (app/kit/html/HtmlEngine.h).
#pragma once

#include "app/kit/html/HtmlEngine.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kovalt {

class HtmlView : public QWidget, private HtmlEngine::Host {
    Q_OBJECT
public:
    //! What a document may load besides itself.
    struct Policy {
        //! http(s) images, style sheets and fonts: never for a report; a mail once its reader allows it.
        bool remoteContent = false;

        bool operator==(const Policy&) const = default;
    };
    //! Takes a clicked link; false when nothing could open it.
    using Opener = std::function<bool(const QUrl&)>;

    explicit HtmlView(QWidget* parent = nullptr);
    ~HtmlView() override;

    const Policy& policy() const { return m_policy; }
    //! A changed policy loads the document shown again under it.
    void setPolicy(const Policy& policy);
    //! Where clicked http(s) and mailto links go; by default the desktop's browser or mail program.
    void setOpener(Opener opener);

    //! Shows `html` unless it is the text handed over last (compared in full): the same text again
    //! loads nothing. An empty text is an empty page. Before the first show it is kept until then.
    void setHtml(const QString& html);
    //! Shows `html` under `policy`, loading once whatever of the two changed; neither changed
    //! loads nothing.
    void setDocument(const QString& html, const Policy& policy);
    //! The text handed over last; none at first.
    const std::optional<QString>& lastLoadedHtml() const { return m_lastLoaded; }
    //! How many documents were handed to the engine so far. (The page's loadStarted is no count
    //! of them: the engine emits it once for loads that follow each other quickly.)
    int documentLoads() const { return m_documentLoads; }

    //! The page, once the view was first shown; none before (and none when the engine could not
    //! be loaded).
    QWebEnginePage* page() const;
    //! The web view, once the view was first shown.
    QWidget* webView() const;
    //! The document's size as the engine last measured it; empty before the first show.
    QSizeF contentsSize() const;
    bool isLoading() const;

    //! The URL scheme of the documents, served by the view itself.
    static const QString& documentScheme();

signals:
    //! A clicked http(s) or mailto link that the opener could not open (no browser, no mail program).
    void linkNotOpened(const QUrl& url);
    //! The document handed over last was laid out at another size, also while it still loads;
    //! never for the document before it.
    void contentsSizeChanged();
    void loadFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void create();
    void load();

    bool allowsRequest(const QUrl& url, bool document) const override;
    void linkClicked(const QUrl& url) override;
    void documentResized() override { emit contentsSizeChanged(); }
    void documentLoaded(bool ok) override { emit loadFinished(ok); }

    Policy m_policy;
    Opener m_opener;
    std::optional<QString> m_lastLoaded;
    int m_documentLoads = 0;
    bool m_created = false;
    std::unique_ptr<HtmlEngine> m_engine;
};

} // namespace kovalt
