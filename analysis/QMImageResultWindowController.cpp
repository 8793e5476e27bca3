/*
 * Shows a plot in a window that is sized to fit it. The image and the rotation offset are kept in
 * the controller because they can be set before the view exists; updateContents and windowDidLoad
 * hand them over once connectOutlets has bound the view. The zoom and rotation controls then act
 * on the view directly, without passing through the controller's fields.
 */
#include "analysis/QMImageResultWindowController.h"

#include "analysis/QMImageView.h"
#include "platform/InterfaceOwner.h"
#include "platform/PrintInfo.h"

#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QWidget>

#include <cmath>

namespace {

// Room the window keeps around the plot: a border, and the control bar below it.
constexpr int ExtraWidth = 2;
constexpr int ExtraHeight = 2 + 18;

} // namespace

QMImageResultWindowController::QMImageResultWindowController()
{
    init();
}

QString QMImageResultWindowController::defaultNibName() const
{
    return QStringLiteral("ImageResults");
}

void QMImageResultWindowController::setImage(const QMPlotImage &image)
{
    m_image = image;
    updateContents();
}

float QMImageResultWindowController::rotationOffset() const
{
    // Once the view exists its value counts, since the offset can also be changed on the view
    // itself; the field serves until then.
    return m_imageView ? m_imageView->rotationOffset() : m_rotationOffset;
}

void QMImageResultWindowController::setRotationOffset(float rotationOffset)
{
    m_rotationOffset = rotationOffset;
    if (m_imageView)
        m_imageView->setRotationOffset(rotationOffset);
}

void QMImageResultWindowController::updateContents()
{
    if (m_imageView)
        m_imageView->setImage(m_image);
}

void QMImageResultWindowController::windowDidLoad()
{
    QMResultWindowController::windowDidLoad();
    QWidget *resultWindow = window();
    QPalette palette = resultWindow->palette();
    palette.setColor(QPalette::Window, Qt::white);
    resultWindow->setPalette(palette);
    resultWindow->setAutoFillBackground(true);
    if (m_imageView)
        m_imageView->setRotationOffset(m_rotationOffset);
}

void QMImageResultWindowController::showResultWindow()
{
    if (!window())
        return;
    // The image has to reach the view before the window is resized, because the standard size is
    // measured from the view's current image.
    updateContents();
    zoomToStandardFrame();
    QMResultWindowController::showResultWindow();
}

QSize QMImageResultWindowController::standardContentSize()
{
    const QSizeF optimal = m_imageView ? m_imageView->reallyOptimalSize() : QSizeF();
    // Fractions are rounded up so that the plot's edge is not cut: a plot of 300.2 by 200 needs
    // 303 by 220. Without a view the QSizeF is invalid, with sides of -1, and the window's minimum
    // size then sets the lower limit.
    QSize size(static_cast<int>(std::ceil(optimal.width())) + ExtraWidth,
               static_cast<int>(std::ceil(optimal.height())) + ExtraHeight);
    if (QWidget *resultWindow = window())
        size = size.expandedTo(resultWindow->minimumSize());
    return size;
}

void QMImageResultWindowController::zoomToStandardFrame()
{
    // A widget's position is its top-left corner, so resizing keeps the top edge; the size
    // may exceed the screen.
    if (QWidget *resultWindow = window())
        resultWindow->resize(standardContentSize());
}

void QMImageResultWindowController::configurePrintInfo(platform::PrintInfo &printInfo)
{
    QMResultWindowController::configurePrintInfo(printInfo);
    const QSizeF size = m_imageView ? m_imageView->optimalPrintSize() : QSizeF();
    QPageLayout layout = printInfo.pageLayout();
    // The comparison is strict, so a square plot, or having no view, gives portrait.
    layout.setOrientation(size.width() > size.height() ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
    printInfo.setPageLayout(layout);
}

QWidget *QMImageResultWindowController::printableViewWithPrintSize(const QSizeF &)
{
    // The requested size is not used, because the view scales its drawing to its own frame when
    // printing.
    return m_imageView;
}

void QMImageResultWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QMImageView *imageView = nullptr;
    outlets.bind(imageView, QStringLiteral("imageView"));
    m_imageView = imageView;
    QDoubleSpinBox *zoom = nullptr;
    outlets.bindOptional(zoom, QStringLiteral("zoomControl"));
    if (zoom && imageView) {
        // The control counts in percent and the view in factors, so 150 becomes 1.5. The view is
        // the connection's context object, so the connection ends with it and the captured pointer
        // is not used afterwards.
        connect(zoom, &QDoubleSpinBox::valueChanged, imageView,
                [imageView](double percent) { imageView->takeZoomFrom(percent / 100.0); });
    }
    QDoubleSpinBox *rotation = nullptr;
    outlets.bindOptional(rotation, QStringLiteral("rotationControl"));
    if (rotation && imageView) {
        connect(rotation, &QDoubleSpinBox::valueChanged, imageView,
                [imageView](double degrees) { imageView->takeRotationFrom(degrees); });
    }
}
