// The sequence window's commands that give sequences: reverse and complement (revseq),
// translation (transeq), back-translation (backtranseq) and the translations of the
// feature table.
#include "app/QMSequenceWindowAnalyses.h"

#include "app/QMSequenceCommandSheet.h"
#include "app/QMSequenceWindowAnalysesSupport.h"
#include "model/QMStringAdditions.h"
#include "editors/QMSequenceWindowController.h"
#include "model/QMFeature.h"
#include "model/QMFeatureQualifier.h"
#include "platform/Latin1.h"
#include "platform/UndoManager.h"
#include "tools/QMQuarrowController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace QMSequenceWindowAnalyses {

using namespace Support;

namespace {

// In place of the whole sequence the window keeps its name, molecule type (with its
// topology) and description and takes the new residues and features: the program's record
// is named after its accession, says "Reversed: " and is linear. In place of part of the
// sequence only those residues change.
void replaceInWindow(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                     const QMSequence &result)
{
    // The sequence is fetched again when the run has ended; with none in the window there is
    // nothing to replace.
    const QMSequencePtr shown = controller.sequence();
    if (!shown)
        return;
    const QByteArray residues = result.dataWithCharactersInRange({0, result.length()});
    // This is the range the program ran over, not the current selection, so the new residues land
    // where the old ones were read.
    const QMRange range = analyzer->sequenceRange();
    // A range that was not found counts as the whole sequence. With 500 residues, {0, 500} takes
    // this branch, while {100, 50} goes to the other one and changes 50 residues.
    if (range.isNotFound() || (range.location == 0 && range.length >= shown->length())) {
        // Working on a copy leaves the shown sequence untouched until the finished replacement is
        // handed over. Residues go in before the features, whose positions refer to the new
        // residues.
        const QMSequencePtr replacement = shown->copy();
        replacement->replaceCharactersInRange({0, replacement->length()}, residues);
        replacement->setFeatures(result.features());
        // False puts the replacement into this window; true, as used elsewhere in this file, opens
        // a new one.
        analysisGaveSequences(controller, {replacement}, false);
    } else {
        // Edits the shown sequence directly. The features of the result are not taken over,
        // because their positions count from the start of the part.
        shown->replaceCharactersInRange(range, residues);
    }
}

// Builds the final step shared by reverse, complement and both together. The strings are copied
// into the lambda, which is called after this function has returned.
Ended revSeqEnded(const QString &undoName, const QString &failureTitle,
                  const QString &failureMessage)
{
    return [=](QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer) {
        const QList<QMSequencePtr> sequences = resultSequences(analyzer);
        if (sequences.isEmpty()) {
            showFailure(controller, analyzer, failureTitle, failureMessage);
            return;
        }
        // The setup in performRevSeq stored this flag: true opens the result as a new document and
        // ends here, without an undo name since this window's sequence has not changed.
        if (analyzer->extraInfo().toBool()) {
            analysisGaveSequences(controller, sequences, true);
            return;
        }
        // The last sequence of the result is the one put into the window.
        replaceInWindow(controller, analyzer, *sequences.last());
        // Named after the change has been made, so that the name belongs to this edit; a window
        // may have no undo manager.
        if (platform::UndoManager *undo = controller.undoManager())
            undo->setActionName(undoName);
    };
}

// What differs between the three revseq commands. The strings are literals, which live as long as
// the program, so the struct can be copied freely into lambdas.
struct RevSeqCommand
{
    const char *action;
    const char *nibName;
    // The outlets' common beginning.
    const char *prefix;
    // The two flags are independent: reverse sets the first, complement the second, and
    // reverseAndComplement both.
    bool reverse;
    bool complement;
    // Also the start of the failure title, as in "Reverse failed".
    const char *undoName;
    const char *failureMessage;
};

// Turns one description into a full command. Setup decides where the result goes, and revSeqEnded
// acts on that decision once the program is done.
void performRevSeq(QMSequenceWindowController &controller, QObject *sender,
                   const RevSeqCommand &revSeq)
{
    const QString prefix = QString::fromLatin1(revSeq.prefix);
    // The prefix "reverse" gives "reverseOpenInNewWindowButton" here and "reverseRangeStartField"
    // in the command, so the outlets in each sheet must keep to this naming.
    const QString newWindowButton = prefix + QStringLiteral("OpenInNewWindowButton");
    Command command(QString::fromLatin1(revSeq.action), {QStringLiteral("revseq")},
                    QString::fromLatin1(revSeq.nibName), prefix);
    command.showStatus = false;
    // The description is captured by value because the callers pass a temporary that ends with
    // their call.
    command.setup = [revSeq, newWindowButton](QMSequenceAnalyzer &analyzer,
                                              const QMSequenceCommandSheet *sheet) {
        analyzer.setupRevSeqWithReverse(revSeq.reverse, revSeq.complement);
        // Immediately, a selection opens as a new document and the whole sequence is replaced.
        const QMSequencePtr sequence = analyzer.sequence();
        // With a sheet the button decides. Without one the lengths are compared: 50 of 500
        // residues open a new document, 500 of 500 replace the sequence.
        const bool newWindow = sheet ? sheet->isOn(newWindowButton)
                                     : analyzer.sequenceRange().length < sequence->length();
        // The analyzer carries the choice to the end of the run, when the sheet is no longer at
        // hand.
        analyzer.setExtraInfo(newWindow);
    };
    const QString undoName = QString::fromLatin1(revSeq.undoName);
    command.ended = revSeqEnded(undoName, undoName + QStringLiteral(" failed"),
                                QString::fromLatin1(revSeq.failureMessage));
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"revseq"}; };
    perform(controller, sender, command);
}

