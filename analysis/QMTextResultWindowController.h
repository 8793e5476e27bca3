/*
 * Holds one text and hands it both to the window's text view and to a separate view made for
 * printing.
 */
#pragma once

#include "analysis/QMResultWindowController.h"

#include <QPlainTextEdit>
#include <QPointer>

// A text result ("TextResults") in the fixed-pitch font.
class QMTextResultWindowController : public QMResultWindowController
{
    Q_OBJECT

public:
    QMTextResultWindowController();

    QString defaultNibName() const override;
    QString text() const { return m_text; }
    void setText(const QString &text);
    // Loads the window.
    QPlainTextEdit *textView()
    {
        window();
        return m_textView;
    }

    void updateContents() override;
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void connectOutlets(platform::OutletBinder &outlets) override;

private:
    // Becomes null by itself when the view is destroyed, which updateContents() checks for.
    QPointer<QPlainTextEdit> m_textView;
    QString m_text;
    // Owns the view that printableViewWithPrintSize() hands out as a plain pointer.
    std::unique_ptr<QPlainTextEdit> m_printView;
};
