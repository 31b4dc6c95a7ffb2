// SPDX-License-Identifier: MIT
// A complete HTML document from the backend (a report, a mail body), shown read-only in a
// hardened web view: its own off-the-record profile; no scripts, plugins or local files; nothing
// loads but the document and its inline data: content (remote content only where the policy
// allows it); the view never navigates: http(s) and mailto links go to the opener, other links are
// dropped; no new windows. The web engine is created when the view is first shown, so screens that
// never show a document do not pay for it.
#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace kovalt {

class HtmlView : public QWidget {
    Q_OBJECT
public:
    //! What a document may load besides itself.
    struct Policy {
        //! http(s) images, style sheets and fonts: never for a report; a mail once its reader allows it.
        bool remoteContent = false;

        bool operator==(const Policy&) const = default;
    };
    using Opener = std::function<void(const QUrl&)>;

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

    //! The page, once the view was first shown; none before.
    QWebEnginePage* page() const;
    QWebEngineView* webView() const { return m_view; }

    //! The URL scheme of documents too long for a data: address, served by the view itself.
    static const QString& documentScheme();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void create();
    void load();

    Policy m_policy;
    Opener m_opener;
    std::optional<QString> m_lastLoaded;
    int m_documentLoads = 0;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    class Page;
    class Guard;
    class Documents;
    Guard* m_guard = nullptr;
    Documents* m_documents = nullptr;
};

} // namespace kovalt