// Hands over the translations together in one call and opens them apart from the source, since a
// protein cannot take the place of the nucleotides it came from.
void translationEnded(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer)
{
    const QList<QMSequencePtr> sequences = resultSequences(analyzer);
    if (sequences.isEmpty()) {
        showFailure(controller, analyzer, QStringLiteral("Translation failed"),
                    QStringLiteral(
                        "The sequence could not be translated with the EMBOSS command transeq."));
        return;
    }
    analysisGaveSequences(controller, sequences, true);
}

void backTranslationEnded(QMSequenceWindowController &controller,
                          const QMSequenceAnalyzerPtr &analyzer)
{
    const QList<QMSequencePtr> sequences = resultSequences(analyzer);
    if (sequences.isEmpty()) {
        showFailure(controller, analyzer, QStringLiteral("Back translation failed"),
                    QStringLiteral("The sequence could not be back translated with the EMBOSS "
                                   "command backtranseq."));
        return;
    }
    for (const QMSequencePtr &sequence : sequences) {
        // Must come before the hand-over, so that the new document starts out with the right
        // molecule type and residues.
        prepareBackTranslatedSequence(*sequence);
        analysisGaveSequences(controller, {sequence}, true);
    }
}

// The two folders of the tools package's codon usage tables, which backtranseq finds by name.
QStringList codonFolders()
{
    // The order counts: selectBacktranslateFile opens in the first of these that exists.
    const QMQuarrowController &tools = QMQuarrowController::sharedInstance();
    return {QDir(tools.pathToEMBOSSData()).filePath(QStringLiteral("CODONS")),
            QDir(tools.pathToEMBOSS()).filePath(QStringLiteral("share/data/CODONS"))};
}

