// SPDX-License-Identifier: MIT
#include "app/review/PendingDetailSheet.h"

#include "app/kit/page/SheetKeyboard.h"
#include "app/review/PendingCardView.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

// Lays out a window-modal dialog with a title bar above a single PendingCardView. The item, the
// working flag and the edit context go straight to the card, and its three signals are connected
// to signals of the same name here, so the presenter can listen to the sheet alone. The close
// button ends the dialog through reject().
PendingDetailSheet::PendingDetailSheet(PendingItem item, bool isWorking, PendingEditContext editContext, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pendingDetailSheet"));
    setWindowTitle(QStringLiteral("待审核详情"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kMinHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new KitLabel(QStringLiteral("待审核详情"), Fonts::ui(ds::fontHeadline, QFont::DemiBold),
                                DSColor::gray900, this));
    bar->addStretch(1);
    auto* close = DSButton::ghost(QString(), DSColor::gray400, this);
    close->setObjectName(QStringLiteral("closeButton"));
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    close->setSymbol(QStringLiteral("xmark.circle.fill"));
    close->setSymbolSize(18);
    close->setToolTip(QStringLiteral("关闭"));
    close->setAccessibleName(QStringLiteral("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    m_close = close;
    layout->addLayout(bar);

    // Copied before the item is moved into the card on the next line; afterwards the text could no
    // longer be read from it.
    const QString source = item.source_text.value_or(QString());
    m_card = new PendingCardView(std::move(item), source, QString(), isWorking, std::move(editContext), std::nullopt, this);
    connect(m_card, &PendingCardView::confirmRequested, this, &PendingDetailSheet::confirmRequested);
    connect(m_card, &PendingCardView::rejectRequested, this, &PendingDetailSheet::rejectRequested);
    connect(m_card, &PendingCardView::edited, this, &PendingDetailSheet::edited);
    layout->addWidget(m_card);
    // Takes up the spare height, so the card stays at the top when the sheet is taller than it.
    layout->addStretch(1);
}

} // namespace kovalt
