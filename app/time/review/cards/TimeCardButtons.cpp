// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeCardButtons.h"

#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <utility>

namespace kovalt {

namespace {

//! The face `t` of the way from one delete face to the other (both outlined, one symbol).
CapsuleFace mixedFace(const CapsuleFace& from, const CapsuleFace& to, double t)
{
    // Makes the capsule buttons of the confirmation cards from face functions, which compute the
    // colours each time they are called. The plain factories end in timeCapsule, which fixes the
    // font size. The two delete factories instead give TimeDeleteCapsule a look for the armed and
    // the unarmed state, and it blends them by the value of its Ease. setArmed() only moves that
    // value; counting clicks and deleting are left to the code that uses the button.
    const auto outline = [](const CapsuleFace& face) { return face.outline.value_or(QColor(Qt::transparent)); };
    // The symbol cannot be blended and comes from `to` at any t, so both looks should carry the
    // same one. The result has an outline in any case, transparent where neither face has one.
    return CapsuleFace{mixed(from.fill, to.fill, t), mixed(from.text, to.text, t), mixed(outline(from), outline(to), t),
                       to.symbol};
}

} // namespace

// The base is built before m_armed exists, so it first gets a face that shows just the unarmed
// look. That lambda copies `look`, which leaves the parameter intact for the move in the body.
TimeDeleteCapsule::TimeDeleteCapsule(const QString& text, std::function<CapsuleFace(bool armed)> look, QSize padding,
                                     QWidget* parent)
    : CapsuleButton(text, [look] { return look(false); }, padding, ds::fontCallout, parent), m_armed(new Ease(this, false))
{
    // Both looks are evaluated on each call and mixed by the current value: 0 gives the unarmed
    // face, 1 the armed one.
    setFace([this, look = std::move(look)] { return mixedFace(look(false), look(true), m_armed->value()); });
}

void TimeDeleteCapsule::setArmed(bool armed)
{
    m_armed->setOn(armed, MotionCurve::easeOut(0.15));
}

bool TimeDeleteCapsule::isArmed() const
{
    return m_armed->on();
}

double TimeDeleteCapsule::armedLook() const
{
    // While the ease runs this lags behind isArmed(): it can be 0.4 when isArmed() is already
    // true.
    return m_armed->value();
}

CapsuleButton* timeCapsule(const QString& text, CapsuleButton::Face face, QSize padding, QWidget* parent)
{
    return new CapsuleButton(text, std::move(face), padding, ds::fontCallout, parent);
}

CapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding, QWidget* parent)
{
    // The colour is captured as a value, so this button keeps it for good; only the alpha is
    // applied per call.
    auto face = [color, opacity] { return CapsuleFace{withAlpha(color, opacity), Qt::white, std::nullopt, {}}; };
    return timeCapsule(text, face, padding, parent);
}

CapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent)
{
    auto face = [] { return CapsuleFace{DSColor::gray100(), DSColor::gray700(), DSColor::gray200(), {}}; };
    return timeCapsule(text, face, padding, parent);
}

TimeDeleteCapsule* deleteCapsule(double armedFillOpacity, QString symbol, QSize padding, QWidget* parent)
{
    // Opacity and symbol are captured by value because the look outlives this call. The theme
    // colours are called inside it, so they are looked up again for each face.
    auto look = [armedFillOpacity, symbol](bool armed) {
        if (armed)
            return CapsuleFace{withAlpha(DSColor::expense(), armedFillOpacity), DSColor::expense(),
                                   withAlpha(DSColor::expense(), 0.28), symbol};
        return CapsuleFace{DSColor::gray100(), DSColor::gray500(), DSColor::gray200(), symbol};
    };
    return new TimeDeleteCapsule(QStringLiteral("删除记录"), look, padding, parent);
}

TimeDeleteCapsule* groupDeleteCapsule(const QString& text, QSize padding, QWidget* parent)
{
    auto look = [](bool armed) {
        // Arming changes only the strength here: text colour and symbol are the same in both
        // states, so the button's text has to carry the difference as well.
        return CapsuleFace{withAlpha(DSColor::expense(), armed ? 0.16 : 0.10), DSColor::expense(),
                               withAlpha(DSColor::expense(), armed ? 0.36 : 0.24), QStringLiteral("trash")};
    };
    return new TimeDeleteCapsule(text, look, padding, parent);
}

CapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent)
{
    auto face = [color, symbol] {
        // One call serves fill, text and outline, so the three cannot come from different values
        // of a changing colour.
        const QColor c = color();
        return CapsuleFace{withAlpha(c, 0.12), c, withAlpha(c, 0.24), symbol};
    };
    return timeCapsule(text, face, padding, parent);
}

} // namespace kovalt
