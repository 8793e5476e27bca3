#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;

// A parameter sheet of a window's command, whatever the window: its interface file is loaded
// once with this object as owner, the named outlets are found (a missing one fails the load;
// the panel is the first), the confirming button (tag 1) and Cancel send the end action, Help
// sends "showHelp:", and the controls' values are read as the user typed them.
//
// Pop-up items carry their tags in the pop-up's "itemTags" property (integers separated by
// blanks), in item order; the radio cells of a matrix carry theirs in "tag".
class QMParameterSheet : public QObject, public platform::InterfaceOwner, public platform::Responder
{
    Q_OBJECT

public:
    using EndHandler = std::function<void(int tag)>;
    // The names of the help pages the Help button opens; none beeps.
    using HelpPages = std::function<QStringList()>;
    // Asked before a confirming end: false keeps the sheet up (the check tells the user why).
    using ConfirmCheck = std::function<bool()>;

    QMParameterSheet(const QString &nibName, const QStringList &outletNames,
                     const QString &endAction, QObject *parent = nullptr);
    ~QMParameterSheet() override;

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
    QString text(const QString &fieldName) const;
    int integerValue(const QString &fieldName) const;
    float floatValue(const QString &fieldName) const;
    bool isOn(const QString &buttonName) const;
    // The tag of the selected item of a pop-up, or of the checked cell of a matrix; 0 for none.
    int selectedTag(const QString &name) const;

    // The leading number of a text, 0 when it begins with none: "12.5 nM" is 12.5.
    static double numericValue(const QString &text);
    static int selectedItemTag(const QComboBox *popUp);
    static std::optional<int> selectedCellTag(const QObject *matrix);
    static void selectCellWithTag(QObject *matrix, int tag);
    // The manual pages of the programs; a beep without one.
    static void showHelpPages(const QStringList &programs);
    // Loads the interface file with the owner, whose outlets bind the panel; false (the file's
    // objects gone) unless the panel is its only top-level object.
    static bool loadPanel(const QString &nibName, platform::InterfaceOwner *owner,
                          const QPointer<QDialog> &panel);
    // Document-modal on the window; application-modal without one.
    static void presentPanel(QDialog *panel, QWidget *window);

    void setHelpPages(HelpPages pages) { m_helpPages = std::move(pages); }
    void setConfirmCheck(ConfirmCheck check) { m_confirmCheck = std::move(check); }
    // An action of a control of the sheet other than its end and help actions.
    void addSheetAction(const QString &action, ActionHandler handler);

    // Shows the sheet on the window; the handler gets the ending button's tag (0 when the
    // window manager or Escape closed it).
    void beginSheet(QWidget *window, EndHandler ended);
    // What the buttons do: the sheet goes, the handler runs.
    void endSheet(QObject *sender);

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

protected:
    const QHash<QString, QPointer<QObject>> &outlets() const { return m_outlets; }
    // After the file is loaded, and before the handler of a confirming end.
    virtual void sheetLoaded() {}
    virtual void sheetConfirmed() {}

private:
    void end(int tag);
    void showHelp();

    QString m_nibName;
    QStringList m_outletNames;
    QPointer<QDialog> m_panel;
    QHash<QString, QPointer<QObject>> m_outlets;
    EndHandler m_ended;
    HelpPages m_helpPages;
    ConfirmCheck m_confirmCheck;
};
