#pragma once

#include "ToolsTree.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QTemporaryDir>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProcess;
class QPushButton;
class QStackedWidget;

namespace quarrow {

class AcdDefinition;
class ProgramForm;

// The window of one EMBOSS program: its form, Run and Help, the program's output as it
// comes and the files it wrote, each of which opens in Tarmelo or the desktop's program.
class ProgramWindow : public QMainWindow
{
    Q_OBJECT
public:
    ProgramWindow(const ToolsTree &tree, const AcdDefinition &definition,
                  QWidget *parent = nullptr);
    ~ProgramWindow() override;

    ProgramForm *form() const { return m_form; }
    QString outputFolder() const;
    void setOutputFolder(const QString &folder);
    // Checks the form and starts the program; false (with the problems shown) when it
    // does not start.
    bool run();
    bool isRunning() const;
    QString log() const;
    QStringList writtenFiles() const;
    // The text of the chosen file as the window shows it.
    QString previewText() const;
    void showHelp();

signals:
    void finished(int exitCode);

private:
    void appendLog(const QByteArray &data, bool error);
    void ended(int exitCode, bool crashed);
    QHash<QString, QDateTime> folderState() const;
    void openSelected(bool inTarmelo);
    void showPreview();
    void showProblem(const QString &title, const QString &text);

    ToolsTree m_tree;
    QString m_program;
    ProgramForm *m_form = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_stop = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QListWidget *m_files = nullptr;
    QStackedWidget *m_previews = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    QLabel *m_picture = nullptr;
    QPushButton *m_openInTarmelo = nullptr;
    QPushButton *m_open = nullptr;
    QLabel *m_status = nullptr;
    QProcess *m_process = nullptr;
    QTemporaryDir m_pasteFolder;
    QHash<QString, QDateTime> m_before;
};

} // namespace quarrow
