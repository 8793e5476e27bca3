/*
 * Shows a save panel through one replaceable runner shared by the whole process, and stores the
 * chosen path back in the panel. beginSheet() passes the panel, the window and the completion to
 * the current runner; the default one fills a QFileDialog from the panel's fields, opens it and
 * returns without waiting. When the dialog finishes, setPath() runs before the completion, so the
 * completion can read path() with its extension already settled.
 */
#include "platform/SavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include <memory>

namespace platform {

namespace {

SavePanel::Runner &currentRunner()
{
    static SavePanel::Runner runner = SavePanel::defaultRunner();
    return runner;
}

QStringList nameFilters(const QStringList &types)
{
    if (types.isEmpty())
        return {QStringLiteral("All files (*)")};
    QStringList patterns;
    for (const QString &type : types)
        patterns.append(QStringLiteral("*.") + type);
    // One entry holding all the patterns, so the dialog offers a single filter: "txt" and "md"
    // give "*.txt *.md".
    return {patterns.join(QLatin1Char(' '))};
}

} // namespace

void SavePanel::setAllowedFileTypes(const QStringList &types)
{
    if (types == m_allowedFileTypes)
        return;
    m_allowedFileTypes = types;
    emit allowedFileTypesChanged();
}

void SavePanel::setPath(const QString &path)
{
    m_path = path;
    if (path.isEmpty() || m_allowedFileTypes.isEmpty())
        return;
    // Only the part after the last dot counts, in either case: with "txt" allowed, "a.TXT" stays
    // and "a.md" becomes "a.md.txt".
    const QString suffix = QFileInfo(path).suffix();
    if (!m_allowedFileTypes.contains(suffix, Qt::CaseInsensitive))
        m_path = path + QLatin1Char('.') + m_allowedFileTypes.first();
}

void SavePanel::beginSheet(QWidget *window, Completion done)
{
    currentRunner()(*this, window, std::move(done));
}

void SavePanel::setRunner(Runner runner)
{
    currentRunner() = runner ? std::move(runner) : defaultRunner();
}

SavePanel::Runner SavePanel::defaultRunner()
{
    return [](SavePanel &panel, QWidget *window, Completion done) {
        // Qt's own dialog, so that the accessory view can sit inside it.
        auto *dialog = new QFileDialog(window);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (!panel.directory().isEmpty())
            dialog->setDirectory(panel.directory());
        dialog->selectFile(panel.nameFieldStringValue());
        if (!panel.nameFieldLabel().isNull())
            dialog->setLabelText(QFileDialog::FileName, panel.nameFieldLabel());
        dialog->setNameFilters(nameFilters(panel.allowedFileTypes()));
        // The dialog is the connection's context, so the filter updates stop once it is destroyed.
        QObject::connect(&panel, &SavePanel::allowedFileTypesChanged, dialog, [dialog, &panel] {
            dialog->setNameFilters(nameFilters(panel.allowedFileTypes()));
        });
        // The panel may be destroyed while the dialog is still open; the guard is then null and
        // the completion gets false.
        const QPointer<SavePanel> guard(&panel);
        QPointer<QWidget> accessory = panel.accessoryView();
        if (accessory) {
            if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
                grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
            accessory->show();
        }
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog, guard, accessory, done](int result) {
                             // The accessory view belongs to whoever set it, not the dialog.
                             if (accessory) {
                                 accessory->hide();
                                 // Adding the view to the grid made it a child of the dialog,
                                 // which deletes itself on close and would delete the view too.
                                 accessory->setParent(nullptr);
                             }
                             const bool accepted = guard && result == QDialog::Accepted &&
                                                   !dialog->selectedFiles().isEmpty();
                             if (accepted)
                                 guard->setPath(dialog->selectedFiles().constFirst());
                             if (done)
                                 done(accepted);
                         });
        dialog->open();
    };
}

} // namespace platform