// Lets the user pick a codon usage table and writes it to the field in one of two forms: a bare
// file name for a table in the program's own folders, a path for one elsewhere.
void selectBacktranslateFile(QMSequenceCommandSheet &sheet)
{
    QLineEdit *field = sheet.field(QStringLiteral("backTranslateCodonUsageFileField"));
    if (!field)
        return;
    const QString current = QMStringAdditions::stringByExpandingTildeInPath(field->text());
    const QFileInfo currentFile(current);
    const QStringList folders = codonFolders();
    QString start;
    // Only text with a slash is taken as a path. A bare name such as "Ehum.cut" would otherwise be
    // looked for in the working directory, so it leads to the table folders instead.
    if (current.contains(QLatin1Char('/')) && currentFile.exists()) {
        start = currentFile.absolutePath();
    } else {
        // If neither folder exists, start stays empty and the panel uses its own folder.
        for (const QString &folder : folders) {
            if (QFileInfo(folder).isDir()) {
                start = folder;
                break;
            }
        }
    }
    beginOpenPanel(
        sheet, start, currentFile.fileName(), QStringLiteral("Codon usage tables (*.cut)"), field,
        [field, folders](const QString &chosen) {
            // The program finds the tables of its own folders by name.
            const QString path = QFileInfo(chosen).canonicalFilePath();
            // Both sides are compared in canonical form, so links and ".." in a path do not hide
            // that the file lies in one of the folders.
            for (const QString &folder : folders) {
                const QString canonical = QFileInfo(folder).canonicalFilePath();
                // A missing folder has an empty canonical path, and adding the slash would make
                // "/", which begins every absolute path. The slash itself keeps a sibling such as
                // "CODONS2" from matching "CODONS".
                if (!canonical.isEmpty() && path.startsWith(canonical + QLatin1Char('/'))) {
                    field->setText(QFileInfo(path).fileName());
                    return;
                }
            }
            // Any other file keeps its path, shortened with "~"; the setup in backTranslate
            // expands it again before the run.
            field->setText(QMStringAdditions::stringByAbbreviatingWithTildeInPath(chosen));
        });
}

} // namespace

// Reverses the order of the residues without complementing them: the flags are true and false.
void reverse(QMSequenceWindowController &controller, QObject *sender)
{
    performRevSeq(controller, sender,
                  {"sequenceReverse:", "SequenceReverse", "reverse", true, false, "Reverse",
                   "The sequence could not be reversed with the EMBOSS command revseq."});
}

// Complements the residues and keeps their order, so the flags are the other way round from
// reverse.
void complement(QMSequenceWindowController &controller, QObject *sender)
{
    performRevSeq(controller, sender,
                  {"sequenceComplement:", "SequenceComplement", "complement", false, true,
                   "Complement",
                   "Could not get the complement of the sequence with the EMBOSS command revseq."});
}

// Sets both flags, giving the opposite strand read in its own direction in one run.
void reverseAndComplement(QMSequenceWindowController &controller, QObject *sender)
{
    performRevSeq(controller, sender,
                  {"sequenceReverseAndComplement:", "SequenceReverseAndComplement",
                   "reverseAndComplement", true, true, "Reverse & Complement",
                   "Could not get the reverse complement of the sequence with the EMBOSS "
                   "command revseq."});
}

void translate(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequenceTranslate:"), {QStringLiteral("transeq")},
                    QStringLiteral("SequenceTranslate"), QStringLiteral("translate"));
    command.showStatus = false;
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        if (!sheet) {
            // Without a sheet the first forward frame is translated, with genetic code 0.
            analyzer.setupTranSeqWithFrame(QStringLiteral("1"), 0);
            return;
        }
        // Tags 4 and -4 stand for the groups "F" and "R", the three forward and the three reverse
        // frames in transeq. Other tags become the frame's number, so 2 gives "2" and -1 gives
        // "-1".
        const int region = sheet->selectedTag(QStringLiteral("translateRegionPopUpButton"));
        const QString frame = region == 4    ? QStringLiteral("F")
                              : region == -4 ? QStringLiteral("R")
                                             : QString::number(region);
        analyzer.setupTranSeqWithFrame(
            frame, sheet->selectedTag(QStringLiteral("translateGeneticCodePopUpButton")));
    };
    command.ended = translationEnded;
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"transeq"}; };
    perform(controller, sender, command);
}

