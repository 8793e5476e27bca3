/*
 * Builds the window around one program's form, runs that program as a child process in the chosen
 * folder and shows what it printed and which files it left. run() checks the form, records the
 * folder's state in m_before and starts the process; output then streams into the log until
 * ended() compares the folder with m_before, fills the file list and emits finished(). The preview
 * and the open buttons work on the current row of that list, whose full path is kept under
 * Qt::UserRole. m_process ties the parts together: run() creates it, and ended() clears it again.
 */
#include "ProgramWindow.h"

#include "AcdDefinition.h"
#include "ProgramForm.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace quarrow {

namespace {

// The folder the front-end was started in (the application starts it on the Desktop),
// unless the program could not write there.
QString defaultOutputFolder()
{
    // The root directory is refused even when it is writable, so a start from there falls through
    // to the home folder.
    const QFileInfo current(QDir::currentPath());
    if (current.isDir() && current.isWritable() &&
        current.absoluteFilePath() != QStringLiteral("/"))
        return current.absoluteFilePath();
    return QDir::homePath();
}

} // namespace

ProgramWindow::ProgramWindow(const ToolsTree &tree, const AcdDefinition &definition,
                             QWidget *parent)
    : QMainWindow(parent), m_tree(tree), m_program(definition.program())
{
    // Closing only hides the window: a running program carries on, and whoever created the window
    // has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("EMBOSS %1").arg(m_program));

    m_form = new ProgramForm(definition);
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_form);
    scroll->setWidgetResizable(true);

    auto *folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(defaultOutputFolder());
    m_folder->setObjectName(QStringLiteral("output-folder"));
    auto *chooseFolder = new QPushButton(tr("Choose…"));
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Output folder"), outputFolder());
        // A cancelled dialog returns an empty string, which must not replace the folder already
        // entered.
        if (!folder.isEmpty())
            setOutputFolder(folder);
    });
    folderRow->addWidget(new QLabel(tr("Output folder:")));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(chooseFolder);

    auto *buttons = new QHBoxLayout;
    auto *help = new QPushButton(tr("Help"));
    connect(help, &QPushButton::clicked, this, &ProgramWindow::showHelp);
    m_status = new QLabel;
    m_stop = new QPushButton(tr("Stop"));
    m_stop->setEnabled(false);
    // Only kills the process. The exit then arrives through the finished signal as a crash, and
    // ended() resets the buttons and the status.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_process)
            m_process->kill();
    });
    m_run = new QPushButton(tr("Run"));
    m_run->setDefault(true);
    m_run->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_run->setToolTip(tr("Runs the program (Ctrl+Return)"));
    connect(m_run, &QPushButton::clicked, this, &ProgramWindow::run);
    buttons->addWidget(help);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_run);

    auto *top = new QWidget;
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addWidget(scroll, 1);
    topLayout->addLayout(folderRow);
    topLayout->addLayout(buttons);

    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_log->setPlaceholderText(tr("The program's output appears here."));
    m_files = new QListWidget;
    m_files->setObjectName(QStringLiteral("files"));
    connect(m_files, &QListWidget::itemDoubleClicked, this, [this] { openSelected(true); });
    m_openInTarmelo = new QPushButton(tr("Open in Tarmelo"));
    m_open = new QPushButton(tr("Open with Default Program"));
    connect(m_openInTarmelo, &QPushButton::clicked, this, [this] { openSelected(true); });
    connect(m_open, &QPushButton::clicked, this, [this] { openSelected(false); });
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(new QLabel(tr("Files written:")), 1);
    fileButtons->addWidget(m_openInTarmelo);
    fileButtons->addWidget(m_open);
    auto *bottom = new QWidget;
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->addWidget(m_log, 1);
    bottomLayout->addLayout(fileButtons);
    m_preview = new QPlainTextEdit;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_preview->setFont(m_log->font());
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    auto *pictureScroll = new QScrollArea;
    pictureScroll->setWidget(m_picture);
    pictureScroll->setWidgetResizable(true);
    m_previews = new QStackedWidget;
    // The order matters: the text page gets index 0 and the picture page index 1, which
    // showPreview() selects by number.
    m_previews->addWidget(m_preview);
    m_previews->addWidget(pictureScroll);
    auto *files = new QSplitter(Qt::Horizontal);
    files->addWidget(m_files);
    files->addWidget(m_previews);
    files->setStretchFactor(0, 1);
    files->setStretchFactor(1, 3);
    bottomLayout->addWidget(files, 3);
    // Also fires with no current item when run() clears the list, which empties the preview of the
    // previous run.
    connect(m_files, &QListWidget::currentItemChanged, this, &ProgramWindow::showPreview);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    resize(760, 900);
    // The form has most of the window, the run's output the rest.
    splitter->setSizes({height() * 3 / 5, height() * 2 / 5});
}

