#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QTreeWidget;

namespace quarrow {

// The EMBOSS programs by group, as wossname lists them, with a search over names and
// descriptions; choosing a program asks for its form.
class LauncherWindow : public QWidget
{
    Q_OBJECT
public:
    struct Program
    {
        QString name;
        QString description;
    };
    struct Group
    {
        QString title; // "Alignment: Consensus"
        QList<Program> programs;
    };
    // The groups of "wossname -auto -gui -colon": a heading line in capitals per group,
    // then a line per program (its name, then its description).
    static QList<Group> groupsFromWossname(const QString &text);

    explicit LauncherWindow(const QList<Group> &groups, QWidget *parent = nullptr);

    void setSearchText(const QString &text);
    // The names of the programs the search leaves shown, in order, each once.
    QStringList shownPrograms() const;
    // The programs shown under a group.
    QStringList shownPrograms(const QString &groupTitle) const;

signals:
    void programChosen(const QString &name);

private:
    void filter(const QString &text);
    void openCurrent();

    QLineEdit *m_search = nullptr;
    QTreeWidget *m_tree = nullptr;
};

} // namespace quarrow
