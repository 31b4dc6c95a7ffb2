// SPDX-License-Identifier: MIT
#include "app/kit/page/TimeStatusBannerModel.h"

namespace kovalt {

// Tests whether an error is present, not whether it has text: an empty message still gives Error.
TimeStatusForm timeStatusForm(bool isLoading, const std::optional<QString>& error)
{
    if (error)
        return TimeStatusForm::Error;
    return isLoading ? TimeStatusForm::Loading : TimeStatusForm::None;
}

} // namespace kovalt
