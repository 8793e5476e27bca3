/*
 * Shows a plain text in a text view and prints the same text; m_text keeps it, so it can be set
 * before the view exists.
 */
#include "analysis/QMTextResultWindowController.h"

#include "analysis/QMResultPrinting.h"
#include "platform/InterfaceOwner.h"

#include <QPlainTextEdit>

QMTextResultWindowController::QMTextResultWindowController()
{
    init();
}

QString QMTextResultWindowController::defaultNibName() const
{
    return QStringLiteral("TextResults");
}

void QMTextResultWindowController::setText(const QString &text)
{
    m_text = text;
    updateContents();
}

void QMTextResultWindowController::updateContents()
{
    if (!m_textView)
        return;
    m_textView->setFont(QMResultPrinting::fixedPitchFont(10));
    m_textView->setPlainText(m_text);
}

QWidget *QMTextResultWindowController::printableViewWithPrintSize(const QSizeF &size)
{
    // Replacing the member destroys the view of the previous call, so its pointer must no longer
    // be in use.
    m_printView = QMResultPrinting::textViewForPrinting(m_text, size);
    return m_printView.get();
}

void QMTextResultWindowController::connectOutlets(platform::OutletBinder &outlets)
{
    QPlainTextEdit *textView = nullptr;
    outlets.bind(textView, QStringLiteral("textView"));
    m_textView = textView;
}
