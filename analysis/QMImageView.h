#pragma once

#include "analysis/QMPlotImage.h"
#include "app/QMView.h"

// Shows a plot zoomed and rotated. Its frame follows the rotated, zoomed plot (and fills
// the visible area when the plot is smaller, which then sits in the middle), so the view
// scrolls over it; changing zoom or rotation from a control keeps the visible centre.
// Printing ignores the user's zoom and rotation: the plot is printed at the owner's
// rotation offset, filling the page's width.
class QMImageView : public QMView
{
    Q_OBJECT

public:
    explicit QMImageView(QWidget *parent = nullptr);

    const QMPlotImage &image() const { return m_image; }
    void setImage(const QMPlotImage &image);
    float zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(float zoomFactor);
    // Degrees; positive angles turn clockwise.
    float rotation() const { return m_rotation; }
    void setRotation(float rotation);
    float rotationOffset() const { return m_rotationOffset; }
    void setRotationOffset(float rotationOffset);

    // The rotated, zoomed plot's bounding box, unclipped.
    QSizeF reallyOptimalSize() const;
    QSizeF optimalSize() const override;
    // At the rotation offset alone and zoom 1.
    QSizeF optimalPrintSize() const override;
    // The bounding box of the plot turned by the angle (degrees) and scaled.
    QSizeF sizeWithRotation(float angle, float zoomFactor) const;
    bool isFlipped() const override { return true; }

    // Actions of the window's controls; they keep the visible centre.
    void takeRotationFrom(float value);
    void takeZoomFrom(float value);

protected:
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    void keepingVisibleCentre(const std::function<void()> &change);

    QMPlotImage m_image;
    float m_zoomFactor = 1;
    float m_rotation = 0;
    float m_rotationOffset = 0;
};
