#pragma once

#include "platform/AlertPresenter.h"

#include <QList>

#include <string>

// Records every alert and answers with a chosen return code; installed as the current
// presenter for its lifetime.
class RecordingAlertPresenter : public platform::AlertPresenter
{
public:
    struct Record
    {
        platform::Alert alert;
        bool windowModal = false;
        QObject *window = nullptr;
    };

    RecordingAlertPresenter() : m_previous(&platform::AlertPresenter::current())
    {
        platform::AlertPresenter::setCurrent(this);
    }
    ~RecordingAlertPresenter() override { platform::AlertPresenter::setCurrent(m_previous); }

    int runModal(const platform::Alert &alert) override
    {
        records.append({alert, false, nullptr});
        return answer;
    }

    void beginSheet(const platform::Alert &alert, QObject *window, Completion completion) override
    {
        records.append({alert, true, window});
        if (completion)
            completion(answer);
    }

    // "message: information" of the last alert, for failure messages; empty without one.
    std::string lastAlertText() const
    {
        return records.isEmpty() ? std::string()
                                 : (records.last().alert.messageText + QStringLiteral(": ") +
                                    records.last().alert.informativeText)
                                       .toStdString();
    }

    QList<Record> records;
    int answer = platform::AlertFirstButtonReturn;

private:
    platform::AlertPresenter *m_previous;
};
