// SPDX-License-Identifier: MIT
#include "app/chat/ImageZoomModel.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

// Multiplies a pinch's total magnification by the scale committed when the last gesture ended, so
// updates within one pinch do not compound.
bool ImageZoomModel::pinchChanged(double magnification)
{
    if (!std::isfinite(magnification) || std::fabs(magnification - m_reported) < kPinchStep)
        return false;
    m_reported = magnification;
    m_scale = magnification * m_lastScale;
    return true;
}

void ImageZoomModel::pinchEnded()
{
    // After a pinch down to 0.5, m_scale stays 0.5 but the next pinch multiplies 1.
    m_lastScale = std::max(m_scale, 1.0);
    m_reported = 1;
}

void ImageZoomModel::doubleClicked()
{
    m_scale = m_scale > 1.2 ? 1.0 : 2.0;
    m_lastScale = m_scale;
}

void ImageZoomModel::wheelZoom(double magnification)
{
    pinchChanged(magnification);
    pinchEnded();
}

} // namespace kovalt
