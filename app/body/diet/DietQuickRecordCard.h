// SPDX-License-Identifier: MIT
// The today workspace's one-line record: what was eaten, typed as a sentence and submitted to be
// parsed into a pending card; a spinner while it is parsed and the message of a failure under it.
// It keeps no state: the workspace hands it the text, the flag and the message.
#pragma once

#include "app/kit/cards/Cards.h"

#include <QAbstractButton>

#include <optional>

class QLineEdit;

namespace kovalt {

class KitLabel;
class Spinner;

//! The round submit button: indigo once there is a sentence, grey while blank; a white arrow, or
//! a white spinner while the sentence is parsed.
class DietSubmitCircle : public QAbstractButton {
    Q_OBJECT
public:
    explicit DietSubmitCircle(QWidget* parent = nullptr);
    void setLit(bool lit);
    bool isLit() const { return m_lit; }
    void setWorking(bool working);
    bool isWorking() const { return m_working; }
    Spinner* spinner() const { return m_spinner; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lit = false;
    bool m_working = false;
    Spinner* m_spinner;
};

class DietQuickRecordCard : public Card {
    Q_OBJECT
public:
    explicit DietQuickRecordCard(QWidget* parent = nullptr);

    //! What the workspace holds: the sentence (the field keeps its cursor when unchanged), a
    //! parse in flight, and the message to show.
    void setState(const QString& text, bool isWorking, const std::optional<QString>& errorText);

    QLineEdit* field() const { return m_field; }
    DietSubmitCircle* submitButton() const { return m_submit; }
    //! The message line; hidden without a message.
    QWidget* errorRow() const { return m_errorRow; }
    KitLabel* errorLabel() const { return m_error; }

signals:
    void textEdited(const QString& text);
    //! The button or return in the field.
    void submitted();

private:
    QLineEdit* m_field;
    DietSubmitCircle* m_submit;
    QWidget* m_errorRow;
    KitLabel* m_error;
};

} // namespace kovalt
