// SPDX-License-Identifier: MIT
// The mail list: a list view over MailRowsModel whose rows are painted by MailRowDelegate (unread
// dot, avatar, sender and age, title, two lines of summary, chips and status), then the ads
// section's header and its faded rows. Painted rows of fixed heights, so thousands of mails cost
// only the rows on screen.
#pragma once

#include "app/mail/workbench/MailRowsModel.h"
#include "core/Clock.h"

#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <optional>

namespace kovalt::mail {

//! Where the pieces of a mail row go, `width` wide (without the ads section's inset).
struct MailRowGeometry {
    QRectF unreadDot;
    QRectF avatar;
    QRectF senderLine;
    QRectF titleLine;
    QRectF summary; //!< two lines
    QRectF chipRow;
    double dividerInset = 0;
    double height = 0;
};
MailRowGeometry mailRowGeometry(double width);
//! The height of the ads section's header row, with the space above the section.
int adsHeaderHeight();

//! The texts of a row as painted: line breaks become spaces on the one-line texts and the
//! summary keeps to two lines, each cut to `width` by the toolkit.
struct MailRowTexts {
    QString sender;
    QString age;
    QString title;
    QString summaryLine1;
    QString summaryLine2;
};
MailRowTexts mailRowTexts(const MailItem& item, const QString& age, const MailRowGeometry& g);

class MailRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MailRowDelegate(const Clock& clock, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_clock(clock)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    //! The whole sender and title of a row whose texts were cut.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    //! An ad's row is drawn `adsShown` of the way in (see MailRowList::adsShown).
    void paintMail(QPainter& painter, QRectF rect, const MailRowsModel& model, int row, bool focused,
                   double adsShown) const;
    void paintAdsHeader(QPainter& painter, QRectF rect, const MailRowsModel::Row& row) const;
    //! mailRowTexts, kept for the rows painted lately: laying the texts out and cutting them costs
    //! more than painting them, and a paint (a hover, a selection, each step of the ads section's
    //! fade) shows mostly rows painted before.
    const MailRowTexts& textsOf(const MailItem& item, const QString& age, const MailRowGeometry& g) const;

    //! What a row's texts are made from.
    struct TextsKey {
        QString sender;
        QString title;
        std::optional<QString> aiSummary;
        QString snippet;
        QString age;
        bool unread;
        double lineWidth;
        bool operator==(const TextsKey&) const = default;
        friend size_t qHash(const TextsKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.sender, key.title, key.aiSummary.value_or(QString()), key.snippet, key.age,
                              key.unread, key.lineWidth);
        }
    };

    const Clock& m_clock;
    mutable QHash<TextsKey, MailRowTexts> m_texts;
    // The heights follow from the fonts alone: measured once, not for each of thousands of rows.
    mutable int m_mailHeight = 0;
    mutable int m_adsHeaderHeight = 0;
};

//! The list itself. A click on a mail (or Return, Enter or Space on the current row) selects it;
//! on the ads header it opens or folds the section.
class MailRowList : public QListView {
    Q_OBJECT
public:
    MailRowList(MailRowsModel* model, const Clock& clock, QWidget* parent = nullptr);

    //! As if the row were clicked.
    void activate(int row);
    //! How far the ads section's mail shows (0..1): it fades in as the section opens and out as
    //! it folds.
    double adsShown() const { return m_adsShown; }
    void setAdsShown(double shown);

signals:
    void mailChosen(std::int64_t id);
    void adsHeaderToggled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MailRowsModel* m_model;
    double m_adsShown = 1;
};

} // namespace kovalt::mail
