// SPDX-License-Identifier: MIT
// The arrows that move a page through its days, weeks or periods: "previous", what the page shows
// between them, "next", and "今天" where the page offers it.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace kovalt {

class DateStepper : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        Icons, //!< square chevron buttons; "next" is disabled, and dimmed, while no later period may be shown
        Chips, //!< capsule chips that name the neighbouring periods; "next" is absent at the limit
    };

    struct Options {
        Look look = Look::Icons;
        QString previousName;     //!< the arrows' accessible names (icons): "前一天", "后一天"
        QString nextName;
        int spacing = ds::spacingTight; //!< between the arrows and what stands between them
        int symbolSize = 0;       //!< the icons' chevrons; 0 keeps the icon button's own
        QWidget* centre = nullptr; //!< between the arrows (a label, the day's button, a menu); becomes a child
        bool today = false;       //!< offers "今天" after the arrows while another day is shown
    };

    explicit DateStepper(Options options, QWidget* parent = nullptr);

    QAbstractButton* previousButton() const { return m_previous; }
    QAbstractButton* nextButton() const { return m_next; }
    //! Null unless the options ask for it.
    QAbstractButton* todayButton() const { return m_today; }

    //! Whether a later period may be shown.
    void setCanStepForward(bool can);
    //! Whether today is on show: "今天" is offered only off it.
    void setOnToday(bool onToday);
    //! The chips' texts: the previous and the next period's names.
    void setStepTexts(const QString& previous, const QString& next);

signals:
    //! -1 for "previous", 1 for "next".
    void stepped(int direction);
    void todayRequested();

private:
    Look m_look;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_today = nullptr;
};

} // namespace kovalt
