/*
 * Builds white plots with a black left bar, puts them in the image view and checks the resulting
 * sizes, scroll position and drawn pixels. The view's size follows from the image, the rotation
 * offset, the user's rotation and the zoom; for printing, the offset still counts while the user's
 * rotation and zoom do not. The scroll view tests set up the geometry first, then the image, and
 * then call updateSize. Drawing for print happens between beginPrinting, which fits the view to
 * the page, and endPrinting.
 */
#include "analysis/QMImageView.h"

#include "platform/PrintInfo.h"
#include "platform/PrintOperation.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A plot of the size: white, with a black bar along its left edge, so that rotation shows.
QMPlotImage plotOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The bar is a tenth of the width but at least one pixel, so a plot narrower than 10 still has
    // one. A 400-wide plot gets a bar of 40.
    painter.fillRect(0, 0, std::max(1, width / 10), height, Qt::black);
    return QMPlotImage(image);
}

// The tolerance of 0.1 covers expected values rounded to two decimals, such as 141.42 for the
// diagonal of a 100 by 100 square.
void expectSizeNear(QSizeF actual, QSizeF expected)
{
    EXPECT_NEAR(actual.width(), expected.width(), 0.1) << "width";
    EXPECT_NEAR(actual.height(), expected.height(), 0.1) << "height";
}

// One image with its two angles in degrees and its zoom; expected is the upright box around the
// turned image, times the zoom.
struct SizeCase
{
    QSize image;
    float rotationOffset;
    float rotation;
    float zoom;
    QSizeF expected;
};

} // namespace

TEST(QMImageViewTest, OptimalSizeIsTheRotatedZoomedBoundingBox)
{
    // At 120 degrees a 200 by 100 plot is 200 * 0.5 + 100 * 0.866 = 186.60 wide and 200 * 0.866 +
    // 100 * 0.5 = 223.21 high. An offset of 30 with a rotation of 90 gives the same box, because
    // the two angles add up.
    const SizeCase cases[] = {
        {{400, 300}, 90, 0, 1, {300, 400}},        {{400, 300}, 90, 0, 2, {600, 800}},
        {{400, 300}, 0, 0, 1, {400, 300}},         {{100, 100}, 0, 45, 1, {141.42, 141.42}},
        {{100, 100}, 0, -45, 1, {141.42, 141.42}}, {{100, 100}, 0, 225, 1, {141.42, 141.42}},
        {{200, 100}, 0, 120, 1, {186.60, 223.21}}, {{200, 100}, 30, 90, 1, {186.60, 223.21}},
        {{200, 100}, 0, 180, 0.5, {100, 50}},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.image.width() << "x" << c.image.height() << " offset " << c.rotationOffset
                     << " rotation " << c.rotation << " zoom " << c.zoom);
        QMImageView view;
        view.setImage(plotOfSize(c.image.width(), c.image.height()));
        view.setRotationOffset(c.rotationOffset);
        view.setRotation(c.rotation);
        view.setZoomFactor(c.zoom);
        expectSizeNear(view.reallyOptimalSize(), c.expected);
        expectSizeNear(view.optimalSize(), c.expected);
        // updateSize is not called here, so the setters alone must have brought the frame to the
        // new size.
        expectSizeNear(view.frameSize(), c.expected);
    }
}

TEST(QMImageViewTest, WithoutAnImageNothingIsSizedOrDrawn)
{
    QMImageView view;
    view.setRotation(30);
    EXPECT_EQ(view.reallyOptimalSize(), QSizeF(0, 0));
    EXPECT_EQ(view.optimalPrintSize(), QSizeF(0, 0));
}

TEST(QMImageViewTest, PrintSizeIgnoresTheUsersZoomAndRotation)
{
    // Were the user's settings counted, the 45 degree turn and the zoom of 3 would give a square
    // of about 1485 instead of 300 by 400.
    QMImageView view;
    view.setImage(plotOfSize(400, 300));
    view.setRotationOffset(90);
    view.setRotation(45);
    view.setZoomFactor(3);
    expectSizeNear(view.optimalPrintSize(), {300, 400});
}

