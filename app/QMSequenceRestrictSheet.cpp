/*
 * Runs the restriction search's parameter sheet for a sequence window: it loads the interface
 * once, shows the range to search, and on confirmation turns the widgets' contents into a
 * Parameters value. The sheet object is a child of the window controller, while its panel is a
 * child of the window. beginSheet() stores a callback and opens the panel; the buttons lead to
 * endRestrictSheet(), which calls it back with parameters(). Fields count residues from 1 with
 * both ends included, whereas QMRange holds a zero-based location and a length, so the conversions
 * in both directions have to stay in step.
 */
#include "app/QMSequenceRestrictSheet.h"

#include "app/QMAppController.h"
#include "editors/QMSequenceWindowController.h"
#include "platform/ActionDispatcher.h"
#include "platform/TextValue.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

#include <algorithm>

namespace {

int integerOf(const QLineEdit *field)
{
    return platform::TextValue::intValue(field->text());
}

} // namespace

QMSequenceRestrictSheet::QMSequenceRestrictSheet(QMSequenceWindowController &controller)
    : QObject(&controller), m_controller(controller)
{
    // forWindowController() finds an existing sheet by this object name, so the two strings must
    // match or a second sheet would be made.
    setObjectName(QStringLiteral("SequenceRestrict"));
    addAction(QStringLiteral("endRestrictSheet:"),
              [this](QObject *sender) { endRestrictSheet(sender); });
    addAction(QStringLiteral("showHelp:"), [](QObject *) {
        if (QMAppController *app = QMAppController::sharedAppController())
            app->showHelpForEMBOSSCommand(QStringLiteral("restrict"));
    });
}

QMSequenceRestrictSheet *
QMSequenceRestrictSheet::forWindowController(QMSequenceWindowController &controller)
{
    if (auto *sheet = controller.findChild<QMSequenceRestrictSheet *>(
            QStringLiteral("SequenceRestrict"), Qt::FindDirectChildrenOnly))
        return sheet;
    auto *sheet = new QMSequenceRestrictSheet(controller);
    if (!sheet->load()) {
        delete sheet;
        return nullptr;
    }
    return sheet;
}

bool QMSequenceRestrictSheet::load()
{
    QList<QObject *> objects;
    if (!QMAppController::loadNibNamed(QStringLiteral("SequenceRestrict"), this, &objects))
        return false;
    // The load counts only if it yields exactly one top-level object and that is the bound panel;
    // otherwise whatever was created is deleted here, as nothing owns it yet.
    if (objects != QList<QObject *>{m_restrictPanel.data()}) {
        qDeleteAll(objects);
        return false;
    }
    // The sheet belongs to the window and goes with it.
    m_restrictPanel->setParent(m_controller.window(), m_restrictPanel->windowFlags() | Qt::Sheet);
    m_restrictPanel->setWindowModality(Qt::WindowModal);
    return true;
}

void QMSequenceRestrictSheet::connectOutlets(platform::OutletBinder &outlets)
{
    QDialog *panel = nullptr;
    QLineEdit *fields[6] = {};
    QCheckBox *buttons[4] = {};
    outlets.bind(panel, QStringLiteral("restrictPanel"));
    const char *fieldNames[] = {"restrictMinSiteLengthField", "restrictEnzymesField",
                                "restrictMinCutsPerREField",  "restrictMaxCutsPerREField",
                                "restrictRangeStartField",    "restrictRangeEndField"};
    // Position links the names to the members: entry i of each name array fills slot i, which the
    // assignments below copy out by number. A name inserted or moved needs the same change there.
    for (int i = 0; i < 6; ++i)
        outlets.bind(fields[i], QString::fromLatin1(fieldNames[i]));
    const char *buttonNames[] = {"restrictAllowBluntEndButton", "restrictAllowStickyEndButton",
                                 "restrictAllowAmbiguousMatchesButton",
                                 "restrictAllowNoSupplierButton"};
    for (int i = 0; i < 4; ++i)
        outlets.bind(buttons[i], QString::fromLatin1(buttonNames[i]));
    m_restrictPanel = panel;
    m_restrictMinSiteLengthField = fields[0];
    m_restrictEnzymesField = fields[1];
    m_restrictMinCutsPerREField = fields[2];
    m_restrictMaxCutsPerREField = fields[3];
    m_restrictRangeStartField = fields[4];
    m_restrictRangeEndField = fields[5];
    m_restrictAllowBluntEndButton = buttons[0];
    m_restrictAllowStickyEndButton = buttons[1];
    m_restrictAllowAmbiguousMatchesButton = buttons[2];
    m_restrictAllowNoSupplierButton = buttons[3];
}

