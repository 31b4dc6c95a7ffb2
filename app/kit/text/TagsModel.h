// SPDX-License-Identifier: MIT
// What the small tags show: labels and tones of direction, nature, value-dimension and owner
// tags, the shared split label, and the amount colour rule. QtCore only.
#pragma once

#include <QString>

#include <optional>

namespace kovalt {

//! The colour pair of a pill (the widget maps each to its text and capsule colours).
enum class TagTone {
    Neutral,        //!< gray500 on gray100
    Expense,        //!< direction other than income: gray500 on gray400 at 18 %
    Income,         //!< #1f8f3d on #34c759 15 %
    NatureNeed,     //!< 必要
    NatureInvest,   //!< 投资
    NatureEnjoy,    //!< 享受
    ValuePush,      //!< 推进
    ValueCope,      //!< 应付
    ValueMaintain,  //!< 维持
    ValueLeisure,   //!< 消遣
    OwnerMine,      //!< 我
    OwnerPartner,   //!< 老婆 / 老公
    OwnerShared,    //!< 共同
};

struct TagSpec {
    QString label;
    TagTone tone = TagTone::Neutral;
    bool operator==(const TagSpec&) const = default;
};

//! None when the direction is absent; "收入" for exactly "income", "支出" for any other text.
std::optional<TagSpec> directionTag(const std::optional<QString>& direction);
std::optional<TagSpec> natureTag(const std::optional<QString>& nature);
std::optional<TagSpec> valueDimTag(const std::optional<QString>& valueDim);

enum class OwnerKind { Mine, Shared, Partner, Other };
struct OwnerResolution {
    OwnerKind kind = OwnerKind::Other;
    QString text; //!< the partner label, or the owner text unchanged for Other
    bool operator==(const OwnerResolution&) const = default;
};

//! "shared" in any case → Shared; the current user (default "arvel") → Mine; for arvel others are
//! "老婆", for selka "老公"; any other household shows the owner text.
OwnerResolution resolveOwner(const QString& owner, const std::optional<QString>& currentUsername);
//! "共同", "共同 · AA" within 0.01 of a half, else "共同 · N%" with N = r × 100 truncated.
QString sharedLabel(const std::optional<double>& splitRatio);
std::optional<TagSpec> ownerTag(const std::optional<QString>& owner, const std::optional<QString>& currentUsername,
                                const std::optional<double>& splitRatio);

//! AmountText draws a negative amount in the income colour when colorize is on.
inline bool amountUsesIncomeColor(double value, bool colorize)
{
    return colorize && value < 0;
}

} // namespace kovalt
