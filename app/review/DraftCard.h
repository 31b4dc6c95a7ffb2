// SPDX-License-Identifier: MIT
// A finance draft waiting for the user: a one-line entry parsed by the relay or a bill row the
// LLM classified. Title and confidence, amount and category, description, split lines with their
// sum check, date and spender, and "跳过" / "改字段" / the confirm button. The host decides what
// each signal does and sets isCommitting while it commits.
#pragma once

#include "app/review/DraftCardModel.h"

#include <QWidget>

class QAbstractButton;

namespace kovalt {

class DSButton;
class Spinner;

class DraftCard : public QWidget {
    Q_OBJECT
public:
    explicit DraftCard(DraftCardModel model, QWidget* parent = nullptr);

    const DraftCardModel& model() const { return m_model; }
    void setCommitting(bool committing);

    DSButton* skipButton() const { return m_skip; }
    DSButton* editButton() const { return m_edit; }
    DSButton* confirmButton() const { return m_confirm; }
    Spinner* spinner() const { return m_spinner; }

signals:
    void skipRequested();
    void editRequested();
    void confirmRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DraftCardModel m_model;
    DSButton* m_skip;
    DSButton* m_edit;
    DSButton* m_confirm;
    Spinner* m_spinner;
};

} // namespace kovalt
