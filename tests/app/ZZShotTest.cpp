/*
 * Draws the second page of the read-me's printable view into an image under /tmp/doc and prints
 * the last page number.
 */
#include "app/QMHelpWindowController.h"
#include "platform/PrintPagination.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
TEST(ZZShot, Page)
{
    auto h = QMHelpWindowController::readMeWindowController();
    QWidget *v = h->printableViewWithPrintSize(QSizeF(451, 500));
    auto *p = dynamic_cast<platform::PrintPagination *>(v);
    // One pixel for each unit of the print size.
    QImage img(451, 500, QImage::Format_ARGB32); img.fill(Qt::white);
    QPainter painter(&img);
    p->drawPageRect(painter, p->rectForPage(2));
    painter.end();
    img.save("/tmp/doc/page2.png");
    printf("pages %d\n", p->knowsPageRange()->second);
}
