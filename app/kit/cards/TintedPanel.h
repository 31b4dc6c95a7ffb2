// SPDX-License-Identifier: MIT
// A rounded surface tinted with one colour: banners, notices, empty boxes and highlighted rows
// draw their content on it.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QWidget>

namespace kovalt {

//! A rounded rectangle filled with a colour at some opacity, optionally outlined inside in the
//! same colour.
class TintedPanel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        DynamicColor fill = DSColor::gray100;
        double fillOpacity = 1.0;
        double strokeOpacity = 0; //!< the outline's opacity; none when 0
        int radius = ds::radiusField;
    };
    explicit TintedPanel(QWidget* parent = nullptr);
    explicit TintedPanel(Look look, QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace kovalt
