// SPDX-License-Identifier: MIT
// The mail screens' colours and small pieces: the mailbox palette, the kind, source, AI,
// priority and type chips, the status dot and the sender's avatar. Each piece is painted by one
// function, which the list's delegate calls for its painted rows and the widgets here for theirs.
#pragma once

#include "app/kit/page/AccountWidgets.h"
#include "app/mail/MailChipsModel.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace kovalt {

//! The mailboxes' own colours, made on first use.
struct MailboxPalette {
    static const DynamicColor& gmailRed();
    static const DynamicColor& qqBlue();
    static const DynamicColor& schoolIndigo();
    static const DynamicColor& pillIdle();
};

namespace mail {

//! The colour of a role.
const DynamicColor& toneColor(MailTone tone);
//! The avatar palette's colour at `index` (0–5).
const DynamicColor& avatarColor(int index);

//! How a chip is drawn: a text (with an optional dot or symbol before it) on a capsule.
struct MailChipLook {
    QString text;
    QColor content;
    QColor fill;
    std::optional<QColor> dot; //!< the source chip's dot
    QString symbol;            //!< the AI chip's symbol
};
//! A chip tinted by its face: the kind and priority chips.
MailChipLook tintedChipLook(const ChipFace& face);
//! The source chip: the text in gray600 beside a dot of the face's colour.
MailChipLook sourceChipLook(const ChipFace& face);
MailChipLook aiChipLook();
MailChipLook typeChipLook(const QString& type);

//! The chip's natural size; painted into `rect`, its text cut to fit.
QSizeF chipSize(const MailChipLook& look);
void paintChip(QPainter& painter, const QRectF& rect, const MailChipLook& look);
//! The status dot (7 px) and its label; painted into `rect`, its label cut to fit.
QSizeF statusDotSize(const ChipFace& face);
void paintStatusDot(QPainter& painter, const QRectF& rect, const ChipFace& face);
//! The sender's avatar: a 36 px circle in its colour, the initial in white.
inline constexpr int kAvatarSide = 36;
void paintAvatar(QPainter& painter, const QRectF& rect, const QString& sender);

} // namespace mail

//! One chip as a widget; its look is asked for at every paint, so it follows the appearance.
class MailChip : public QWidget {
    Q_OBJECT
public:
    using Look = std::function<mail::MailChipLook()>;
    explicit MailChip(Look look, QWidget* parent = nullptr);

    static MailChip* kind(const QString& kind, QWidget* parent = nullptr);
    static MailChip* source(const QString& source, QWidget* parent = nullptr);
    static MailChip* ai(QWidget* parent = nullptr);
    static MailChip* priority(const QString& priority, QWidget* parent = nullptr);
    static MailChip* type(const QString& type, QWidget* parent = nullptr);
    mail::MailChipLook look() const { return m_look(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

//! A status as its coloured dot and label.
class MailStatusDot : public QWidget {
    Q_OBJECT
public:
    explicit MailStatusDot(const QString& status, QWidget* parent = nullptr);
    const mail::ChipFace& face() const { return m_face; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mail::ChipFace m_face;
};

//! The sender's avatar as a widget (the kit's avatar in the mail colours).
class MailAvatar : public login::Avatar {
    Q_OBJECT
public:
    explicit MailAvatar(const QString& sender, QWidget* parent = nullptr);
    int colorIndex() const { return m_index; }

private:
    int m_index;
};

} // namespace kovalt