// Ends a running program along with the window. The wait can deliver the finished signal, so
// ended() may run from here, while the widgets and members it uses still exist; it also clears
// m_process, so nothing after the wait may use that pointer.
ProgramWindow::~ProgramWindow()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

QString ProgramWindow::outputFolder() const
{
    return m_folder->text().trimmed();
}

void ProgramWindow::setOutputFolder(const QString &folder)
{
    m_folder->setText(folder);
}

// A process that is still starting counts as running, so a second run() is refused from the moment
// of the first start.
bool ProgramWindow::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString ProgramWindow::log() const
{
    return m_log->toPlainText();
}

QString ProgramWindow::previewText() const
{
    return m_preview->toPlainText();
}

QStringList ProgramWindow::writtenFiles() const
{
    QStringList files;
    for (int i = 0; i < m_files->count(); ++i)
        files.append(m_files->item(i)->data(Qt::UserRole).toString());
    return files;
}

// open() returns at once, so callers carry on while the box is showing; the box deletes itself
// when closed. The title stays in the status label afterwards.
void ProgramWindow::showProblem(const QString &title, const QString &text)
{
    m_status->setText(title);
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Returns false when a run is going on or a check fails, and then leaves the log and the file list
// of the last run alone. True means only that the start was requested; the outcome comes later
// with finished().
bool ProgramWindow::run()
{
    if (isRunning())
        return false;
    const QStringList problems = m_form->problems();
    if (!problems.isEmpty()) {
        showProblem(tr("Please correct the marked fields"), problems.join(QLatin1Char('\n')));
        return false;
    }
    const QDir folder(outputFolder());
    // The test for empty text is needed because QDir takes an empty path as the current directory,
    // which exists.
    if (outputFolder().isEmpty() || !folder.exists()) {
        showProblem(tr("No output folder"),
                    tr("The output folder \"%1\" does not exist.").arg(outputFolder()));
        return false;
    }
    QString error;
    const std::optional<QStringList> arguments =
        m_form->arguments(QDir(m_pasteFolder.path()), &error);
    if (!arguments) {
        showProblem(tr("The program cannot run"), error);
        return false;
    }

    m_log->clear();
    m_files->clear();
    // Has to be taken before the start, or files the program writes early would count as old and
    // be left out of the list.
    m_before = folderState();
    // isRunning() was false above, so this is either null or a process that no longer runs.
    delete m_process;
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(m_tree.environment());
    m_process->setWorkingDirectory(folder.absolutePath());
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { appendLog(m_process->readAllStandardOutput(), false); });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { appendLog(m_process->readAllStandardError(), true); });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        ended(code, status == QProcess::CrashExit);
    });
    // A process that fails to start never emits finished, so ended() is called from here. Other
    // errors are ignored: a crash, for instance, is followed by finished, which reports it.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-1, true);
    });
    const QString program = m_tree.embossCommand(m_program);
    // For reading only: arguments are joined without quotes, so one holding a space looks like
    // two. The process itself receives the list unjoined.
    appendLog((QStringList{m_program} + *arguments).join(QLatin1Char(' ')).toUtf8() + '\n', false);
    m_run->setEnabled(false);
    m_stop->setEnabled(true);
    m_status->setText(tr("Running…"));
    m_process->start(program, *arguments);
    // Closes standard input, so a program that asks for something reads end-of-file instead of
    // waiting for an answer nobody can type.
    m_process->closeWriteChannel();
    return true;
}

// Appends at the end wherever the user has clicked, and scrolls there. The format is passed each
// time, so normal output following an error does not continue in red.
void ProgramWindow::appendLog(const QByteArray &data, bool error)
{
    QTextCharFormat format;
    if (error)
        format.setForeground(QColor(0xa0, 0x20, 0x20));
    QTextCursor cursor(m_log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromLocal8Bit(data), format);
    m_log->setTextCursor(cursor);
    m_log->ensureCursorVisible();
}

// Maps absolute paths to modification times, one level deep and without hidden entries. A folder
// the program creates is therefore listed itself, but not the files inside it.
QHash<QString, QDateTime> ProgramWindow::folderState() const
{
    QHash<QString, QDateTime> state;
    const QDir folder(outputFolder());
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        state.insert(entry.absoluteFilePath(), entry.lastModified());
    return state;
}

