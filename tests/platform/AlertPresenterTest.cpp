/*
 * Checks who answers an alert: the presenter in force by default, or a recording one that takes
 * over while it exists. Both tests go through AlertPresenter::current(), so the scopes in the
 * second test decide who is asked. The callbacks given to beginSheet must have run by the time it
 * returns, because their results are compared on the very next lines.
 */
#include "platform/AlertPresenter.h"
#include "support/RecordingAlertPresenter.h"

#include <gtest/gtest.h>

using platform::Alert;
using platform::AlertPresenter;

TEST(AlertPresenter, WithoutAPresenterTheFirstButtonAnswers)
{
    Alert alert{QStringLiteral("Message"),
                QStringLiteral("Details"),
                {QStringLiteral("Quit"), QStringLiteral("Continue")}};
    EXPECT_EQ(AlertPresenter::current().runModal(alert), platform::AlertFirstButtonReturn);
    int sheetAnswer = 0;
    AlertPresenter::current().beginSheet(alert, nullptr, [&](int code) { sheetAnswer = code; });
    EXPECT_EQ(sheetAnswer, platform::AlertFirstButtonReturn);
}

TEST(AlertPresenter, AnInstalledPresenterAnswersUntilItGoes)
{
    AlertPresenter *standard = &AlertPresenter::current();
    {
        RecordingAlertPresenter outer;
        {
            // The inner presenter shadows the outer one in this scope only; its destruction must
            // hand the role back to the outer one, not to the standard presenter.
            RecordingAlertPresenter inner;
            inner.answer = platform::AlertSecondButtonReturn;
            QObject window;
            int sheetAnswer = 0;
            Alert alert;
            alert.messageText = QStringLiteral("Sheet");
            AlertPresenter::current().beginSheet(alert, &window,
                                                 [&](int code) { sheetAnswer = code; });
            EXPECT_EQ(sheetAnswer, platform::AlertSecondButtonReturn);
            ASSERT_EQ(inner.records.size(), 1);
            EXPECT_TRUE(inner.records[0].windowModal);
            EXPECT_EQ(inner.records[0].window, &window);
        }
        EXPECT_EQ(&AlertPresenter::current(), &outer);
        EXPECT_TRUE(outer.records.isEmpty());
    }
    EXPECT_EQ(&AlertPresenter::current(), standard);
}
