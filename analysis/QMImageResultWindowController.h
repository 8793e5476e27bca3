#pragma once

#include "analysis/QMImageView.h"
#include "analysis/QMPlotImage.h"
#include "analysis/QMResultWindowController.h"

#include <QPointer>
#include <QSize>

// A plot ("ImageResults") in an image view with zoom and rotation controls, on white. It
// opens at its standard frame: as large as the zoomed, rotated plot and its controls.
class QMImageResultWindowController : public QMResultWindowController
{
    Q_OBJECT

public:
    QMImageResultWindowController();

    QString defaultNibName() const override;
    const QMPlotImage &image() const { return m_image; }
    void setImage(const QMPlotImage &image);
    float rotationOffset() const;
    void setRotationOffset(float rotationOffset);
    // Loads the window.
    QMImageView *imageView()
    {
        window();
        return m_imageView;
    }

    void updateContents() override;
    // Zooms to the standard frame first.
    void showResultWindow() override;
    // The plot's size plus 2 by 20 points around it and the controls, never below the
    // window's minimum size; the window keeps its top edge.
    QSize standardContentSize();
    void zoomToStandardFrame();

    void configurePrintInfo(platform::PrintInfo &printInfo) override;
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

protected:
    void windowDidLoad() override;

private:
    QPointer<QMImageView> m_imageView;
    QMPlotImage m_image;
    float m_rotationOffset = 0;
};
