/*
 * Shows the EMBOSS programs as a two-level tree, headings over programs, and emits programChosen
 * when one is picked. groupsFromWossname() parses the listing into the groups the constructor
 * needs. After that the tree itself holds the state: filter() hides items and makes the first one
 * left current, openCurrent() opens the current one, and shownPrograms() reads the hidden flags
 * back. A program is told from a heading by its having a parent item.
 */
#include "LauncherWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarrow {

namespace {

// "ALIGNMENT:DOT PLOTS" → "Alignment: Dot plots"
QString groupTitle(const QString &heading)
{
    QStringList levels = heading.split(QLatin1Char(':'));
    for (QString &level : levels) {
        level = level.trimmed().toLower();
        // An empty level, as in "A::B", has no first letter to raise.
        if (!level.isEmpty())
            level[0] = level.at(0).toUpper();
    }
    return levels.join(QStringLiteral(": "));
}

} // namespace

QList<LauncherWindow::Group> LauncherWindow::groupsFromWossname(const QString &text)
{
    QList<Group> groups;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // A heading is a line that upper-casing leaves unchanged: "DISPLAY" is one, "water Local
        // alignment" is not. The letter test keeps out lines that start with a digit or a sign.
        if (line == line.toUpper() && line.at(0).isLetter()) {
            groups.append({groupTitle(line), {}});
            continue;
        }
        // Lines before the first heading have no group to join and are dropped.
        if (groups.isEmpty())
            continue;
        // "water Local alignment" splits at its first space into "water" and "Local alignment"; a
        // lone name gets an empty description.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        groups.last().programs.append({space < 0 ? line : line.left(space),
                                       space < 0 ? QString() : line.mid(space + 1).trimmed()});
    }
    return groups;
}

LauncherWindow::LauncherWindow(const QList<Group> &groups, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("EMBOSS Programs"));
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Search programs by name or description"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &LauncherWindow::filter);
    layout->addWidget(m_search);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("programs"));
    m_tree->setHeaderLabels({tr("Program"), tr("Description")});
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    for (const Group &group : groups) {
        auto *heading = new QTreeWidgetItem(m_tree, {group.title});
        heading->setFirstColumnSpanned(true);
        // Without the selectable flag a heading cannot be selected like a program.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const Program &program : group.programs) {
            auto *item = new QTreeWidgetItem(heading, {program.name, program.description});
            item->setToolTip(1, program.description);
        }
    }
    m_tree->expandAll();
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item->parent())
            emit programChosen(item->text(0));
    });
    layout->addWidget(m_tree, 1);

    auto *open = new QPushButton(tr("Open"));
    open->setDefault(true);
    connect(open, &QPushButton::clicked, this, &LauncherWindow::openCurrent);
    // Return in the search opens the first program found.
    connect(m_search, &QLineEdit::returnPressed, this, &LauncherWindow::openCurrent);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Double-click a program to open its form.")), 1);
    row->addWidget(open);
    layout->addLayout(row);
    resize(720, 640);
}

void LauncherWindow::openCurrent()
{
    // The current item may be missing, a heading, or a program that a search with no match has
    // left hidden; none of these is opened.
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (item && item->parent() && !item->isHidden())
        emit programChosen(item->text(0));
}

void LauncherWindow::setSearchText(const QString &text)
{
    // A changed text emits textChanged, which runs filter().
    m_search->setText(text);
}

void LauncherWindow::filter(const QString &text)
{
    const QString wanted = text.trimmed();
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_tree->topLevelItem(g);
        // A search that matches the heading shows the whole group, whatever its programs are
        // called.
        const bool groupMatches =
            !wanted.isEmpty() && group->text(0).contains(wanted, Qt::CaseInsensitive);
        int shown = 0;
        for (int p = 0; p < group->childCount(); ++p) {
            QTreeWidgetItem *item = group->child(p);
            const bool matches = wanted.isEmpty() || groupMatches ||
                                 item->text(0).contains(wanted, Qt::CaseInsensitive) ||
                                 item->text(1).contains(wanted, Qt::CaseInsensitive);
            item->setHidden(!matches);
            shown += matches ? 1 : 0;
        }
        group->setHidden(shown == 0);
    }
    // The first program left shown is the one Open takes.
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_tree->topLevelItem(g);
        for (int p = 0; !group->isHidden() && p < group->childCount(); ++p) {
            if (!group->child(p)->isHidden()) {
                // Moving the current item also lets Return open the first match. When nothing
                // matches, the loops end without touching it.
                m_tree->setCurrentItem(group->child(p));
                return;
            }
        }
    }
}

QStringList LauncherWindow::shownPrograms() const
{
    QStringList names;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        // A program can stand under several headings, so repeated names are left out.
        for (const QString &name : shownPrograms(m_tree->topLevelItem(g)->text(0))) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QStringList LauncherWindow::shownPrograms(const QString &groupTitle) const
{
    QStringList names;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_tree->topLevelItem(g);
        // Groups are told apart by title, so programs of two groups with one title are gathered
        // together.
        if (group->text(0) != groupTitle || group->isHidden())
            continue;
        for (int p = 0; p < group->childCount(); ++p) {
            if (!group->child(p)->isHidden())
                names.append(group->child(p)->text(0));
        }
    }
    return names;
}

} // namespace quarrow