TEST(QMImageViewTest, ASmallPlotIsDrawnInTheMiddleOfTheVisibleArea)
{
    QWidget window;
    window.resize(300, 200);
    QMImageView view(&window);
    view.setInScrollView(true);
    // Without a frame border the viewport fills the widget, so the visible area is not reduced by
    // an edge.
    view.setFrameShape(QFrame::NoFrame);
    view.resize(300, 200);
    window.show();
    view.setImage(plotOfSize(100, 50));
    view.updateSize();
    const QSizeF visible = view.superviewBoundsSize();
    // The sample points need white space beside the 100-point plot: a visible width above 200
    // leaves more than 50 points on either side.
    ASSERT_GT(visible.width(), 200);
    expectSizeNear(view.frameSize(), visible);
    const QImage shown = view.viewport()->grab().toImage();
    // The plot's black bar spans 10 points from its left edge, 50 points high.
    const int left = int(visible.width() / 2 - 50), middle = int(visible.height() / 2);
    // In a visible area of 300 by 200, left and middle are both 100, and the plot covers x 100 to
    // 200 and y 75 to 125. The samples then fall inside the bar (104), left of the plot (96),
    // above it (y 70) and right of the bar (114).
    EXPECT_EQ(shown.pixelColor(left + 4, middle), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(left - 4, middle), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(left + 4, middle - 30), QColor(Qt::black));
    EXPECT_NE(shown.pixelColor(left + 14, middle), QColor(Qt::black));
}

TEST(QMImageViewTest, ZoomFromAControlKeepsTheVisibleCentre)
{
    QWidget window;
    window.resize(200, 200);
    QMImageView view(&window);
    view.setInScrollView(true);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(200, 200);
    window.show();
    view.setImage(plotOfSize(800, 800));
    view.updateSize();
    const QSizeF visible = view.visibleRect().size();
    // scrollPoint takes the top left corner, so half the visible size is subtracted to bring the
    // plot's middle, 400, to the centre.
    view.scrollPoint({400 - visible.width() / 2, 400 - visible.height() / 2});
    ASSERT_NEAR(view.visibleRect().center().x(), 400, 1);
    view.takeZoomFrom(2);
    // Doubling the zoom moves the plot's middle from 400 to 800. If the scroll origin stayed where
    // it was, the centre would still be near 400.
    expectSizeNear(view.frameSize(), {1600, 1600});
    const QPointF centre = view.visibleRect().center();
    EXPECT_NEAR(centre.x(), 800, 1);
    EXPECT_NEAR(centre.y(), 800, 1);
}

TEST(QMImageViewTest, PrintsThePlotAtThePageWidthAndTheOffsetRotation)
{
    QMImageView view;
    view.setImage(plotOfSize(400, 300));
    view.setRotationOffset(90);
    view.setRotation(30);
    view.setZoomFactor(0.5);
    platform::PrintInfo info;
    info.setPageLayout(QPageLayout(QPageSize(QSizeF(500, 700), QPageSize::Point),
                                   QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    // The 500-point page less 50 on both sides leaves the printable width of 400.
    info.setMargins(QMarginsF(50, 50, 50, 50));

    view.beginPrinting(info);
    // The 300 by 400 turned plot stretched to the 400 points of the printable width.
    expectSizeNear(view.frameSize(), {400, 533.33});
    // The height rounds 533.33 up so that the whole plot fits. Gray is neither black nor white, so
    // a pixel that was not painted fails the checks below.
    QImage page(400, 534, QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
        QPainter painter(&page);
        view.drawPageRect(painter, QRectF(QPointF(), view.frameSize()));
    }
    view.endPrinting();
    // Turned clockwise, the plot's left bar runs along the top, across the whole width.
    EXPECT_EQ(page.pixelColor(5, 20), QColor(Qt::black));
    // The 40-pixel bar scaled by 400 / 300 is about 53 points high, so y 20 lies inside it and y
    // 300 well below.
    EXPECT_EQ(page.pixelColor(394, 20), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(5, 300), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(394, 530), QColor(Qt::white));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    info.setOutputFileName(pdf);
    ASSERT_TRUE(platform::PrintOperation(&view, info).runOperation());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(file.readAll());
    // The class [^s] leaves out the /Pages tree node, so the count is that of page objects alone.
    EXPECT_EQ(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
}
