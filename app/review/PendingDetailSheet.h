// SPDX-License-Identifier: MIT
// One pending item in a sheet of its own: the title bar "待审核详情" with a close button, then the
// pending card. The sheet sends nothing: the card's confirm, reject and edit go to the presenter.
#pragma once

#include "app/review/PendingEditModel.h"

#include <QDialog>

class QAbstractButton;

namespace kovalt {

class PendingCardView;

class PendingDetailSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 460;
    static constexpr int kWidth = 520;
    static constexpr int kMinHeight = 320;

    PendingDetailSheet(PendingItem item, bool isWorking, PendingEditContext editContext, QWidget* parent = nullptr);

    PendingCardView* card() const { return m_card; }
    QAbstractButton* closeButton() const { return m_close; }

signals:
    void confirmRequested();
    void rejectRequested();
    void edited(const kovalt::PendingItem& item);

private:
    PendingCardView* m_card;
    QAbstractButton* m_close;
};

} // namespace kovalt