void QMSequenceRestrictSheet::beginSheet(QMRange defaultRange, Confirmed confirmed)
{
    m_confirmed = std::move(confirmed);
    // For example, location 9 with length 5 shows 10 and 14. Widening to 64 bits first keeps the
    // sum from wrapping at 32 bits.
    m_restrictRangeStartField->setText(QString::number(quint64(defaultRange.location) + 1));
    m_restrictRangeEndField->setText(
        QString::number(quint64(defaultRange.location) + defaultRange.length));
    m_restrictPanel->open();
}

void QMSequenceRestrictSheet::endRestrictSheet(QObject *sender)
{
    m_restrictPanel->hide();
    // The member is emptied before the callback runs, so the callback may call beginSheet() again
    // without its new callback being wiped afterwards. Cancel drops the stored callback too.
    const Confirmed confirmed = std::exchange(m_confirmed, nullptr);
    if (platform::ActionDispatcher::tag(sender) == 1 && confirmed)
        confirmed(parameters());
}

QMRange QMSequenceRestrictSheet::rangeFromFields(const QString &start, const QString &end,
                                                 quint32 length)
{
    // Signed 64-bit values let an empty sequence give -1 here and let a typed 0 go below zero
    // before clamping, where unsigned numbers would wrap.
    const qint64 last = qint64(length) - 1;
    qint64 s = start.isEmpty() ? 0 : qint64(platform::TextValue::intValue(start)) - 1;
    qint64 e = end.isEmpty() ? last : qint64(platform::TextValue::intValue(end)) - 1;
    // The upper bound is raised to 0 for an empty sequence, because std::clamp requires that its
    // bounds are not reversed.
    s = std::clamp<qint64>(s, 0, std::max<qint64>(last, 0));
    e = std::clamp<qint64>(e, 0, std::max<qint64>(last, 0));
    // With length 100, a start of 10 and an end of 3 become 9 and 2, are swapped, and give
    // location 2 with length 8.
    if (s > e)
        std::swap(s, e);
    if (length == 0)
        return QMNotFoundRange;
    return {quint32(s), quint32(e - s + 1)};
}

QMSequenceRestrictSheet::Parameters QMSequenceRestrictSheet::parameters() const
{
    Parameters parameters;
    const QMSequencePtr sequence = m_controller.editedObject().as<QMSequence>();
    // Without a sequence the length is 0, so the range comes back as QMNotFoundRange whatever the
    // fields contain.
    parameters.range =
        rangeFromFields(m_restrictRangeStartField->text(), m_restrictRangeEndField->text(),
                        sequence ? sequence->length() : 0);
    parameters.minSiteLength = integerOf(m_restrictMinSiteLengthField);
    const QString enzymes = m_restrictEnzymesField->text();
    // Pieces as typed; an empty field means every enzyme.
    if (!enzymes.isEmpty())
        parameters.enzymeNames = enzymes.split(QLatin1Char(','));
    parameters.minCutsPerRE = integerOf(m_restrictMinCutsPerREField);
    parameters.maxCutsPerRE = integerOf(m_restrictMaxCutsPerREField);
    parameters.allowBlunt = m_restrictAllowBluntEndButton->isChecked();
    parameters.allowSticky = m_restrictAllowStickyEndButton->isChecked();
    parameters.allowAmbiguity = m_restrictAllowAmbiguousMatchesButton->isChecked();
    // The checkbox allows enzymes without a supplier, the opposite sense of onlyCommercial, hence
    // the negation.
    parameters.onlyCommercial = !m_restrictAllowNoSupplierButton->isChecked();
    return parameters;
}
