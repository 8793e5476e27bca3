/*
 * Fills the value transformer registry with the application's transformers, so that they can be
 * found by the names in the header. Each entry is a shared instance under one name. The
 * registration has to run before a name is looked up, and a static flag keeps a second call from
 * replacing instances.
 */
#include "app/QMValueTransformers.h"

#include "app/QMArrayToObjectCountTransformer.h"
#include "app/QMArrayToStringTransformer.h"
#include "app/QMBooleanToColorTransformer.h"
#include "app/QMFontNameToDisplayNameTransformer.h"
#include "app/QMMoleculeTypeToStringTransformer.h"
#include "app/QMRangeToDescriptionStringTransformer.h"

#include <memory>

void QMValueTransformers::registerValueTransformers()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    using platform::ValueTransformer;
    using Molecule = QMMoleculeTypeToStringTransformer;
    ValueTransformer::setValueTransformer(std::make_shared<QMFontNameToDisplayNameTransformer>(),
                                          QMFontNameToDisplayNameTransformerName);
    ValueTransformer::setValueTransformer(std::make_shared<QMRangeToDescriptionStringTransformer>(),
                                          QMRangeToDescriptionStringTransformerName);
    ValueTransformer::setValueTransformer(std::make_shared<QMArrayToObjectCountTransformer>(),
                                          QMArrayToObjectCountTransformerName);
    // One class serves both list names; the separator given here is the only difference, so the
    // list A, B reads "A, B" under the first name and takes two lines under the second.
    ValueTransformer::setValueTransformer(
        std::make_shared<QMArrayToStringTransformer>(QStringLiteral(", ")),
        QMArrayToCommaSeparatedStringTransformerName);
    ValueTransformer::setValueTransformer(
        std::make_shared<QMArrayToStringTransformer>(QStringLiteral("\n")),
        QMArrayToNewlineSeparatedStringTransformerName);
    // The long and the short name likewise share a class and differ in the format passed to the
    // constructor.
    ValueTransformer::setValueTransformer(std::make_shared<Molecule>(Molecule::LongStringFormat),
                                          QMMoleculeTypeToLongStringTransformerName);
    ValueTransformer::setValueTransformer(std::make_shared<Molecule>(Molecule::ShortStringFormat),
                                          QMMoleculeTypeToShortStringTransformerName);
    ValueTransformer::setValueTransformer(std::make_shared<QMBooleanToColorTransformer>(),
                                          QMBooleanToColorTransformerName);
}
