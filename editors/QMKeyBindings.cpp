/*
 * Turns a key press into the name of an editing action. The platform's standard key sequences are
 * tried first, then Backspace, Tab and Backtab by key code, so the second group only sees keys the
 * table left over.
 */
#include "editors/QMKeyBindings.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <utility>

QString QMKeyBindings::actionForKeyEvent(const QKeyEvent *event)
{
    static const std::pair<QKeySequence::StandardKey, const char *> standardBindings[] = {
        {QKeySequence::MoveToPreviousChar, "moveLeft:"},
        {QKeySequence::MoveToNextChar, "moveRight:"},
        {QKeySequence::SelectPreviousChar, "moveLeftAndModifySelection:"},
        {QKeySequence::SelectNextChar, "moveRightAndModifySelection:"},
        {QKeySequence::MoveToPreviousWord, "moveWordLeft:"},
        {QKeySequence::MoveToNextWord, "moveWordRight:"},
        {QKeySequence::SelectPreviousWord, "moveWordLeftAndModifySelection:"},
        {QKeySequence::SelectNextWord, "moveWordRightAndModifySelection:"},
        {QKeySequence::MoveToPreviousLine, "moveUp:"},
        {QKeySequence::MoveToNextLine, "moveDown:"},
        {QKeySequence::SelectPreviousLine, "moveUpAndModifySelection:"},
        {QKeySequence::SelectNextLine, "moveDownAndModifySelection:"},
        {QKeySequence::MoveToStartOfDocument, "moveToBeginningOfDocument:"},
        {QKeySequence::MoveToEndOfDocument, "moveToEndOfDocument:"},
        {QKeySequence::MoveToPreviousPage, "scrollPageUp:"},
        {QKeySequence::MoveToNextPage, "scrollPageDown:"},
        {QKeySequence::Delete, "deleteForward:"},
        {QKeySequence::InsertParagraphSeparator, "insertNewline:"},
        {QKeySequence::Cut, "cut:"},
        {QKeySequence::Copy, "copy:"},
        {QKeySequence::Paste, "paste:"},
        {QKeySequence::SelectAll, "selectAll:"},
    };
    // The first matching row wins, so order counts where a platform gives two rows the same
    // sequence.
    for (const auto &[key, action] : standardBindings)
        if (event->matches(key))
            return QString::fromLatin1(action);
    // These two bits would make the exact comparisons below fail: Shift with the keypad bit is
    // reduced to plain Shift and still deletes backward.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (event->key() == Qt::Key_Backspace &&
        (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier))
        return QStringLiteral("deleteBackward:");
    // Qt normally reports Shift+Tab as Key_Backtab with Shift still set, so Tab must come without
    // modifiers while Backtab is accepted with whatever accompanies it.
    if (event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return QStringLiteral("insertTab:");
    if (event->key() == Qt::Key_Backtab)
        return QStringLiteral("insertBacktab:");
    return {};
}
