#pragma once

#include "app/QMParameterSheet.h"
#include "platform/QMRange.h"

#include <QObject>
#include <QString>
#include <QStringList>

// One parameter sheet of a sequence window command, kept for the window's life as a child of
// its controller. The values the user confirmed are kept in the user defaults under
// "<file>.<outlet>", so that the next window's sheet starts from them; the range fields, and
// the outlets the command fills at every opening, are preset instead.
class QMSequenceCommandSheet : public QMParameterSheet
{
    Q_OBJECT

public:
    // The window's sheet of that file, loaded at first use; none when it cannot be loaded
    // (after the missing-resource alert).
    static QMSequenceCommandSheet *forOwner(QObject &windowController, const QString &nibName);

    // The outlets of each known sheet and the end action its buttons send.
    static QStringList outletNames(const QString &nibName);
    static QString endActionName(const QString &nibName);
    static QStringList knownNibNames();

    explicit QMSequenceCommandSheet(const QString &nibName, QObject *parent = nullptr);

    // Start field location + 1, end field location + length.
    void presetRange(const QString &startField, const QString &endField, QMRange range);

protected:
    void sheetLoaded() override;
    void sheetConfirmed() override;

private:
    QString defaultsKey(const QString &outlet) const;
    bool persists(const QString &outlet) const;
};
