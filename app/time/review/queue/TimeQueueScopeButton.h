// SPDX-License-Identifier: MIT
// One choice of the confirmation queue's scope picker: a title over a one-line subtitle on a
// rounded face, indigo while selected and grey otherwise, at least 112 wide.
#pragma once

#include <QAbstractButton>

namespace kovalt {

class Ease;

class TimeQueueScopeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 112;

    TimeQueueScopeButton(const QString& title, const QString& subtitle, bool selected, QWidget* parent = nullptr);

    const QString& subtitle() const { return m_subtitle; }
    bool isSelected() const { return m_selected; }
    //! A new pick takes its look over 0.16 s (ease-out).
    void setSelected(bool selected);
    //! How far the button has taken its selected look (0..1).
    double selectedLook() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
    bool m_selected;
    Ease* m_look;
};

} // namespace kovalt
