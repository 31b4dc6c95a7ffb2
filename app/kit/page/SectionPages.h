// SPDX-License-Identifier: MIT
// A section's content: the one page its sub-page name selects, built in its initial state. The
// section says which page a name selects and how a page is made; the stack holds only the page shown.
#pragma once

#include <QStackedWidget>
#include <QString>

#include <functional>
#include <utility>

namespace kovalt {

template <class Page>
class SectionPages : public QStackedWidget {
public:
    const QString& sub() const { return m_sub; }
    //! A name that selects the page already shown keeps it, with its state; any other discards
    //! the page and builds the new one afresh.
    void setSub(const QString& sub)
    {
        m_sub = sub;
        const Page next = m_pageFor(sub);
        if (next == m_shown && currentWidget())
            return;
        m_shown = next;
        QWidget* old = currentWidget();
        QWidget* page = m_make(next);
        addWidget(page);
        setCurrentWidget(page);
        if (old) {
            removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }
    Page shownPage() const { return m_shown; }
    QWidget* page() const { return currentWidget(); }

protected:
    //! Shows the page `sub` selects at once.
    SectionPages(const QString& sub, Page (*pageFor)(const QString&), std::function<QWidget*(Page)> make,
                 QWidget* parent)
        : QStackedWidget(parent), m_pageFor(pageFor), m_make(std::move(make)), m_sub(sub), m_shown(pageFor(sub))
    {
        QWidget* page = m_make(m_shown);
        addWidget(page);
        setCurrentWidget(page);
    }

private:
    Page (*m_pageFor)(const QString&);
    std::function<QWidget*(Page)> m_make;
    QString m_sub;
    Page m_shown;
};

} // namespace kovalt
