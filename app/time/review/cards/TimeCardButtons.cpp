// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeCardButtons.h"

#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <utility>

namespace kovalt {

CapsuleButton* timeCapsule(const QString& text, CapsuleButton::Face face, QSize padding, QWidget* parent)
{
    return new CapsuleButton(text, std::move(face), padding, ds::fontCallout, parent);
}

CapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding, QWidget* parent)
{
    auto face = [color, opacity] { return CapsuleFace{withAlpha(color, opacity), Qt::white, std::nullopt, {}}; };
    return timeCapsule(text, face, padding, parent);
}

CapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent)
{
    auto face = [] { return CapsuleFace{DSColor::gray100(), DSColor::gray700(), DSColor::gray200(), {}}; };
    return timeCapsule(text, face, padding, parent);
}

CapsuleButton* deleteCapsule(std::function<bool()> armed, double armedFillOpacity, QString symbol, QSize padding,
                                 QWidget* parent)
{
    auto face = [armed, armedFillOpacity, symbol] {
        if (armed())
            return CapsuleFace{withAlpha(DSColor::expense(), armedFillOpacity), DSColor::expense(),
                                   withAlpha(DSColor::expense(), 0.28), symbol};
        return CapsuleFace{DSColor::gray100(), DSColor::gray500(), DSColor::gray200(), symbol};
    };
    return timeCapsule(QStringLiteral("删除记录"), face, padding, parent);
}

CapsuleButton* groupDeleteCapsule(const QString& text, std::function<bool()> armed, QSize padding, QWidget* parent)
{
    auto face = [armed] {
        const bool on = armed();
        return CapsuleFace{withAlpha(DSColor::expense(), on ? 0.16 : 0.10), DSColor::expense(),
                               withAlpha(DSColor::expense(), on ? 0.36 : 0.24), QStringLiteral("trash")};
    };
    return timeCapsule(text, face, padding, parent);
}

CapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent)
{
    auto face = [color, symbol] {
        const QColor c = color();
        return CapsuleFace{withAlpha(c, 0.12), c, withAlpha(c, 0.24), symbol};
    };
    return timeCapsule(text, face, padding, parent);
}

} // namespace kovalt
