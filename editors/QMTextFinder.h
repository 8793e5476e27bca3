#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/Responder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMTextFinderClient;

// The find panel's action codes: the tags of its buttons and of the find menu items.
enum QMFindPanelAction : int
{
    QMFindPanelActionShowFindPanel = 1,
    QMFindPanelActionNext = 2,
    QMFindPanelActionPrevious = 3,
    QMFindPanelActionReplaceAll = 4,
    QMFindPanelActionReplace = 5,
    QMFindPanelActionReplaceAndFind = 6,
    QMFindPanelActionSetFindString = 7,
    QMFindPanelActionReplaceAllInSelection = 8,
};

// Bits of the panel's options word.
enum QMFindPanelOption : int
{
    QMFindPanelOptionWrapAround = 1,
    QMFindPanelOptionSelectionScope = 2,
    QMFindPanelOptionWholeScope = 4,
};

// The application's one find-and-replace panel (interface file "FindPanel"). It works on the
// first responder of the main window when that is a find client: the main window keeps its
// focus widget while the panel itself is active, so the panel's buttons reach the view the
// user was in. Views send their find menu items here with themselves as the client.
//
// Linux has no find pasteboard shared between applications: the find string is the
// application's own, and is offered to the X selection where there is one.
class QMTextFinder : public QObject, public platform::InterfaceOwner, public platform::Responder
{
    Q_OBJECT

public:
    static QMTextFinder &sharedTextFinder();
    ~QMTextFinder() override;

    // The main window's first responder when it is a find client; none otherwise.
    QMTextFinderClient *objectToSearchIn() const;

    // The find string may have changed elsewhere; shown at once when the panel is visible.
    void appDidActivate();
    // True when the panel is loaded (now or before).
    bool loadUI();
    QDialog *findPanel(bool load);
    void orderFrontFindPanel(QObject *sender);
    int optionsFromPanel() const;

    void updateFindString();
    QString findString() const { return m_findString; }
    void setFindString(const QString &string, bool writeToPasteboard, bool updateUI);
    void getFindStringFromUI();
    bool loadFindStringFromPasteboard();
    void loadFindStringToPasteboard();
    void takeFindStringFrom(QMTextFinderClient *client);
    // None without a panel.
    QString replaceString() const;
    // The panel's status line; empty after a success.
    QString statusText() const;

    void performFindPanelAction(QObject *sender);
    void findNextAndOrderFindPanelOut(QObject *sender);
    void performFindPanelActionForClient(int code, QMTextFinderClient *client);
    bool validateFindPanelActionForClient(int code, const QMTextFinderClient *client) const;

    bool findInClient(QMTextFinderClient *client, bool forward);
    bool replaceInClient(QMTextFinderClient *client);
    bool replaceAndFindInClient(QMTextFinderClient *client);
    qint64 replaceAllInClient(QMTextFinderClient *client, bool selectionOnly);

    // How a failure is signalled; the default beeps.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

private:
    QMTextFinder();
    void awakeFromNib();
    void setStatus(const QString &status);
    void fail(const QString &status);
    bool isPanelVisible() const;

    QPointer<QDialog> m_findPanel;
    QPointer<QLineEdit> m_findTextField;
    QPointer<QLineEdit> m_replaceTextField;
    QPointer<QLabel> m_statusField;
    QPointer<QAbstractButton> m_replaceAllButton;
    QPointer<QAbstractButton> m_replaceButon;
    QPointer<QAbstractButton> m_findNextButton;
    QPointer<QAbstractButton> m_findPreviousButton;
    QPointer<QAbstractButton> m_replaceAndFindButton;
    QPointer<QAbstractButton> m_wrapAroundButton;
    QPointer<QComboBox> m_scopePopUp;
    QString m_findString;
    bool m_findStringChangedInUI = false;
    bool m_findStringNeedsToBeRefreshedFromPB = true;
    // The application-wide find pasteboard; none until a string was written.
    std::optional<QString> m_pasteboard;
    std::function<void()> m_beep;
};
