// SPDX-License-Identifier: MIT
#include "app/kit/text/TagsModel.h"

#include <cmath>

namespace kovalt {

// Turns optional text fields into the label and tone of a tag, without keeping any state. An
// absent field gives no tag, while an unknown nature or value dimension still gives one in the
// neutral tone. Owners take two steps: resolveOwner classifies the name relative to the current
// user, then ownerTag picks label and tone, asking sharedLabel for shared entries.
std::optional<TagSpec> directionTag(const std::optional<QString>& direction)
{
    if (!direction)
        return std::nullopt;
    if (*direction == u"income")
        return TagSpec{QStringLiteral("收入"), TagTone::Income};
    return TagSpec{QStringLiteral("支出"), TagTone::Expense};
}

std::optional<TagSpec> natureTag(const std::optional<QString>& nature)
{
    if (!nature)
        return std::nullopt;
    // The comparison is exact and the stored text itself becomes the label, so an unknown value
    // stays readable.
    if (*nature == u"必要")
        return TagSpec{*nature, TagTone::NatureNeed};
    if (*nature == u"投资")
        return TagSpec{*nature, TagTone::NatureInvest};
    if (*nature == u"享受")
        return TagSpec{*nature, TagTone::NatureEnjoy};
    return TagSpec{*nature, TagTone::Neutral};
}

std::optional<TagSpec> valueDimTag(const std::optional<QString>& valueDim)
{
    if (!valueDim)
        return std::nullopt;
    if (*valueDim == u"推进")
        return TagSpec{*valueDim, TagTone::ValuePush};
    if (*valueDim == u"应付")
        return TagSpec{*valueDim, TagTone::ValueCope};
    if (*valueDim == u"维持")
        return TagSpec{*valueDim, TagTone::ValueMaintain};
    if (*valueDim == u"消遣")
        return TagSpec{*valueDim, TagTone::ValueLeisure};
    return TagSpec{*valueDim, TagTone::Neutral};
}

OwnerResolution resolveOwner(const QString& owner, const std::optional<QString>& currentUsername)
{
    const QString lowered = owner.toLower();
    // Tested before the user name, so "shared" is never taken for a person.
    if (lowered == u"shared")
        return {OwnerKind::Shared, {}};
    // Both sides are lowered, so "Arvel" matches "ARVEL"; the names compared below must therefore
    // stay in lower case.
    const QString me = currentUsername.value_or(QStringLiteral("arvel")).toLower();
    if (lowered == me)
        return {OwnerKind::Mine, {}};
    if (me == u"arvel")
        return {OwnerKind::Partner, QStringLiteral("老婆")};
    if (me == u"selka")
        return {OwnerKind::Partner, QStringLiteral("老公")};
    return {OwnerKind::Other, owner};
}

QString sharedLabel(const std::optional<double>& splitRatio)
{
    if (!splitRatio)
        return QStringLiteral("共同");
    const double r = *splitRatio;
    // Comes before the percentage, so 0.505 reads as AA and not as 50%. NaN fails this comparison
    // and goes on to the check below.
    if (std::fabs(r - 0.5) < 0.01)
        return QStringLiteral("共同 · AA");
    // Cuts toward zero: 0.666 gives 66. The result stays a double until its range is checked,
    // because converting an oversized value to an integer is undefined.
    const double percent = std::trunc(r * 100);
    // Outside the integer range (or not a number) there is no percentage to show.
    if (!std::isfinite(percent) || std::fabs(percent) >= 9.2e18)
        return QStringLiteral("共同");
    return QStringLiteral("共同 · %1%").arg(qlonglong(percent));
}

std::optional<TagSpec> ownerTag(const std::optional<QString>& owner, const std::optional<QString>& currentUsername,
                                const std::optional<double>& splitRatio)
{
    if (!owner)
        return std::nullopt;
    const OwnerResolution r = resolveOwner(*owner, currentUsername);
    // The split ratio matters only for Shared; Other leaves the switch and shows the owner text in
    // the neutral tone.
    switch (r.kind) {
    case OwnerKind::Mine:
        return TagSpec{QStringLiteral("我"), TagTone::OwnerMine};
    case OwnerKind::Partner:
        return TagSpec{r.text, TagTone::OwnerPartner};
    case OwnerKind::Shared:
        return TagSpec{sharedLabel(splitRatio), TagTone::OwnerShared};
    case OwnerKind::Other:
        break;
    }
    return TagSpec{r.text, TagTone::Neutral};
}

} // namespace kovalt