// Its sheet has one action of its own, the table chooser, which is why it sets prepareSheet where
// translate does not.
void backTranslate(QMSequenceWindowController &controller, QObject *sender)
{
    Command command(QStringLiteral("sequenceBackTranslate:"), {QStringLiteral("backtranseq")},
                    QStringLiteral("SequenceBackTranslate"), QStringLiteral("backTranslate"));
    command.showStatus = false;
    command.setup = [](QMSequenceAnalyzer &analyzer, const QMSequenceCommandSheet *sheet) {
        // Expanding leaves a bare table name as it is, so the field may hold a name or a path. The
        // built-in "Ehum.cut" is such a bare name.
        analyzer.setupBackTranSeqWithCodonUsageFile(
            sheet ? QMStringAdditions::stringByExpandingTildeInPath(
                        sheet->text(QStringLiteral("backTranslateCodonUsageFileField")))
                  : QStringLiteral("Ehum.cut"));
    };
    command.ended = backTranslationEnded;
    command.helpPages = [](const QMSequenceCommandSheet &) { return QStringList{"backtranseq"}; };
    command.prepareSheet = [](QMSequenceWindowController &, QMSequenceCommandSheet &sheet) {
        // Guards the stored action as in the primer sheet: it does nothing once the sheet is gone.
        QPointer<QMSequenceCommandSheet> target(&sheet);
        sheet.addSheetAction(QStringLiteral("selectBacktranslateFile:"), [target](QObject *) {
            if (target)
                selectBacktranslateFile(*target);
        });
    };
    perform(controller, sender, command);
}

// Runs no program, so it bypasses perform and does the needed checks itself; the proteins are read
// from the features already in the sequence.
void translationFromFeatureTable(QMSequenceWindowController &controller, QObject *)
{
    const QMSequencePtr sequence = controller.sequence();
    // The sequence is tested first, so the molecule type check is not reached without one. That
    // check beeps on refusal, hence no message here.
    if (!sequence ||
        !acceptsMoleculeType(controller, QStringLiteral("sequenceTranslationFromFeatureTable:")))
        return;
    const QList<QMSequencePtr> translations = translationsInFeatureTable(*sequence);
    if (translations.isEmpty()) {
        // There was no run, so no analyzer can be passed.
        showFailure(
            controller, nullptr, QStringLiteral("Couldn't extract translation"),
            QStringLiteral("The feature table in the sequence %1 contains no CDS features with "
                           "translations.")
                .arg(sequence->name()));
        return;
    }
    analysisGaveSequences(controller, translations, true);
}

// Changes the sequence in place: it marks it as back-translated DNA and turns each "END" in the
// residues into the stop codon TGA.
void prepareBackTranslatedSequence(QMSequence &sequence)
{
    sequence.setMoleculeType(
        sequence.moleculeType().moleculeTypeWithString(QStringLiteral("back translated DNA")));
    // Latin-1 maps one byte to one character, so decoding and encoding again leaves the other
    // residues unchanged.
    const QString residues =
        platform::Latin1::decode(sequence.dataWithCharactersInRange({0, sequence.length()}));
    // Without an "END" the residues are not written back at all.
    if (!residues.contains(QLatin1String("END"), Qt::CaseInsensitive))
        return;
    QString replaced = residues;
    // Both words have three letters, so the length and all positions stay the same: "ATGend"
    // becomes "ATGTGA".
    replaced.replace(QLatin1String("END"), QLatin1String("TGA"), Qt::CaseInsensitive);
    sequence.replaceCharactersInRange({0, sequence.length()}, platform::Latin1::encode(replaced));
}

// Builds one protein per usable CDS, in the order of the feature table. An empty list means there
// was none, which the caller reports as a failure.
QList<QMSequencePtr> translationsInFeatureTable(const QMSequence &sequence)
{
    QList<QMSequencePtr> translations;
    for (const QMFeaturePtr &feature : sequence.features()) {
        const QMFeatureQualifierPtr translation =
            feature->firstQualifierWithName(QStringLiteral("translation"));
        // A CDS without a translation is passed over, as is a translation under another key; the
        // key must match "CDS" exactly.
        if (feature->key() != u"CDS" || !translation)
            continue;
        auto protein = std::make_shared<QMSequence>();
        protein->insertData(platform::Latin1::encode(translation->textValue()), 0);
        protein->setMoleculeType(QMMoleculeType().proteinMoleculeType());
        // The name and the description are optional: a feature lacking protein_id or product still
        // gives a protein, which then keeps its default for that value.
        if (const auto id = feature->firstQualifierWithName(QStringLiteral("protein_id")))
            protein->setName(id->textValue());
        if (const auto product = feature->firstQualifierWithName(QStringLiteral("product")))
            protein->setDescriptiveInformation(product->textValue());
        translations.append(protein);
    }
    return translations;
}

} // namespace QMSequenceWindowAnalyses