void ProgramWindow::ended(int exitCode, bool crashed)
{
    if (!m_process)
        return;
    // Collects what is still buffered before the process is let go, so the last lines reach the
    // log.
    appendLog(m_process->readAllStandardOutput(), false);
    appendLog(m_process->readAllStandardError(), true);
    // A stopped or crashed program also arrives with crashed set, but only a failed start gets
    // this message.
    if (crashed && m_process->error() == QProcess::FailedToStart)
        appendLog(tr("%1 could not be started: %2\n")
                      .arg(m_tree.embossCommand(m_program), m_process->errorString())
                      .toUtf8(),
                  true);
    // The files that are new or changed since the run began.
    const QHash<QString, QDateTime> after = folderState();
    QStringList written;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // Any different time counts, even an earlier one. With a.txt and b.txt at 10:00 before,
        // and a.txt at 10:00, b.txt at 10:05 and c.txt at 10:05 after, b.txt and c.txt are listed.
        // Deleted files are not reported.
        if (!m_before.contains(it.key()) || m_before.value(it.key()) != it.value())
            written.append(it.key());
    }
    // QHash has no fixed order; sorting keeps the list, and the row selected first, the same from
    // run to run.
    written.sort();
    for (const QString &path : written) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_files);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    // Selecting the row triggers showPreview(), so the first file is shown without a click.
    if (m_files->count() > 0)
        m_files->setCurrentRow(0);
    // The exit code means nothing after a crash, so -1 stands in and a stopped run cannot pass for
    // a finished one.
    const int code = crashed ? -1 : exitCode;
    m_status->setText(code == 0 ? tr("Finished.") : tr("Ended with status %1.").arg(code));
    m_run->setEnabled(true);
    m_stop->setEnabled(false);
    // Deletion is deferred because this runs inside a signal of the process itself. The pointer is
    // cleared before finished() is emitted, so a receiver may call run() straight away.
    m_process->deleteLater();
    m_process = nullptr;
    emit finished(code);
}

void ProgramWindow::showPreview()
{
    // Text is shown as it is and pictures as pictures; anything else opens outside.
    constexpr qint64 PreviewLimit = 2 * 1024 * 1024;
    const QListWidgetItem *item = m_files->currentItem();
    m_preview->clear();
    m_previews->setCurrentWidget(m_preview);
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    // Tried first for every entry: the image is null for whatever Qt cannot decode, folders
    // included, and those go on to the text path.
    const QImage image(path);
    if (!image.isNull()) {
        m_picture->setPixmap(QPixmap::fromImage(image));
        m_previews->setCurrentIndex(1);
        return;
    }
    QFile file(path);
    // Folders are in the list too, hence the isFile() test. The placeholder is visible because the
    // preview was cleared above.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_preview->setPlaceholderText(tr("%1 cannot be shown here.").arg(item->text()));
        return;
    }
    // At most 2,097,152 bytes are read, so a longer file shows only its beginning.
    const QByteArray data = file.read(PreviewLimit);
    // A zero byte is taken as the mark of binary data; UTF-16 text usually holds some and is
    // turned away as well.
    if (data.contains('\0')) {
        m_preview->setPlaceholderText(tr("%1 is no text file.").arg(item->text()));
        return;
    }
    m_preview->setPlainText(QString::fromLocal8Bit(data));
}

void ProgramWindow::openSelected(bool inTarmelo)
{
    const QListWidgetItem *item = m_files->currentItem();
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    if (!inTarmelo) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            showProblem(tr("Cannot open the file"), tr("No program could open \"%1\".").arg(path));
        return;
    }
    const QString tarmelo = m_tree.tarmeloExecutable();
    // The started application is detached and outlives this window; only a failure to launch it is
    // noticed, not whether it could read the file.
    if (tarmelo.isEmpty() || !QProcess::startDetached(tarmelo, {path}))
        showProblem(tr("Cannot open the file"),
                    tr("Tarmelo could not be started to open \"%1\".").arg(path));
}

void ProgramWindow::showHelp()
{
    const QString page = m_tree.manualPage(m_program);
    // An empty path does not exist either, so it ends in the same message.
    if (!QFileInfo::exists(page)) {
        showProblem(tr("No manual page"),
                    tr("The tools package holds no manual page for %1.").arg(m_program));
        return;
    }
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("%1 manual").arg(m_program));
    auto *layout = new QVBoxLayout(dialog);
    auto *browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("manual"));
    // Pages of the manual open here, web addresses in the browser.
    browser->setOpenExternalLinks(true);
    // Loading by URL rather than as text gives relative links and images in the page a base to
    // resolve against.
    browser->setSource(QUrl::fromLocalFile(page));
    layout->addWidget(browser);
    dialog->resize(680, 720);
    // Not modal, so the manual can stay open while the form is filled in; each click on Help opens
    // another one.
    dialog->show();
}

} // namespace quarrow
