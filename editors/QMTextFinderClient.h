#pragma once

#include <QString>

// What a view offers the shared find panel: its selected text, finding the next occurrence
// and, where it edits text, replacing.
class QMTextFinderClient
{
public:
    virtual ~QMTextFinderClient() = default;

    // Null when nothing is selected.
    virtual QString selectedString() const = 0;
    // Selects the next occurrence after (or the last before) the selection, continuing
    // from the other end when wrap is set; the selection itself is never searched.
    virtual bool selectNextOccurrenceOfString(const QString &string, bool forward, bool wrap) = 0;
    // Whether the replace operations below do anything; the panel offers replacing only then.
    virtual bool implementsReplacing() const { return true; }
    virtual bool replaceSelectionWithString(const QString &string) = 0;
    // The number of replacements; -1 when the replacement is refused.
    virtual qint64 replaceAllOccurrencesOfString(const QString &string, const QString &withString,
                                                 bool selectionOnly) = 0;
};
