// SPDX-License-Identifier: MIT
// A capsule button of the report viewer's header: a symbol before or after a short text (or the
// symbol alone), filled and outlined by its look. The previous, next and jump chips, the period
// menu and the detail buttons. It is a tool button so that the period menu can drop its menu; its
// size always fits the whole text.
#pragma once

#include "app/kit/Theme.h"

#include <QToolButton>

#include <optional>

namespace kovalt {

class ReportsNavChip : public QToolButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        int symbolSize;
        bool symbolLeads;             //!< the symbol before the text, else after it
        int symbolGap;                //!< between symbol and text
        QSize padding;                //!< around the content: horizontal, vertical
        DynamicColor fill;
        double fillOpacity;
        std::optional<DynamicColor> outline; //!< 1 px along the capsule
        DynamicColor foreground;

        //! Previous and next: gray outline on the control background, the default text colour.
        static Look step(bool symbolLeads);
        //! The period menu: indigo on indigo at 10 %, the chevron after the text.
        static Look menu();
        //! The jump chip: the calendar symbol alone, gray500.
        static Look jump();
        //! A detail button: indigo on indigoSoft.
        static Look detail();
    };

    ReportsNavChip(const QString& symbol, const QString& text, Look look, QWidget* parent = nullptr);
    void setChipText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
};

} // namespace kovalt
