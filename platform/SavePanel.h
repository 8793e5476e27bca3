#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform {

// What a save panel asks and answers: the folder, the proposed name, the label of the name
// field, the extensions the chosen name may have, an accessory view under the panel and,
// once the user chose, the path. The panel shows through a runner: a file dialog as a sheet
// on the window by default; tests install one that answers at once.
class SavePanel : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(bool accepted)>;
    // Shows the panel and calls done with whether the user chose a path (set with setPath).
    using Runner = std::function<void(SavePanel &panel, QWidget *window, Completion done)>;

    SavePanel() = default;

    QString directory() const { return m_directory; }
    void setDirectory(const QString &directory) { m_directory = directory; }
    QString nameFieldStringValue() const { return m_name; }
    void setNameFieldStringValue(const QString &name) { m_name = name; }
    // Null for the panel's own label.
    QString nameFieldLabel() const { return m_nameFieldLabel; }
    void setNameFieldLabel(const QString &label) { m_nameFieldLabel = label; }
    // Without a dot; empty allows any name.
    QStringList allowedFileTypes() const { return m_allowedFileTypes; }
    void setAllowedFileTypes(const QStringList &types);
    // Not owned: the owner takes it back when the panel has run.
    QWidget *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget *view) { m_accessoryView = view; }

    // The chosen path; with allowed types, a name without one of them gets the first.
    QString path() const { return m_path; }
    void setPath(const QString &path);

    // The panel as a sheet on the window (application-modal without one).
    void beginSheet(QWidget *window, Completion done);

    static void setRunner(Runner runner);
    static Runner defaultRunner();

signals:
    void allowedFileTypesChanged();

private:
    QString m_directory;
    QString m_name;
    QString m_nameFieldLabel;
    QStringList m_allowedFileTypes;
    QPointer<QWidget> m_accessoryView;
    QString m_path;
};

} // namespace platform
