// SPDX-License-Identifier: MIT
// The web engine half of HtmlView. Qt WebEngine is large: linked into the application, it cost
// every start about 26 MB of memory, also for a user who never opens a mail or a report. So the
// engine lives in a module of its own (app/kit/html/webengine), loaded when the first HtmlView is
// shown; once started, it is kept for the next view. Only plain C++ and Qt's core and widget
// types cross between the two: the module reaches nothing of the application, and asks the view
// for every decision through its Host.
#pragma once

#include <QSizeF>
#include <QString>
#include <QUrl>

class QColor;
class QWebEnginePage;
class QWidget;

namespace kovalt {

class HtmlEngine {
public:
    //! What the engine asks of the view that shows it.
    class Host {
    public:
        //! Whether a request may go out; `document` is the view's own top-level load.
        virtual bool allowsRequest(const QUrl& url, bool document) const = 0;
        //! A link the reader clicked, or the address of a window the document asked for.
        virtual void linkClicked(const QUrl& url) = 0;
        //! The document loaded last was laid out anew, at another size; also while it loads.
        virtual void documentResized() = 0;
        virtual void documentLoaded(bool ok) = 0;

    protected:
        ~Host() = default;
    };

    virtual ~HtmlEngine() = default;

    //! The web view, a child of the parent the engine was made with.
    virtual QWidget* widget() = 0;
    virtual QWebEnginePage* page() = 0;
    //! Loads `html` as the view's document, served under the document scheme.
    virtual void load(const QString& html) = 0;
    virtual QSizeF contentsSize() const = 0;
    virtual bool isLoading() const = 0;
};

//! The module's one entry point; `scheme` is the document scheme, `background` the page colour,
//! `textFamily` the family of text a document sets in the default or the generic sans-serif font.
using HtmlEngineFactory = HtmlEngine* (*)(HtmlEngine::Host& host, QWidget* parent, const QString& scheme,
                                          const QColor& background, const QString& textFamily);
inline constexpr char kHtmlEngineFactoryName[] = "kovalt_create_html_engine";

} // namespace kovalt
