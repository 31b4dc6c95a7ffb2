// SPDX-License-Identifier: MIT
// Pieces shared by the cards of the agent's proposals (the pending card, the draft card, the
// proposed-delete card, the edit sheet): the tone colours, rounded boxes and plain labels.
// Their frame is the kit's ConfirmationCardFrame.
#pragma once

#include "app/kit/theme/Theme.h"
#include "app/review/PendingCardModel.h"

#include <QFont>
#include <QWidget>

namespace kovalt {

class KitLabel;

//! The design colour of a card tone.
const DynamicColor& toneColor(CardTone tone);

//! A rounded surface in a token colour for a group of lines.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(const DynamicColor& fill, double opacity, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    double m_opacity;
    int m_radius;
};

//! A label for text from the backend, the agent or the user: plain text, wrapping.
KitLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color,
                     QWidget* parent);

} // namespace kovalt
