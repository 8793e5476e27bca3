#pragma once

#include "app/QMWindowController.h"
#include "platform/Document.h"

#include <QPointer>
#include <QString>
#include <QTextBrowser>

#include <memory>

// A window showing one of the help documents the application carries (HTML files in the
// resources' "help" folder; interface file "HelpWindow"), printable as a document of its
// own. The application controller keeps at most one per help tag.
class QMHelpWindowController : public QMWindowController
{
    Q_OBJECT

public:
    // None after the missing-resource alert when the document is not in the bundle.
    static std::unique_ptr<QMHelpWindowController> readMeWindowController();
    static std::unique_ptr<QMHelpWindowController> releaseNotesWindowController();
    static std::unique_ptr<QMHelpWindowController> FAQWindowController();
    static std::unique_ptr<QMHelpWindowController>
    helpWindowControllerWithFileName(const QString &fileName, const QString &title);
    // The help document of that resource name; null after the missing-resource alert.
    static QString pathForHelpDocument(const QString &fileName);

    QMHelpWindowController();
    ~QMHelpWindowController() override;

    // "HelpWindow".
    QString defaultNibName() const override;

    // Loads the window; a given title becomes the window's title and a given path the
    // document shown. False when the interface file cannot be loaded.
    bool initWithFile(const QString &path, const QString &title);

    QTextBrowser *helpView() const { return m_helpView; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // A page-wide copy of the whole document, cut into pages of that height; it lives until
    // the next print or the controller's end.
    QWidget *printableViewWithPrintSize(const QSizeF &size) override;
    void printOperationDidRun(bool success) override;

    void connectOutlets(platform::OutletBinder &outlets) override;

private:
    QPointer<QTextBrowser> m_helpView;
    int m_tag = 0;
    std::unique_ptr<QWidget> m_printView;
};
