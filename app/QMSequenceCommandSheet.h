#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/QMRange.h"
#include "platform/Responder.h"

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QComboBox;

class QLineEdit;

// One parameter sheet of a sequence window command. Its interface file is loaded at first use
// and kept for the window's life; its outlets are found by name (a missing one fails the
// load). The confirming button (tag 1) and Cancel send the sheet's end action; Help sends
// "showHelp:". The values the user confirmed are kept in the user defaults under
// "<file>.<outlet>", so that the next window's sheet starts from them; the range fields are
// preset at every opening instead.
//
// Pop-up items carry their tags in the pop-up's "itemTags" property (integers separated by
// blanks), in item order; the radio cells of a matrix carry theirs in "tag".
class QMSequenceCommandSheet : public QObject,
                               public platform::InterfaceOwner,
                               public platform::Responder
{
    Q_OBJECT

public:
    using EndHandler = std::function<void(int tag)>;
    // The names of the help pages the Help button opens; none beeps.
    using HelpPages = std::function<QStringList()>;

    // The window's sheet of that file, loaded at first use; none when it cannot be loaded
    // (after the missing-resource alert).
    static QMSequenceCommandSheet *forOwner(QObject &windowController, const QString &nibName);

    // The outlets of each known sheet and the end action its buttons send.
    static QStringList outletNames(const QString &nibName);
    static QString endActionName(const QString &nibName);
    static QStringList knownNibNames();

    explicit QMSequenceCommandSheet(const QString &nibName, QObject *parent = nullptr);
    ~QMSequenceCommandSheet() override;

    bool load();
    QString nibName() const { return m_nibName; }
    QDialog *panel() const { return m_panel; }
    bool isShown() const;

    template <typename T> T *outlet(const QString &name) const
    {
        return qobject_cast<T *>(m_outlets.value(name).data());
    }
    QLineEdit *field(const QString &name) const;
    QAbstractButton *button(const QString &name) const;
    QComboBox *popUp(const QString &name) const;
    // The leading number of a text, 0 when it begins with none: "12.5 nM" is 12.5.
    static double numericValue(const QString &text);
    // The field's text as a number.
    int integerValue(const QString &fieldName) const;
    float floatValue(const QString &fieldName) const;
    QString text(const QString &fieldName) const;
    bool isOn(const QString &buttonName) const;
    // The tag of the selected item of a pop-up, or of the checked cell of a matrix.
    int selectedTag(const QString &name) const;
    static int selectedItemTag(const QComboBox *popUp);

    // Start field location + 1, end field location + length.
    void presetRange(const QString &startField, const QString &endField, QMRange range);

    void setHelpPages(HelpPages pages) { m_helpPages = std::move(pages); }
    // An action of a control of the sheet other than its end and help actions.
    void addSheetAction(const QString &action, ActionHandler handler);

    // Shows the sheet document-modal on the window; the handler gets the ending button's tag.
    void beginSheet(QWidget *window, EndHandler ended);
    // What the buttons do: the sheet goes, confirmed values are kept, the handler runs.
    void endSheet(QObject *sender);

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

private:
    QString defaultsKey(const QString &outlet) const;
    bool persists(const QString &outlet) const;
    void restoreValues();
    void storeValues() const;
    void showHelp();

    QString m_nibName;
    QPointer<QDialog> m_panel;
    QHash<QString, QPointer<QObject>> m_outlets;
    EndHandler m_ended;
    HelpPages m_helpPages;
};
