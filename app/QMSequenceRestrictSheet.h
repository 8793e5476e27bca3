#pragma once

#include "platform/InterfaceOwner.h"
#include "platform/QMRange.h"
#include "platform/Responder.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMSequenceWindowController;

// The parameter sheet of the restriction-site search ("SequenceRestrict"): loaded at the
// first use in a sequence window and kept with it, so that its fields keep the values last
// entered; every opening presets the range fields. Its confirming button (tag 1) and Cancel
// send "endRestrictSheet:".
class QMSequenceRestrictSheet : public QObject,
                                public platform::InterfaceOwner,
                                public platform::Responder
{
    Q_OBJECT

public:
    struct Parameters
    {
        QMRange range;
        int minSiteLength = 4;
        // Empty: all enzymes.
        QStringList enzymeNames;
        int minCutsPerRE = 1;
        int maxCutsPerRE = 2000000000;
        bool allowBlunt = true;
        bool allowSticky = true;
        bool allowAmbiguity = true;
        bool onlyCommercial = false;
    };
    using Confirmed = std::function<void(const Parameters &parameters)>;

    // The window's sheet, loaded at first use; none when its interface file cannot be loaded.
    static QMSequenceRestrictSheet *forWindowController(QMSequenceWindowController &controller);

    // Shows the sheet on the window with the range in its fields (1-based, inclusive); a
    // confirmation hands over what the fields say.
    void beginSheet(QMRange defaultRange, Confirmed confirmed);
    void endRestrictSheet(QObject *sender);
    Parameters parameters() const;
    QDialog *panel() const { return m_restrictPanel; }

    // The residues the fields name in a sequence of the length: an empty start is the first
    // residue, an empty end the last, values are kept inside the sequence and put in order;
    // none for an empty sequence.
    static QMRange rangeFromFields(const QString &start, const QString &end, quint32 length);

    void connectOutlets(platform::OutletBinder &outlets) override;
    platform::Responder *interfaceActionTarget() override { return this; }

private:
    explicit QMSequenceRestrictSheet(QMSequenceWindowController &controller);
    bool load();

    QMSequenceWindowController &m_controller;
    Confirmed m_confirmed;
    QPointer<QDialog> m_restrictPanel;
    QPointer<QLineEdit> m_restrictMinSiteLengthField;
    QPointer<QLineEdit> m_restrictEnzymesField;
    QPointer<QLineEdit> m_restrictMinCutsPerREField;
    QPointer<QLineEdit> m_restrictMaxCutsPerREField;
    QPointer<QCheckBox> m_restrictAllowBluntEndButton;
    QPointer<QCheckBox> m_restrictAllowStickyEndButton;
    QPointer<QCheckBox> m_restrictAllowAmbiguousMatchesButton;
    QPointer<QCheckBox> m_restrictAllowNoSupplierButton;
    QPointer<QLineEdit> m_restrictRangeStartField;
    QPointer<QLineEdit> m_restrictRangeEndField;
};
