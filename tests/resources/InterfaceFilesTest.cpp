/*
 * Checks the interface files in the main bundle against the code that loads them. One test loads
 * each file with an owner as the application does, after registering the custom widget classes;
 * the other searches the files' text for listed actions that nothing defines. A file is either a
 * parameter sheet known to QMSequenceCommandSheet or needs an entry in owners(), so adding an
 * interface file means adding one of the two.
 */
#include "analysis/QMImageResultWindowController.h"
#include "analysis/QMMeltingTemperatureWindowController.h"
#include "analysis/QMMoleculeStructureWindowController.h"
#include "analysis/QMRestrictionSitesWindowController.h"
#include "analysis/QMTextResultWindowController.h"
#include "analysis/QMTraceWindowController.h"
#include "app/QMAppController.h"
#include "app/QMDocument.h"
#include "app/QMHelpWindowController.h"
#include "app/QMInterfaceClasses.h"
#include "app/QMPreferencesWindowController.h"
#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceSelector.h"
#include "databases/QMBLASTQueryWindowController.h"
#include "databases/QMDatabaseListWindowController.h"
#include "databases/QMDatabaseWindowController.h"
#include "databases/QMHomologyOutlineView.h"
#include "databases/QMMRSQueryWindowController.h"
#include "editors/QMAlignmentWindowController.h"
#include "editors/QMFeatureTableInspector.h"
#include "editors/QMOutlineInspector.h"
#include "editors/QMPropertiesInspector.h"
#include "editors/QMSequenceWindowController.h"
#include "editors/QMTextFinder.h"
#include "editors/QMViewSettingsInspector.h"
#include "model/QMSequence.h"
#include "platform/Bundle.h"
#include "platform/WidgetFactory.h"
#include "support/QtPrinters.h"
#include "support/RecordingAlertPresenter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// A document owns the save panel's accessory view.
class OwningDocument : public QMDocument
{
public:
    // This test opens no window for the document, so an empty class will do.
    WindowControllerClass windowControllerClass() const override { return {}; }
    std::type_index editedObjectClass() const override { return typeid(QMSequence); }
};

using OwnerMaker = std::function<std::unique_ptr<platform::InterfaceOwner>()>;

// Gives a function, not an object, so each owner is made only when its file's turn comes. It needs
// a default constructor; classes made through a factory or with an argument have their own lambda
// in the table.
template <typename T> OwnerMaker owner()
{
    return [] { return std::make_unique<T>(); };
}

// The owner each interface file is loaded with in the application. A file without an entry
// fails the test until its owner is added here; an empty maker loads the file without one
// (its controller loads it itself).
const std::map<QString, OwnerMaker> &owners()
{
    // Built once, at the first call. The key is the file name without its last suffix, so
    // Sequence.ui is found under "Sequence".
    static const std::map<QString, OwnerMaker> table{
        {QStringLiteral("Alignment"), owner<QMAlignmentWindowController>()},
        {QStringLiteral("AlignmentAlignGlobal"), {}},
        {QStringLiteral("AlignmentAlignLocal"), {}},
        {QStringLiteral("AlignmentAlignMulti"), {}},
        {QStringLiteral("AlignmentConsensus"), {}},
        {QStringLiteral("AlignmentPolydot"), {}},
        {QStringLiteral("AnalysisStatus"), {}},
        {QStringLiteral("BLASTMatchesTable"), {}},
        {QStringLiteral("BLASTQuery"),
         [] { return QMBLASTQueryWindowController::queryWindowController(); }},
        {QStringLiteral("Database"), owner<QMDatabaseWindowController>()},
        {QStringLiteral("DatabaseEntrySelect"), {}},
        {QStringLiteral("DatabaseList"),
         [] { return std::make_unique<QMDatabaseListWindowController>(nullptr); }},
        {QStringLiteral("DocTypeView"), owner<OwningDocument>()},
        {QStringLiteral("FindPanel"), {}},
        {QStringLiteral("HelpWindow"), owner<QMHelpWindowController>()},
        {QStringLiteral("ImageResults"), owner<QMImageResultWindowController>()},
        {QStringLiteral("InspectFeatureTable"), owner<QMFeatureTableInspector>()},
        {QStringLiteral("InspectOutline"), owner<QMOutlineInspector>()},
        {QStringLiteral("InspectProperties"), owner<QMPropertiesInspector>()},
        {QStringLiteral("InspectViewSettings"), owner<QMViewSettingsInspector>()},
        {QStringLiteral("MeltingTemperatures"), owner<QMMeltingTemperatureWindowController>()},
        {QStringLiteral("MRSQuery"),
         [] { return QMMRSQueryWindowController::queryWindowController(); }},
        {QStringLiteral("JobStatus"), {}},
        {QStringLiteral("MainMenu"), {}},
        {QStringLiteral("MoleculeStructure"), owner<QMMoleculeStructureWindowController>()},
        {QStringLiteral("PatternSearchTable"), {}},
        {QStringLiteral("Preferences"), owner<QMPreferencesWindowController>()},
        {QStringLiteral("RestrictionSites"), owner<QMRestrictionSitesWindowController>()},
        {QStringLiteral("Sequence"), owner<QMSequenceWindowController>()},
        {QStringLiteral("SequenceSelector"), owner<QMSequenceSelector>()},
        {QStringLiteral("TandemRepeatsTable"), {}},
        {QStringLiteral("TextResults"), owner<QMTextResultWindowController>()},
        {QStringLiteral("Trace"), owner<QMTraceWindowController>()},
    };
    return table;
}

