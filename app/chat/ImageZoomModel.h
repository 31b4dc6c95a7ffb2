// SPDX-License-Identifier: MIT
// The magnification of the image zoom sheet: a pinch multiplies the magnification it started
// from; when it ends the next pinch starts from the result, but never from below 1; a double
// click toggles between 1 and 2. QtCore only.
#pragma once

namespace kovalt {

class ImageZoomModel {
public:
    //! A pinch reports only changes of at least this much.
    static constexpr double kPinchStep = 0.01;

    double scale() const { return m_scale; }
    double lastScale() const { return m_lastScale; }

    //! The pinch's total magnification since it began (1 = unchanged). False when the change is
    //! below the reporting step and nothing moved.
    bool pinchChanged(double magnification);
    void pinchEnded();
    //! Above 1.2 back to 1, else 2.
    void doubleClicked();
    //! A Ctrl+wheel turn: a whole pinch of `magnification`.
    void wheelZoom(double magnification);

private:
    double m_scale = 1;
    double m_lastScale = 1;
    double m_reported = 1; //!< the magnification last applied in the running pinch
};

} // namespace kovalt
