/*
 * Opens help documents by file name and window title, checks the alert for a missing one, and
 * prints a long text through the platform's print operation. A recording presenter takes the
 * alerts, so a test can tell a silent success from a reported failure. The print test follows one
 * view from its page range over the computed page rectangles to the pages of a written PDF.
 */
#include "app/QMHelpWindowController.h"

#include "platform/PrintOperation.h"
#include "platform/PrintPagination.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(QMHelpWindowController, EveryHelpDocumentOpensUnderItsTitle)
{
    RecordingAlertPresenter alerts;
    const std::pair<const char *, const char *> documents[] = {
        {"Read Me", "Orlendo Read Me"},
        {"Release Notes", "Orlendo Release Notes"},
        {"FAQ", "Orlendo FAQ"},
        {"Databases", "Databases"},
        {"Database Queries", "Database Queries"},
        {"Staden", "Staden Tools"},
        {"EMBOSS", "EMBOSS Tools"},
    };
    for (const auto &[name, title] : documents) {
        SCOPED_TRACE(name);
        auto controller = QMHelpWindowController::helpWindowControllerWithFileName(
            QString::fromLatin1(name), QString::fromLatin1(title));
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->window()->windowTitle(), QString::fromLatin1(title));
        EXPECT_FALSE(controller->helpView()->toPlainText().trimmed().isEmpty());
        // A help window carries no tag of its own, so the value stays 0.
        EXPECT_EQ(controller->tag(), 0);
    }
    EXPECT_EQ(QMHelpWindowController::readMeWindowController()->window()->windowTitle(),
              QStringLiteral("Orlendo Read Me"));
    EXPECT_TRUE(alerts.records.isEmpty());
}

TEST(QMHelpWindowController, AMissingDocumentGivesNoWindowAfterTheAlert)
{
    RecordingAlertPresenter alerts;
    EXPECT_FALSE(QMHelpWindowController::helpWindowControllerWithFileName(
        QStringLiteral("No Such Help"), QStringLiteral("Nothing")));
    ASSERT_EQ(alerts.records.size(), 1);
    EXPECT_EQ(alerts.records[0].alert.messageText,
              QStringLiteral("Couldn't load application resource."));
}

TEST(QMHelpWindowController, ALongDocumentPrintsAllItsPagesAtThePageWidth)
{
    RecordingAlertPresenter alerts;
    auto controller = QMHelpWindowController::FAQWindowController();
    ASSERT_TRUE(controller);
    QString html;
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<p>Paragraph %1 of a long help text.</p>").arg(i);
    controller->helpView()->setHtml(html);
    // Width and height of one page's printable area; the view has to take exactly this width for
    // its lines to fit.
    const QSizeF page(451, 662);
    QWidget *printed = controller->printableViewWithPrintSize(page);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->width(), 451);
    auto *pagination = dynamic_cast<platform::PrintPagination *>(printed);
    ASSERT_TRUE(pagination);
    const auto range = pagination->knowsPageRange();
    ASSERT_TRUE(range);
    EXPECT_GT(range->second, 3);
    // Pages count from 1, so page 2 starts one page height down: (2 - 1) * 662 = 662.
    EXPECT_EQ(pagination->rectForPage(2), QRectF(0, 662, 451, 662));

    platform::PrintInfo info = controller->printInfo();
    EXPECT_EQ(platform::PrintOperation(printed, info).pageRects().size(), range->second);

    const int pages = range->second;
    QTemporaryDir folder;
    // With an output file name the operation writes a PDF there; the temporary folder removes it
    // at the end of the test.
    info.setOutputFileName(folder.filePath(QStringLiteral("help.pdf")));
    ASSERT_TRUE(platform::PrintOperation(printed, info).runOperation());
    QFile pdf(info.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The newline in the pattern keeps the page tree's "/Type /Pages" entry out of the count.
    EXPECT_EQ(pdf.readAll().count("/Type /Page\n"), pages);
}