// The custom widget classes a file names.
QStringList customClasses(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives an empty list, the same as one without custom widgets.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    QStringList classes;
    // The form's own name also stands in a class element, outside the customwidget ones. The flag
    // keeps it out of the list, as it names no widget class to register.
    bool inCustomWidget = false;
    // atEnd() is also true after a parse error, so a malformed file ends the loop with the classes
    // found so far. Reading the text of a class element moves the reader to that element's end,
    // and the loop goes on from there.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"customwidget")
            inCustomWidget = true;
        else if (reader.isEndElement() && reader.name() == u"customwidget")
            inCustomWidget = false;
        else if (inCustomWidget && reader.isStartElement() && reader.name() == u"class")
            classes.append(reader.readElementText());
    }
    return classes;
}

} // namespace

TEST(InterfaceFiles, EveryFileLoadsWithItsOwner)
{
    // The registrations come before the loop, because both the check of custom classes and the
    // loading depend on them. A window with new custom widgets needs its call here as well.
    QMSequenceWindowController::registerInterfaceClasses();
    QMAlignmentWindowController::registerInterfaceClasses();
    QMInterfaceClasses::registerInterfaceClasses();
    QMTraceWindowController::registerInterfaceClasses();
    QMMoleculeStructureWindowController::registerInterfaceClasses();
    QMResultWindowController::registerInterfaceClasses();
    QMHomologyOutlineView::registerInterfaceClasses();
    RecordingAlertPresenter alerts;
    const QDir folder(platform::Bundle::mainBundle().resourcePath() +
                      QStringLiteral("/interfaces"));
    const QStringList files = folder.entryList({QStringLiteral("*.ui")}, QDir::Files);
    // Without this, a wrong folder would let the loop run over nothing and the test pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(file.toStdString());
        // The sequence window's parameter sheets are owned by their sheet objects.
        if (QMSequenceCommandSheet::knownNibNames().contains(name)) {
            // A sheet object loads its own file and holds the panel, so these names need no entry
            // in the table and skip the rest of the loop.
            QMSequenceCommandSheet sheet(name);
            EXPECT_TRUE(sheet.load());
            EXPECT_TRUE(sheet.panel());
            continue;
        }
        const auto entry = owners().find(name);
        // A name that isn't in the table is a failure, while one with an empty maker is not.
        // ADD_FAILURE doesn't leave the test, so the files after this one are still checked.
        if (entry == owners().end()) {
            ADD_FAILURE() << "no owner class known for " << file.toStdString();
            continue;
        }
        // Qt would quietly make the base class of a class nobody registered.
        for (const QString &className : customClasses(folder.filePath(file)))
            EXPECT_TRUE(platform::WidgetFactory::isRegistered(className))
                << "unregistered class " << className.toStdString();
        // Calling an empty std::function throws, so it is tested first. The owner lives until the
        // end of this pass and so outlasts the loaded objects deleted below.
        std::unique_ptr<platform::InterfaceOwner> owner = entry->second ? entry->second() : nullptr;
        // A plain pointer, because the main menu and the find panel belong to shared objects that
        // this loop must not delete. Their makers are empty, so no second owner is made for them.
        platform::InterfaceOwner *loadingOwner = owner.get();
        if (name == u"MainMenu")
            loadingOwner = QMAppController::sharedAppController();
        if (name == u"FindPanel")
            loadingOwner = &QMTextFinder::sharedTextFinder();
        QList<QObject *> objects;
        EXPECT_TRUE(QMAppController::loadNibNamed(name, loadingOwner, &objects));
        // Each file must give exactly one top-level object. It is handed to the caller, who has to
        // delete it.
        EXPECT_EQ(objects.size(), 1);
        qDeleteAll(objects);
    }
    // An alert recorded during any of the loads fails the test, even if the load itself reported
    // success.
    EXPECT_TRUE(alerts.records.isEmpty());
}

// A menu or tool bar that lists an action no element defines loses the item without a word.
TEST(InterfaceFiles, EveryListedActionIsDefined)
{
    const QDir folder(platform::Bundle::mainBundle().resourcePath() +
                      QStringLiteral("/interfaces"));
    // The name is taken up to the next quote, so several entries on one line are matched one by
    // one.
    static const QRegularExpression listed(QStringLiteral("<addaction name=\"([^\"]+)\""));
    for (const QString &file : folder.entryList({QStringLiteral("*.ui")}, QDir::Files)) {
        QFile ui(folder.filePath(file));
        ASSERT_TRUE(ui.open(QIODevice::ReadOnly)) << file.toStdString();
        // The whole text is read first, since an action may be defined before or after the place
        // that lists it.
        const QString text = QString::fromUtf8(ui.readAll());
        for (const QRegularExpressionMatch &match : listed.globalMatch(text)) {
            const QString name = match.captured(1);
            // This is the format's word for a dividing line, which has no element of its own.
            if (name == u"separator")
                continue;
            // An action is looked for by its element, which may carry more attributes after the
            // name. The second search finds submenus, which are listed the same way but defined as
            // widgets. It asks for a closing bracket right after the name; a listing has a slash
            // there, so it can't count as its own definition.
            EXPECT_TRUE(text.contains(QStringLiteral("<action name=\"%1\"").arg(name)) ||
                        text.contains(QStringLiteral(" name=\"%1\">").arg(name)))
                << file.toStdString() << " lists " << name.toStdString();
        }
    }
}
