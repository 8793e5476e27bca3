#pragma once

#include "analysis/QMConnectedSequenceView.h"
#include "model/QMMoleculeType.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 60000);

// A sequence of the given residues and molecule type (which may be unknown).
QMSequencePtr makeSequence(const QString &name, const QByteArray &residues,
                           const QMMoleculeType &type);
QMSequencePtr dnaSequence(const QString &name, const QByteArray &residues);
QMSequencePtr proteinSequence(const QString &name, const QByteArray &residues);
QMSequenceArrayPtr arrayOf(const QList<QMSequencePtr> &sequences);

QByteArray readFileContents(const QString &path);

// A sequence view stand-in that records what a result window asks of it.
class RecordingSequenceView : public QMConnectedSequenceView
{
public:
    void selectResidues(QMRange range) override { selections.append(range); }
    void unselectAll() override { ++unselections; }

    QList<QMRange> selections;
    int unselections = 0;
};

// Makes a tools tree the current one ("Path.Quarrow" set by the user) until it goes; the
// other folders follow the registered defaults.
class ToolsTreeGuard
{
public:
    explicit ToolsTreeGuard(const QString &root);
    ~ToolsTreeGuard();
    ToolsTreeGuard(const ToolsTreeGuard &) = delete;
    ToolsTreeGuard &operator=(const ToolsTreeGuard &) = delete;
};

// A tools tree of empty folders in a temporary folder, made the current one; fake programs
// (shell scripts) are added per test.
class FakeToolsTree
{
public:
    FakeToolsTree();

    QString root() const { return m_dir.path(); }
    // Writes an executable shell script into emboss/bin; answers its path.
    QString addEMBOSSProgram(const QString &name, const QByteArray &body) const;
    QString addBLASTProgram(const QString &name, const QByteArray &body) const;
    // An embossversion that prints the version; a null version makes it fail.
    void setEMBOSSVersion(const QString &version) const;

private:
    QTemporaryDir m_dir;
    ToolsTreeGuard m_guard;
};
